// The owning handle for a FreeImage bitmap. Every pipeline step takes a Bitmap by value and
// returns one; whoever holds the handle owns the pixels, and dropping it unloads them. A null
// handle is how a failed FreeImage call travels on: steps pass it through unchanged.
#pragma once

#include <FreeImage.h>

#include <memory>

namespace quorlin {

struct BitmapDeleter {
    void operator()(FIBITMAP* dib) const noexcept { FreeImage_Unload(dib); }
};

using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Takes ownership of what a FreeImage call returned (null stays null).
inline Bitmap adoptBitmap(FIBITMAP* dib) noexcept { return Bitmap(dib); }

} // namespace quorlin
