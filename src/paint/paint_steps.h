// The entry points (engine/drawing_steps.h) of a run that needs no toolkit: the frame step, and a
// watermark step that stamps only a layer the run already holds (run.textLayer or
// run.pictureLayer, taken from the cache of an earlier run); otherwise it only brings a watermark
// that is on to 24 bits, as the engine does without a drawing layer. It makes no font and no text
// layer, and its picture is the stored layer's.
#pragma once

#include "engine/drawing_steps.h"

namespace quorlin::paint {

// The one table; it lives as long as the program.
const DrawingSteps& paintSteps();

} // namespace quorlin::paint
