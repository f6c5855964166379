// The text kind of watermark: the text with its placeholders expanded, split into lines at
// "%eol%", measured and drawn in the run's watermark font into a box with a background colour,
// either as 2-D text without antialiasing (colours and opacities written as given) or as
// antialiased vector text blended over the box. Failure is a null layer.
#pragma once

#include "draw/font.h"
#include "engine/bitmap.h"
#include "engine/naming.h"
#include "settings/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// The stored text with the placeholders it holds replaced by the file's values. A text with
// fewer than two "%" stays as it is; a placeholder that only appears inside an inserted value
// is not expanded.
std::string expandWatermarkText(std::string_view text, const NamingContext& ctx);

// The pieces of a text between "%eol%" separators (any letter case), empty pieces included.
std::vector<std::string> watermarkLines(std::string_view text);

// The x of a line of the given width in a box of the given width, by "Text Alignment": 0 left
// at the padding, 1 centred (a half rounded away from zero), 2 right at the padding, else 0.
std::int64_t lineX(std::int64_t lineWidth, std::int64_t boxWidth, int alignment, std::int64_t padding);

// The 32-bit layer of an expanded text; null without a font or when a canvas cannot be made
// (an empty one-line text without padding has no size).
Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text);

} // namespace quorlin
