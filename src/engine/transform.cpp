#include "engine/transform.h"

#include "engine/colour.h"
#include "engine/targa.h"

#include <array>
#include <cmath>

namespace quorlin {
namespace {

// Indexed by the "Image Resize Algorithm" value (BOX, BILINEAR, BSPLINE, BICUBIC, CATMULLROM,
// LANCZOS); FreeImage numbers its filters in another order.
constexpr std::array kResizeFilters = {FILTER_BOX,     FILTER_BILINEAR,   FILTER_BSPLINE,
                                       FILTER_BICUBIC, FILTER_CATMULLROM, FILTER_LANCZOS3};

// Percentages land on .5 often (50 percent of an odd side); those go to the even neighbour.
double roundHalfEven(double x) {
    const double below = std::floor(x);
    const double rest = x - below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) return below + 1.0;
    return below;
}

// A side that follows the aspect ratio is worked out in single precision and, unlike a
// percentage, rounded half away from zero.
std::int64_t roundAspect(float quotient) {
    const double x = quotient;
    return static_cast<std::int64_t>(x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
}

// The requested side; 0 (nothing to do) for an unknown unit. Wide enough for any percentage of
// any side, so that an absurd request is seen as such instead of wrapping around.
std::int64_t requestedSide(std::int32_t value, int unit, int current) {
    switch (unit) {
    case kUnitPixels: return value;
    case kUnitPercent: return static_cast<std::int64_t>(roundHalfEven(value / 100.0 * current));
    default: return 0;
    }
}

} // namespace

FREE_IMAGE_FILTER resizeFilter(int algorithm) {
    if (algorithm < 0 || algorithm >= static_cast<int>(kResizeFilters.size())) return FILTER_BICUBIC;
    return kResizeFilters[static_cast<std::size_t>(algorithm)];
}

ResizePlan planResize(const Settings& s, int width, int height) {
    if (s.doResize == 0 || width <= 0 || height <= 0) return {};
    std::int64_t w = requestedSide(s.imageWidth, s.widthUnit, width);
    std::int64_t h = requestedSide(s.imageHeight, s.heightUnit, height);
    // Both sides must be usable even when the aspect ratio will replace one of them.
    if (w <= 0 || h <= 0) return {};
    if (w == width && h == height) return {};
    if (s.resizeType == kResizeLargeImages && width < w && height < h) return {};

    // The request for the image's longer side (the width of a square) decides; the other side
    // follows the image's ratio.
    if (s.keepAspectRatio != 0) {
        if (width >= height) {
            const float ratio = static_cast<float>(width) / static_cast<float>(height);
            h = roundAspect(static_cast<float>(w) / ratio);
        } else {
            const float ratio = static_cast<float>(height) / static_cast<float>(width);
            w = roundAspect(static_cast<float>(h) / ratio);
        }
    }

    // Refused before FreeImage sees them: it cannot make a side of 0, and a size of a hundred
    // thousand pixels a side would ask for memory no conversion should take.
    if (w < 1 || h < 1 || w > kMaxResizedSide || h > kMaxResizedSide ||
        static_cast<std::uint64_t>(w * h) > kMaxTargaPixels)
        return {ResizePlan::Action::Fail};
    return {ResizePlan::Action::Rescale, static_cast<int>(w), static_cast<int>(h)};
}

Bitmap rotate(Bitmap img, const Settings& s) {
    if (!img || s.doRotation == 0) return img;
    const int angle = s.rotation;
    if (angle <= 0 || angle >= 360) return img;
    const double width = FreeImage_GetWidth(img.get());
    const double height = FreeImage_GetHeight(img.get());

    // FreeImage turns 8-, 24- and 32-bit images only; palettes and 16-bit pixels go to 24 bits.
    const unsigned bpp = FreeImage_GetBPP(img.get());
    if (bpp <= 16 || bpp > 32) {
        img = adoptBitmap(FreeImage_ConvertTo24Bits(img.get()));
        if (!img) return img;
    }

    switch (s.rotationType) {
    case kRotationSimple: {
        const Colour c = parseColour(s.rotationBackColor);
        const RGBQUAD background{c.blue, c.green, c.red, 0};
        return adoptBitmap(FreeImage_Rotate(img.get(), angle, &background));
    }
    case kRotationAdvanced:
        // Without the mask FreeImage fills the uncovered corners by mirroring the image.
        return adoptBitmap(FreeImage_RotateEx(img.get(), angle, 0.0, 0.0, width / 2.0, height / 2.0, FALSE));
    default: return img;
    }
}

Bitmap resize(Bitmap img, const Settings& s, int width, int height) {
    if (!img) return img;
    const ResizePlan plan = planResize(s, width, height);
    switch (plan.action) {
    case ResizePlan::Action::Keep: return img;
    case ResizePlan::Action::Fail: return nullptr;
    case ResizePlan::Action::Rescale: break;
    }
    return adoptBitmap(
        FreeImage_Rescale(img.get(), plan.width, plan.height, resizeFilter(s.resizeAlgorithm)));
}

Bitmap flip(Bitmap img, const Settings& s) {
    if (!img) return img;
    if (s.flipHorizontal != 0) FreeImage_FlipHorizontal(img.get());
    if (s.flipVertical != 0) FreeImage_FlipVertical(img.get());
    return img;
}

} // namespace quorlin
