// Loading input images. Every input file is decoded by FreeImage as Truevision Targa, but
// FreeImage's Targa decoder trusts the file: it writes past its bitmap when RLE packets run
// beyond the image, reads past its buffers on short files and draws palettes from colour maps it
// cannot read. checkTarga() decides from the bytes alone whether FreeImage will decode a file
// within bounds and correctly; loadInputImage() checks a file and hands FreeImage the very bytes
// it checked. Failure is a value: a refusal text, or a null Bitmap. The caller owns the returned
// bitmap.
#pragma once

#include "engine/bitmap.h"
#include "engine/problem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace quorlin {

// The most pixels a header may declare (16384 x 16384, a 1 GiB bitmap at 32 bits per pixel);
// either side may reach the format's 65535 as long as the area stays within this.
inline constexpr std::uint64_t kMaxTargaPixels = std::uint64_t{16384} * 16384;

struct TargaCheck {
    // Empty when the bytes may go to FreeImage; otherwise a short reason, e.g. "truncated header".
    std::string_view refusal;
    // Zero bytes FreeImage's RLE reader needs after the end of the file. It sizes its read cache
    // as (bytes after the pixel data offset) / height and reads whole pixels from that cache, so
    // an image that compresses to less than one pixel's bytes per row would be read past its
    // end; the loader appends this many zeros, which the decoder never uses as pixels.
    std::size_t padding = 0;

    bool ok() const { return refusal.empty(); }
};

// Checks a whole Targa file held in memory: header, image ID, colour map, pixel data (every RLE
// packet header, and colour indices where the map does not cover them all), and the TGA 2.0
// footer, extension area and postage stamp that FreeImage also reads.
TargaCheck checkTarga(std::span<const std::uint8_t> bytes);

// Reads a regular file (anything else is refused without being read), checks it and decodes it
// with FreeImage as Targa with flags 0. A large file whose first and last bytes decide the check
// (uncompressed pixels that need no look) is not read whole first: FreeImage reads its pixels
// from the file. Null for a file that cannot be read, is refused by checkTarga, fails to decode,
// decodes to a width or height of 0, or is cut short while it is decoded.
Bitmap loadInputImage(const std::filesystem::path& path);

// The same load with the reason when there is no image: the file is gone, is no regular file,
// cannot be read (with errno), is empty, holds a header only, is cut short, has an unsupported
// depth, is refused by checkTarga for another reason (its words as the detail), fails to
// decode, or is cut short while it is decoded.
struct LoadedImage {
    Bitmap image;
    FileProblem problem; // Problem::None exactly when there is an image
};
LoadedImage loadInput(const std::filesystem::path& path);

// Every check loadInput makes, without decoding: Problem::None when the file would be handed to
// FreeImage. Reads the file as the load does.
FileProblem checkInput(const std::filesystem::path& path);

} // namespace quorlin
