// The drawing layer's entry points for the engine (engine/drawing_steps.h): the frame and
// watermark steps and the makers of the run's watermark font and picture. A face whose run draws
// attaches them to its run state and keeps a DrawingPlatform (engine/drawing.h) alive for the
// run, which fonts and text need.
#pragma once

#include "engine/drawing_steps.h"

namespace quorlin::draw {

// The one table; it lives as long as the program.
const DrawingSteps& drawingSteps();

} // namespace quorlin::draw
