#include "engine/depth.h"

#include "settings/formats.h"
#include "settings/options.h"

#include <FreeImage.h>

namespace quorlin {
namespace {

bool eightBitIsGrey(std::string_view extension) {
    for (std::string_view e : {"j2k", "jp2", "jpg", "jxr"})
        if (e == extension) return true;
    return false;
}

} // namespace

bool convertsToGrey(int bpp, std::string_view extension) { return bpp == 8 && eightBitIsGrey(extension); }

int chooseAutomaticDepth(std::string_view extension, int sourceBpp) {
    std::string_view list = allowedBpp(extension);
    int last = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        last = parseNumber(list.substr(0, comma));
        if (last >= sourceBpp) return last;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return last;
}

Bitmap convertColourDepth(Bitmap image, int bpp, std::string_view extension) {
    if (!image) return image;
    FIBITMAP* dib = image.get();
    if (static_cast<int>(FreeImage_GetBPP(dib)) == bpp) return image;
    switch (bpp) {
    case 96: return adoptBitmap(FreeImage_ConvertToRGBF(dib));
    case 48: return adoptBitmap(FreeImage_ConvertToRGB16(dib));
    case 32: return adoptBitmap(FreeImage_ConvertTo32Bits(dib));
    case 24: return adoptBitmap(FreeImage_ConvertTo24Bits(dib));
    case 16: {
        if (FreeImage_GetBPP(dib) > 32) {
            image = adoptBitmap(FreeImage_ConvertTo24Bits(dib));
            if (!image) return image;
            dib = image.get();
        }
        const bool fiveFiveFive = extension == "ico" || extension == "tga";
        return adoptBitmap(fiveFiveFive ? FreeImage_ConvertTo16Bits555(dib)
                                        : FreeImage_ConvertTo16Bits565(dib));
    }
    case 8:
        if (convertsToGrey(bpp, extension)) return adoptBitmap(FreeImage_ConvertTo8Bits(dib));
        if (FreeImage_GetBPP(dib) != 24) {
            image = adoptBitmap(FreeImage_ConvertTo24Bits(dib));
            if (!image) return image;
            dib = image.get();
        }
        return adoptBitmap(FreeImage_ColorQuantizeEx(dib, FIQ_WUQUANT, 256, 0, nullptr));
    case 4: return adoptBitmap(FreeImage_ConvertTo4Bits(dib));
    case 1: return adoptBitmap(FreeImage_Dither(dib, FID_FS));
    default: return nullptr;
    }
}

Bitmap toTwentyFourBits(Bitmap img) {
    if (img && FreeImage_GetBPP(img.get()) == 24) return img;
    return adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
}

} // namespace quorlin
