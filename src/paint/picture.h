// The picture watermark's layer as a run holds it: made once before the first file, by the
// drawing layer from the file "Image" or from the cache of stored layers, and resized for each
// file when "Image Size" is Scale. None of it needs a toolkit.
#pragma once

#include "engine/bitmap.h"
#include "settings/settings.h"

#include <cstdint>
#include <memory>

namespace quorlin {

// The most pixels of a layer (a resized picture, a drawn text) a thread keeps for its next file
// (64 MiB).
inline constexpr std::int64_t kMaxKeptLayerPixels = std::int64_t{1} << 24;

// A 32-bit layer resized to width by height with the Catmull-Rom filter, on premultiplied
// alpha so that the colours of transparent pixels do not bleed into the edges of what shows;
// null when a side is not positive, the size is beyond a layer's bounds or memory runs out.
// Catmull-Rom is sharp in both directions and passes through the picture's own pixels, and it
// rings far less than Lanczos around the hard edges logos have.
Bitmap resizeLayer(FIBITMAP* layer, std::int64_t width, std::int64_t height);

// The layer made once for a run, so that the picture is read and decoded once, not per file.
class WatermarkPicture {
public:
    // The picture's 32-bit layer at its own size (straight alpha, opacity and grey applied);
    // nothing for a null layer or another depth.
    static std::shared_ptr<const WatermarkPicture> fromLayer(Bitmap layer);

    // A copy of the layer for one file's watermark step, which turns and places it.
    Bitmap layer() const;

    // A copy of the layer for an image imageWidth pixels wide, by "Image Size": Fixed (0, and any
    // value other than 1) at the picture's own size; Scale (1) resized (resizeLayer) to
    // scaledMarkWidth(imageWidth, "Image Scale") pixels wide, its height keeping the picture's
    // aspect ratio (rounded to the nearest, at least 1). The files of a batch mostly share their
    // width, so each thread keeps the last resized layer (unless it is very large) and copies it
    // again while the picture and the width stay the same. Null when it cannot be resized.
    Bitmap layer(const Settings& s, int imageWidth) const;

private:
    WatermarkPicture(Bitmap layer, std::uint64_t id) : layer_(std::move(layer)), id_(id) {}

    Bitmap layer_;
    std::uint64_t id_; // one of its own for every picture made in the process
};

} // namespace quorlin
