// WebP files written through libwebp itself. FreeImage's WebP writer asks for the encoder's
// slowest method, which makes a lossy file about five times as costly as other converters make
// it for the same quality; this one uses libwebp's default trade-off (method 4) and keeps every
// colour of a lossless file, transparent pixels included.
#pragma once

#include <FreeImage.h>

namespace quorlin {

// Encodes a 24- or 32-bit bitmap through io into handle, as FreeImage's writers do: lossless when flags holds
// WEBP_LOSSLESS, else lossy at the quality in the flags' low seven bits (libwebp's 75 when they are 0). False
// for another kind of bitmap or when the encoder or the output failed.
bool writeWebp(FIBITMAP* dib, FreeImageIO* io, fi_handle handle, int flags);

} // namespace quorlin
