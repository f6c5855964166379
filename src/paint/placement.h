// Where a watermark's layer goes on an image and how it is blended in, for a layer of any kind:
// the shared placement turns it, cuts it to the room it may use, puts it at one of nine anchors
// and blends it over the image. Only the rectangle under the layer is blended, which gives the
// same pixels as blending a full-size transparent bitmap holding the layer. A cut that leaves
// nothing and a position that does not fit leave the image without watermark; a failed blend
// yields a null bitmap. None of it needs a toolkit: a run whose layer is stored
// (settings/run_state.h, textLayer and pictureLayer) stamps it with this alone.
#pragma once

#include "engine/bitmap.h"
#include "paint/layer.h"
#include "persist/layer_cache.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <cstdint>
#include <memory>

namespace quorlin {

// Where a kind of watermark goes: its settings of rotation, boundary, anchor and offsets.
struct Placement {
    std::int32_t rotation = 0; // degrees counter-clockwise; only 1..359 turns
    std::int32_t boundary = 0; // 0 the whole image, 1 inside the frame
    std::int32_t position = 0; // anchor 0..8, TOPLEFT to BOTTOMRIGHT
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
};
Placement textPlacement(const Settings& s);
Placement imagePlacement(const Settings& s);

// The width a mark that scales with the image ("Text Size" or "Image Size" Scale) is made to:
// percent of the image's width, rounded to the nearest pixel (a half up), at least 1. The frame
// lies on the image's edges, so this is the width with the frame as well.
std::int64_t scaledMarkWidth(std::int64_t imageWidth, std::int64_t percent);

struct Position {
    std::int64_t x = 0;
    std::int64_t y = 0;

    bool operator==(const Position&) const = default;
};

// The top-left corner of a layer of the given size in a room, by anchor; a centred coordinate
// ignores its offset, and an unknown anchor gives (0, 0).
Position anchorPosition(int position, std::int64_t roomWidth, std::int64_t roomHeight,
                        std::int64_t layerWidth, std::int64_t layerHeight, std::int64_t xOffset,
                        std::int64_t yOffset);

// The layer turned, cut to the room and where its top-left corner goes in the image.
struct PlacedLayer {
    Bitmap layer; // null when nothing is left to draw
    Position at;
};
PlacedLayer placeLayer(Bitmap layer, const Settings& s, const Placement& p, int width, int height);

// The layer placeWatermark blends into an image of the given size and where it goes; a null
// layer when nothing is drawn.
paint::PlacedBitmap watermarkPiece(Bitmap layer, const Settings& s, const Placement& p, int width,
                                   int height);

// Places a 32-bit layer on the 24-bit image of the given size and blends it in.
Bitmap placeWatermark(Bitmap img, Bitmap layer, const Settings& s, const Placement& p, int width, int height);

// A layer before it is placed, and its placement; a null layer when there is none.
struct WatermarkLayer {
    Bitmap layer;
    Placement placement;
};

// A 32-bit bitmap of the stored layer's pixels; null without memory.
Bitmap layerBitmap(const LayerPixels& stored);
// The pixels of a 32-bit bitmap, to be stored; null for another depth.
std::shared_ptr<const LayerPixels> layerPixels(FIBITMAP* layer);

// The text watermark's layer the run holds (run.textLayer) and its placement; a null layer
// when the run holds none or stamps no text.
WatermarkLayer storedTextMark(const Settings& s, const RunState& run);

// The picture watermark's layer for an image imageWidth pixels wide (run.watermarkPicture, at
// its "Image Size") and its placement; a null layer when the run holds no picture or stamps none.
WatermarkLayer pictureMark(const Settings& s, const RunState& run, int imageWidth);

// The mark of a run that draws nothing itself: storedTextMark or pictureMark by "Do Watermark".
WatermarkLayer storedMark(const Settings& s, const RunState& run, int imageWidth);

// The watermark step with its layer made: any "Do Watermark" other than 0 brings the image to
// 24 bits, then the layer, where there is one, is placed and blended in.
Bitmap stampWatermark(Bitmap img, const Settings& s, WatermarkLayer made, int width, int height);

// The frame, the watermark's layer where there is one, and the conversion to grey, on an 8-bit
// image whose output is 8-bit grey (grey_drawing.h).
Bitmap drawMarkOnGrey(Bitmap img, const Settings& s, WatermarkLayer made, int width, int height);

} // namespace quorlin
