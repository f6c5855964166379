/*
 * Chooses an output colour depth and converts bitmaps to it, then makes format-specific fixes
 * before writing. chooseAutomaticDepth reads the extension's comma-separated list of allowed
 * depths, and convertColourDepth turns a Bitmap into the depth that was chosen. readyForWriter
 * then looks up a per-extension fix in a table. layOnBackground and toTwentyFourBits flatten
 * pictures to 24 bits. Every function takes its Bitmap by value, so when a new bitmap is returned,
 * the input handle is unloaded as the function ends.
 */
#include "engine/depth.h"

#include "settings/formats.h"
#include "settings/options.h"

#include <FreeImage.h>

#include <algorithm>
#include <span>
#include <utility>

namespace quorlin {
namespace {

// Extensions whose 8-bit output is a greymap rather than a palette image.
constexpr std::string_view kGreyAtEightBits[] = {"j2k", "jp2", "jpg", "jxr", "pgm"};
// Formats of black and white alone get a hard threshold at the middle grey, not a dither.
constexpr std::string_view kThresholdAtOneBit[] = {"pbm", "wbmp"};
constexpr BYTE kMiddleGrey = 128;

bool listed(std::span<const std::string_view> list, std::string_view extension) {
    return std::ranges::find(list, extension) != list.end();
}

bool eightBitIsGrey(std::string_view extension) {
    // A palette image written as a greymap would show its palette indices as greys.
    return listed(kGreyAtEightBits, extension);
}

} // namespace

bool convertsToGrey(int bpp, std::string_view extension) { return bpp == 8 && eightBitIsGrey(extension); }

// Returns the first listed depth at or above the source's. With the list "1,4,8,24,32", a 16-bit
// source gets 24 and a 48-bit source gets 32, the last entry. An empty list gives 0.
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
    // A bitmap already at the wanted depth comes back as the same handle, with no copy made.
    if (static_cast<int>(FreeImage_GetBPP(dib)) == bpp) return image;
    switch (bpp) {
    case 96: return adoptBitmap(FreeImage_ConvertToRGBF(dib));
    case 48: return adoptBitmap(FreeImage_ConvertToRGB16(dib));
    case 32: return adoptBitmap(FreeImage_ConvertTo32Bits(dib));
    case 24: return adoptBitmap(FreeImage_ConvertTo24Bits(dib));
    case 16: {
        // Deeper bitmaps pass through 24 bits first. Reassigning image unloads the input, so dib
        // must be refreshed to point at the new pixels.
        if (FreeImage_GetBPP(dib) > 32) {
            image = adoptBitmap(FreeImage_ConvertTo24Bits(dib));
            if (!image) return image;
            dib = image.get();
        }
        // ico and tga get 5-5-5 pixels; every other extension gets 5-6-5.
        const bool fiveFiveFive = extension == "ico" || extension == "tga";
        return adoptBitmap(fiveFiveFive ? FreeImage_ConvertTo16Bits555(dib)
                                        : FreeImage_ConvertTo16Bits565(dib));
    }
    case 8:
        if (convertsToGrey(bpp, extension)) return adoptBitmap(FreeImage_ConvertTo8Bits(dib));
        // For palette output, the quantizer is handed 24-bit pixels, so any other depth is
        // converted to 24 bits first.
        if (FreeImage_GetBPP(dib) != 24) {
            image = adoptBitmap(FreeImage_ConvertTo24Bits(dib));
            if (!image) return image;
            dib = image.get();
        }
        return adoptBitmap(FreeImage_ColorQuantizeEx(dib, FIQ_WUQUANT, 256, 0, nullptr));
    case 4: return adoptBitmap(FreeImage_ConvertTo4Bits(dib));
    case 1:
        return adoptBitmap(listed(kThresholdAtOneBit, extension) ? FreeImage_Threshold(dib, kMiddleGrey)
                                                                 : FreeImage_Dither(dib, FID_FS));
    // Any depth not listed here yields null, which makes the save fail.
    default: return nullptr;
    }
}

namespace {

Bitmap bottomRowFirst(Bitmap image) {
    if (image) FreeImage_FlipVertical(image.get());
    return image;
}

// Index 1 for the darker of the two colours.
Bitmap darkIsOne(Bitmap image) {
    FIBITMAP* dib = image.get();
    if (dib == nullptr || FreeImage_GetBPP(dib) != 1 || FreeImage_GetPalette(dib) == nullptr) return image;
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    // Brightness with weights of 0.2126, 0.7152 and 0.0722, scaled to integers. If index 1 is
    // already as dark as index 0 or darker, nothing changes.
    const auto luma = [](const RGBQUAD& c) { return 2126 * c.rgbRed + 7152 * c.rgbGreen + 722 * c.rgbBlue; };
    if (luma(palette[1]) <= luma(palette[0])) return image;
    std::swap(palette[0], palette[1]);
    // Complementing every byte of a row flips each pixel's index to match the swapped palette. For
    // example, a row 10 pixels wide covers 2 bytes.
    const unsigned bytes = (FreeImage_GetWidth(dib) + 7) / 8;
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, static_cast<int>(y));
        for (unsigned x = 0; x < bytes; ++x)
            line[x] = static_cast<BYTE>(~line[x]);
    }
    return image;
}

struct WriterFix {
    std::string_view extension;
    Bitmap (*fix)(Bitmap);
};
// Only the first entry that matches the extension is applied.
constexpr WriterFix kWriterFixes[] = {{"pbm", darkIsOne}, {"pfm", bottomRowFirst}};

} // namespace

Bitmap readyForWriter(Bitmap image, std::string_view extension) {
    for (const WriterFix& w : kWriterFixes)
        if (w.extension == extension) return w.fix(std::move(image));
    return image;
}

Bitmap layOnBackground(Bitmap image, Colour background) {
    FIBITMAP* from = image.get();
    if (from == nullptr || FreeImage_GetImageType(from) != FIT_BITMAP || FreeImage_GetBPP(from) != 32 ||
        !FreeImage_IsTransparent(from))
        return image;
    // The conversion carries the resolution and metadata; its pixels are then replaced.
    Bitmap out = adoptBitmap(FreeImage_ConvertTo24Bits(from));
    if (!out) return out;
    const unsigned width = FreeImage_GetWidth(from), height = FreeImage_GetHeight(from);
    unsigned back[3] = {};
    back[FI_RGBA_RED] = background.red;
    back[FI_RGBA_GREEN] = background.green;
    back[FI_RGBA_BLUE] = background.blue;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(from, static_cast<int>(y));
        BYTE* to = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        // Rounded blend of each channel. With alpha 128, a channel of 200 over a background of 0
        // gives (25600 + 127) / 255 = 100. back is filled at the FI_RGBA indices, so each channel
        // c lines up with the same channel of the source pixel.
        for (unsigned x = 0; x < width; ++x, in += 4, to += 3) {
            const unsigned a = in[FI_RGBA_ALPHA];
            for (unsigned c = 0; c < 3; ++c)
                to[c] = static_cast<BYTE>((in[c] * a + back[c] * (255 - a) + 127) / 255);
        }
    }
    return out;
}

Bitmap toTwentyFourBits(Bitmap img) {
    if (img && FreeImage_GetBPP(img.get()) == 24) return img;
    // At any other depth, a 24-bit copy is returned and the input handle is unloaded.
    return adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
}

} // namespace quorlin
