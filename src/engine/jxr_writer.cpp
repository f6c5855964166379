#include "engine/jxr_writer.h"

#include "engine/bitmap.h"
#include "engine/jxrlib.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace quorlin {
namespace {

constexpr int kDefaultQuality = 80;
constexpr U8 kLosslessQuantizer = 1;
constexpr float kDefaultDpi = 96.0F;
constexpr float kMetresPerInch = 0.0254F;
// The largest side the encoder takes; it prints its refusal of a larger one on standard output,
// so such a picture never reaches it.
constexpr unsigned kMaxSide = 1U << 28;

// The stream the encoder writes to: the caller's FreeImageIO and handle. The encoder seeks back
// to fill in offsets, so positions are the handle's own.
struct Sink {
    FreeImageIO* io;
    fi_handle handle;
};

Sink* sinkOf(WMPStream* me) { return static_cast<Sink*>(me->state.pvObj); }

ERR sinkWrite(WMPStream* me, const void* data, size_t bytes) {
    if (bytes == 0) return WMP_errSuccess;
    if (bytes > UINT_MAX) return WMP_errFileIO;
    Sink* sink = sinkOf(me);
    const unsigned count = static_cast<unsigned>(bytes);
    // FreeImageIO's write takes a non-const buffer but only reads it.
    return sink->io->write_proc(const_cast<void*>(data), 1, count, sink->handle) == count ? WMP_errSuccess
                                                                                          : WMP_errFileIO;
}

ERR sinkRead(WMPStream*, void*, size_t) { return WMP_errFileIO; }

ERR sinkSetPos(WMPStream* me, size_t position) {
    if (position > static_cast<size_t>(LONG_MAX)) return WMP_errFileIO;
    Sink* sink = sinkOf(me);
    return sink->io->seek_proc(sink->handle, static_cast<long>(position), SEEK_SET) == 0 ? WMP_errSuccess
                                                                                         : WMP_errFileIO;
}

ERR sinkGetPos(WMPStream* me, size_t* position) {
    Sink* sink = sinkOf(me);
    const long at = sink->io->tell_proc(sink->handle);
    if (at < 0) return WMP_errFileIO;
    *position = static_cast<size_t>(at);
    return WMP_errSuccess;
}

Bool sinkAtEnd(WMPStream*) { return FALSE; }

// The encoder closes its stream when it is released; the stream is ours and stays.
ERR sinkClose(WMPStream** me) {
    *me = nullptr;
    return WMP_errSuccess;
}

struct EncoderRelease {
    void operator()(PKImageEncode* encoder) const noexcept { encoder->Release(&encoder); }
};
using Encoder = std::unique_ptr<PKImageEncode, EncoderRelease>;

// How a FreeImage bitmap's rows are written: FreeImage keeps them bottom row first in exactly
// the byte order of these pixel formats (BGR on a little-endian machine, RGB for 16 bits and
// floats a channel), so a row is copied as it is, top row first.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "FreeImage keeps blue first on this machine");
struct Layout {
    FREE_IMAGE_TYPE type;
    unsigned bpp;
    unsigned redMask; // 16-bit pixels: which of 5-6-5 and 5-5-5; 0 for the others
    const PKPixelFormatGUID* format;
    bool grey;
    bool alpha;
};
constexpr Layout kLayouts[] = {
    {FIT_BITMAP, 1, 0, &GUID_PKPixelFormatBlackWhite, true, false},
    {FIT_BITMAP, 8, 0, &GUID_PKPixelFormat8bppGray, true, false},
    {FIT_BITMAP, 16, FI16_565_RED_MASK, &GUID_PKPixelFormat16bppRGB565, false, false},
    {FIT_BITMAP, 16, FI16_555_RED_MASK, &GUID_PKPixelFormat16bppRGB555, false, false},
    {FIT_BITMAP, 24, 0, &GUID_PKPixelFormat24bppBGR, false, false},
    {FIT_BITMAP, 32, 0, &GUID_PKPixelFormat32bppBGRA, false, true},
    {FIT_RGB16, 48, 0, &GUID_PKPixelFormat48bppRGB, false, false},
    {FIT_RGBF, 96, 0, &GUID_PKPixelFormat96bppRGBFloat, false, false},
};

// Index 1 of a 1-bit palette is the lighter colour.
bool lighterIsOne(FIBITMAP* dib) {
    const RGBQUAD* palette = FreeImage_GetPalette(dib);
    const auto luma = [](const RGBQUAD& c) { return 2126 * c.rgbRed + 7152 * c.rgbGreen + 722 * c.rgbBlue; };
    return palette != nullptr && luma(palette[1]) >= luma(palette[0]);
}

// The layout dib is written in; null when there is none, or when its palette is not the grey
// ramp (8 bits) or has the darker colour at index 1 (1 bit).
const Layout* layoutOf(FIBITMAP* dib) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (type == FIT_BITMAP && bpp == 8 && FreeImage_GetColorType(dib) != FIC_MINISBLACK) return nullptr;
    if (type == FIT_BITMAP && bpp == 1 && !lighterIsOne(dib)) return nullptr;
    const unsigned redMask = bpp == 16 ? FreeImage_GetRedMask(dib) : 0;
    for (const Layout& layout : kLayouts)
        if (layout.type == type && layout.bpp == bpp && layout.redMask == redMask) return &layout;
    return nullptr;
}

// A palette bitmap that layoutOf refuses, made writable: 8 bits of a grey ramp from white down to
// grey, those of a colour palette to 24-bit colour, 1 bit with the indices and the palette turned
// round. Null for other bitmaps, or when FreeImage failed.
Bitmap withPlainPalette(FIBITMAP* dib) {
    if (FreeImage_GetImageType(dib) != FIT_BITMAP) return nullptr;
    switch (FreeImage_GetBPP(dib)) {
    case 8:
        return adoptBitmap(FreeImage_GetColorType(dib) == FIC_MINISWHITE ? FreeImage_ConvertToGreyscale(dib)
                                                                         : FreeImage_ConvertTo24Bits(dib));
    case 1: {
        Bitmap turned(FreeImage_Clone(dib));
        RGBQUAD* palette = turned ? FreeImage_GetPalette(turned.get()) : nullptr;
        if (palette == nullptr) return nullptr;
        std::swap(palette[0], palette[1]);
        const unsigned bytes = (FreeImage_GetWidth(dib) + 7) / 8;
        for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
            BYTE* line = FreeImage_GetScanLine(turned.get(), static_cast<int>(y));
            for (unsigned x = 0; x < bytes; ++x)
                line[x] = static_cast<BYTE>(~line[x]);
        }
        return turned;
    }
    default: return nullptr;
    }
}

bool encode(FIBITMAP* dib, const Layout& layout, FreeImageIO* io, fi_handle handle, int flags) {
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    const unsigned pitch = FreeImage_GetPitch(dib);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;

    // The rows top first, in one block.
    const std::size_t bytes = static_cast<std::size_t>(pitch) * height;
    const std::unique_ptr<U8[]> pixels(new (std::nothrow) U8[bytes]);
    if (!pixels) return false;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(pixels.get() + static_cast<std::size_t>(y) * pitch,
                    FreeImage_GetScanLine(dib, static_cast<int>(height - 1 - y)), pitch);

    Sink sink{io, handle};
    WMPStream stream{};
    stream.state.pvObj = &sink;
    stream.Close = sinkClose;
    stream.EOS = sinkAtEnd;
    stream.Read = sinkRead;
    stream.Write = sinkWrite;
    stream.SetPos = sinkSetPos;
    stream.GetPos = sinkGetPos;

    PKImageEncode* created = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&created)) || created == nullptr) return false;
    const Encoder encoder(created);
    // Releasing closes the encoder's stream, which must be set even if initializing fails.
    encoder->pStream = &stream;

    const U8 quantizer = static_cast<U8>(jxrQuantizer(flags));
    CWMIStrCodecParam params{};
    params.cfColorFormat = layout.grey ? Y_ONLY : YUV_444;
    params.bdBitDepth = BD_LONG;
    params.bfBitstreamFormat = FREQUENCY;
    params.bProgressiveMode = TRUE;
    params.olOverlap = OL_ONE;
    params.sbSubband = SB_ALL;
    params.uiDefaultQPIndex = quantizer;
    params.uAlphaMode = layout.alpha ? 2 : 0;

    float dpiX = static_cast<float>(FreeImage_GetDotsPerMeterX(dib)) * kMetresPerInch;
    float dpiY = static_cast<float>(FreeImage_GetDotsPerMeterY(dib)) * kMetresPerInch;
    if (dpiX <= 0 || dpiY <= 0) dpiX = dpiY = kDefaultDpi;

    if (Failed(encoder->Initialize(encoder.get(), &stream, &params, sizeof params))) return false;
    // Transparency is kept exactly at every quality: its plane is not quantized.
    encoder->WMP.wmiSCP_Alpha.uiDefaultQPIndex = kLosslessQuantizer;
    if (Failed(encoder->SetPixelFormat(encoder.get(), *layout.format))) return false;
    if (Failed(encoder->SetSize(encoder.get(), static_cast<I32>(width), static_cast<I32>(height))))
        return false;
    if (Failed(encoder->SetResolution(encoder.get(), dpiX, dpiY))) return false;
    return !Failed(encoder->WritePixels(encoder.get(), height, pixels.get(), pitch));
}

} // namespace

int jxrQuantizer(int flags) {
    int quality = flags & 0x7F;
    if (quality == 0) quality = kDefaultQuality;
    if (quality > 100) quality = 100;
    return kLosslessQuantizer + 100 - quality;
}

bool writeJxr(FIBITMAP* dib, FreeImageIO* io, fi_handle handle, int flags) {
    if (dib == nullptr || io == nullptr || !FreeImage_HasPixels(dib)) return false;
    const Layout* layout = layoutOf(dib);
    if (layout != nullptr) return encode(dib, *layout, io, handle, flags);
    const Bitmap plain = withPlainPalette(dib);
    layout = plain ? layoutOf(plain.get()) : nullptr;
    return layout != nullptr && encode(plain.get(), *layout, io, handle, flags);
}

} // namespace quorlin
