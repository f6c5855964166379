/*
 * Writes list files and counts their lines: exportList takes rows while the progress state lets it
 * and writes the taken ones whole, and listLineHolds tells which paths a line can carry back.
 */
#include "input/list_file.h"

#include "persist/files.h"
#include "persist/ini.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace quorlin {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
} // namespace

// Fails when empty, holding a LF, ending in CR, or shortened by trimming, as a path with a leading
// blank is.
bool listLineHolds(std::string_view path) {
    return !path.empty() && path.find('\n') == std::string_view::npos && path.back() != '\r' &&
           trimBlanks(path).size() == path.size();
}

std::string listFileBytes(std::span<const std::string> rows) {
    std::size_t size = kByteOrderMark.size();
    for (const std::string& row : rows)
        size += row.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    bytes += kByteOrderMark;
    for (const std::string& row : rows) {
        bytes += row;
        bytes += kLineEnd;
    }
    return bytes;
}

void exportList(const std::string& path, std::span<const std::string> rows, ProgressState& progress) {
    std::size_t taken = 0;
    // The loop only counts: stopped after 3 of 10 rows, the file holds the first 3 and the count
    // gains 3.
    while (taken < rows.size() && progress.proceed()) {
        progress.advance();
        ++taken;
    }
    // A stopped export keeps the rows taken so far, as a whole file.
    const bool written = writeFileAtomically(path, listFileBytes(rows.first(taken)));
    progress.addResults(written ? static_cast<std::int32_t>(taken) : 0);
}

std::int64_t lineCount(const std::string& path) {
    const FileDescriptor fd = openRegularFile(path);
    if (!fd) return 0;
    std::int64_t count = 0;
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t n = ::read(fd.get(), block.data(), block.size());
        // Interrupted reads are retried; end of file or another error ends the count, and a final
        // line without LF is not counted.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        count += std::count(block.data(), block.data() + n, '\n');
    }
    return count;
}

} // namespace quorlin
