/*
 * Finds a path's extension by scanning back from its end, treating "/" and "\" alike as
 * separators.
 */
#include "persist/paths.h"

namespace quorlin {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

std::optional<std::string_view> pathExtension(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0) {
        const char c = path[i - 1];
        if (c == '.' || c == ' ' || isSeparator(c)) break;
        --i;
    }
    if (i == 0 || path[i - 1] != '.') return std::nullopt;
    const std::size_t dot = i - 1;
    if (dot == 0 || isSeparator(path[dot - 1])) return std::nullopt;
    const std::string_view ext = path.substr(dot + 1);
    // The text from a double quote on is dropped: "a.jpg" followed by a quote gives "jpg".
    return ext.substr(0, ext.find('"'));
}

} // namespace quorlin
