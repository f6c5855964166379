/*
 * Encodes a FreeImage bitmap as WebP with libwebp and sends the encoded bytes through FreeImage's
 * IO callbacks. writeWebp checks the bitmap and builds an encoder config from the flags. It then
 * imports the rows, top row first, into a WebPPicture held by Picture. Finally it hooks
 * writeToOutput to the picture, with an Output record on the stack, so each chunk the encoder
 * produces goes to io->write_proc with handle.
 */
#include "engine/webp_writer.h"

#include <webp/encode.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace quorlin {
namespace {

// The quality sits in the flags' low seven bits, so it can range up to 127; a value above 100 is
// then refused by WebPValidateConfig.
constexpr int kQualityBits = 0x7F;

struct Output {
    FreeImageIO* io;
    fi_handle handle;
};

// libwebp's writer callback: it returns 1 to carry on and 0 to abort the encode. write_proc counts
// in unsigned, so a chunk larger than UINT_MAX cannot be passed and fails the encode, and a short
// write fails it too.
int writeToOutput(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    if (size == 0) return 1;
    if (size > UINT_MAX) return 0;
    const auto* out = static_cast<const Output*>(picture->custom_ptr);
    const auto n = static_cast<unsigned>(size);
    return out->io->write_proc(const_cast<std::uint8_t*>(data), 1, n, out->handle) == n ? 1 : 0;
}

// Frees the picture's buffers whatever way the encoding ends.
class Picture {
public:
    // WebPPictureInit fails when the linked library's ABI does not match the header.
    Picture() { ok_ = WebPPictureInit(&picture_) != 0; }
    ~Picture() { WebPPictureFree(&picture_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return ok_; }
    WebPPicture* get() { return &picture_; }

private:
    WebPPicture picture_{};
    bool ok_ = false;
};

} // namespace

bool writeWebp(FIBITMAP* dib, FreeImageIO* io, fi_handle handle, int flags) {
    if (dib == nullptr || io == nullptr || io->write_proc == nullptr ||
        FreeImage_GetImageType(dib) != FIT_BITMAP)
        return false;
    const unsigned bpp = FreeImage_GetBPP(dib);
    const unsigned width = FreeImage_GetWidth(dib), height = FreeImage_GetHeight(dib);
    const unsigned pitch = FreeImage_GetPitch(dib);
    // The pitch is negated into an int stride below, so it must fit in an int.
    if ((bpp != 24 && bpp != 32) || width == 0 || height == 0 || width > WEBP_MAX_DIMENSION ||
        height > WEBP_MAX_DIMENSION || pitch > INT_MAX)
        return false;

    WebPConfig config;
    if (WebPConfigInit(&config) == 0) return false;
    if ((flags & WEBP_LOSSLESS) != 0) {
        config.lossless = 1;
        config.exact = 1; // the colours under transparent pixels stay as they are
    } else if ((flags & kQualityBits) != 0) {
        // A quality of 0 keeps the config's default.
        config.quality = static_cast<float>(flags & kQualityBits);
    }
    if (WebPValidateConfig(&config) == 0) return false;

    Picture picture;
    if (!picture.ok()) return false;
    WebPPicture* p = picture.get();
    p->width = static_cast<int>(width);
    p->height = static_cast<int>(height);
    // Lossless encoding works on ARGB; with use_argb at 0 the import converts the pixels to YUV
    // for the lossy encoder.
    p->use_argb = config.lossless;
    // FreeImage keeps the bottom row first: start at the top row and step back.
    const BYTE* top = FreeImage_GetScanLine(dib, static_cast<int>(height - 1));
    const int stride = -static_cast<int>(pitch);
#if FREEIMAGE_COLORORDER == FREEIMAGE_COLORORDER_BGR
    const int imported =
        bpp == 32 ? WebPPictureImportBGRA(p, top, stride) : WebPPictureImportBGR(p, top, stride);
#else
    const int imported =
        bpp == 32 ? WebPPictureImportRGBA(p, top, stride) : WebPPictureImportRGB(p, top, stride);
#endif
    if (imported == 0) return false;
    // Lives on this stack frame, which is enough because only WebPEncode below calls the writer.
    Output out{io, handle};
    p->writer = writeToOutput;
    p->custom_ptr = &out;
    // WebPEncode also fails when writeToOutput returns 0.
    return WebPEncode(&config, p) != 0;
}

} // namespace quorlin
