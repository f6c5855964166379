// The picture kind of watermark: the file "Image" read by the drawing layer at its own pixel
// size, written onto a canvas with "Image Opacity" (and in grey when "Image Greyscale" is set),
// its alpha channel kept. Failure is a null layer.
#pragma once

#include "draw/drawing.h"
#include "engine/bitmap.h"
#include "settings/settings.h"

#include <memory>

namespace quorlin {

// Grey from red, green and blue weighted 77, 150 and 29 (in 256ths); the alpha stays.
draw::Rgba greyFilter(draw::Rgba c);

// The 32-bit layer of the picture; null when the file cannot be read as a picture.
Bitmap makeImageLayer(const Settings& s);

// The layer made once for a run, so that the picture is read and decoded once, not per file.
class WatermarkPicture {
public:
    // Nothing when the file cannot be read as a picture.
    static std::shared_ptr<const WatermarkPicture> create(const Settings& s);

    // A copy of the layer for one file's watermark step, which scales and turns it.
    Bitmap layer() const;

private:
    explicit WatermarkPicture(Bitmap layer) : layer_(std::move(layer)) {}

    Bitmap layer_;
};

} // namespace quorlin
