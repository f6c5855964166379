// The text kind of watermark: the text with its placeholders expanded, split into lines at
// "%eol%", measured and drawn in the run's watermark font into a box with a background colour,
// either as 2-D text without antialiasing (colours and opacities written as given) or as
// antialiased vector text blended over the box. Failure is a null layer.
#pragma once

#include "draw/font.h"
#include "engine/bitmap.h"
#include "engine/naming.h"
#include "settings/settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// The stored text with the placeholders it holds replaced by the file's values. A text with
// fewer than two "%" stays as it is; a placeholder that only appears inside an inserted value
// is not expanded.
std::string expandWatermarkText(std::string_view text, const NamingContext& ctx);

// Whether a stored text comes out the same for every file and at any time: it holds no
// placeholder that expandWatermarkText would expand.
bool isSameForEveryFile(std::string_view text);

// The pieces of a text between "%eol%" separators (any letter case), empty pieces included.
std::vector<std::string> watermarkLines(std::string_view text);

// The x of a line of the given width in a box of the given width, by "Text Alignment": 0 left
// at the padding, 1 centred (a half rounded away from zero), 2 right at the padding, else 0.
std::int64_t lineX(std::int64_t lineWidth, std::int64_t boxWidth, int alignment, std::int64_t padding);

// The 32-bit layer of an expanded text in the font's own size; null without a font or when a
// canvas cannot be made (an empty one-line text without padding has no size).
Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text);

// The layer of an expanded text for an image imageWidth pixels wide, by "Text Size": Fixed (0, and
// any value other than 1) draws in the font's own size, as above; Scale (1) draws the same face in
// the pixel size whose box, padding included and before any turn, comes closest to
// scaledMarkWidth(imageWidth, "Text Scale"). Only the letters grow or shrink: padding and
// leading stay in pixels, so a box whose padding alone is wider than that gets the smallest size.
Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text, int imageWidth);

} // namespace quorlin
