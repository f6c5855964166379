// The entry points (engine/drawing_steps.h) of a run that frames but stamps no watermark: the
// frame step, a watermark step that draws nothing (it only brings a watermark that is on but
// draws nothing to 24 bits, as the engine does without a drawing layer) and no font or picture.
// They need no toolkit, so such a run loads none.
#pragma once

#include "engine/drawing_steps.h"

namespace quorlin::paint {

// The one table; it lives as long as the program.
const DrawingSteps& frameSteps();

} // namespace quorlin::paint
