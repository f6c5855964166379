#include "engine/tone.h"

namespace quorlin {

Bitmap correctColours(Bitmap img, const Settings& s) {
    if (!img || s.doColorCorrection == 0) return img;
    const unsigned bpp = FreeImage_GetBPP(img.get());
    if (bpp < 8 || bpp > 32) {
        img = adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
        if (!img) return img;
    }
    // A refusal (16-bit pixels) leaves the image as it was; there is nothing else to do about it.
    FreeImage_AdjustColors(img.get(), static_cast<double>(s.brightness), static_cast<double>(s.contrast),
                           static_cast<double>(s.gamma), s.invert != 0 ? TRUE : FALSE);
    return img;
}

Bitmap greyscale(Bitmap img, const Settings& s) {
    if (!img || s.doGreyscale == 0) return img;
    if (FreeImage_GetBPP(img.get()) > 32) {
        img = adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
        if (!img) return img;
    }
    // FreeImage would only copy an image that is grey already.
    if (FreeImage_GetBPP(img.get()) == 8 && FreeImage_GetColorType(img.get()) == FIC_MINISBLACK) return img;
    return adoptBitmap(FreeImage_ConvertToGreyscale(img.get()));
}

Bitmap threshold(Bitmap img, const Settings& s) {
    if (!img || s.doThreshold == 0) return img;
    if (FreeImage_GetBPP(img.get()) > 32) {
        img = adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
        if (!img) return img;
    }
    return adoptBitmap(FreeImage_Threshold(img.get(), static_cast<BYTE>(s.threshold & 0xFF)));
}

} // namespace quorlin
