// The program's own JPEG XR writer, over jxrlib: the FreeImage the program is built with fails to
// write JPEG XR at all. It writes through a FreeImageIO like FreeImage's writers, so the save
// path hands it the same temporary file. Every jxrlib object it makes is released before it
// returns; a bitmap it cannot write or a failed write gives false, never an exception.
#pragma once

#include <FreeImage.h>

namespace quorlin {

// The quantizer index for a quality of 1..100 (the low part of the flag word; 0 means 80, as
// with FreeImage's own flag): 100 is lossless (index 1), and each step down quantizes more,
// index 101 - quality, up to 100 at quality 1.
int jxrQuantizer(int flags);

// Writes dib as JPEG XR at the quality of flags: bitmaps of 1 bit (black and white), 8 bits (grey;
// a palette of colours is written as 24-bit colour), 16 bits (5-6-5 or 5-5-5), 24 bits, 32 bits
// (with its transparency, never quantized), 48 bits (16 a channel) and 96 bits (floating point).
// False for any other bitmap, or when the encoder or io failed.
bool writeJxr(FIBITMAP* dib, FreeImageIO* io, fi_handle handle, int flags);

} // namespace quorlin
