// The extension of a path, by the one rule every part of the program uses: input classification
// (file or folder), list files, the accepted image types and the list export's ".txt".
#pragma once

#include <optional>
#include <string_view>

namespace quorlin {

// Scans back from the end and stops at the first ".", blank, "/" or "\". The path has an
// extension only when the scan stopped at a "." that is neither the first character nor
// directly after a separator; the extension is the text after that "." up to a double quote.
// So "a.tga" has "tga", "a." and ".." have the empty extension, and ".hidden", "dir/.x",
// "a.b/c" and "my photos.d/x y" have none.
std::optional<std::string_view> pathExtension(std::string_view path);

} // namespace quorlin
