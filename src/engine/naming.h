// Output file naming: the placeholders of the file-name mask (also used in watermark texts),
// their expansion, and the output path of the file being converted. Expansion cannot fail; a
// name the file system refuses makes the save fail later.
#pragma once

#include "settings/run_state.h"
#include "settings/settings.h"

#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace quorlin {

// The placeholders in the order they are expanded.
std::span<const std::string_view> placeholders();

// What the placeholders read: the run state of the file at hand and the local time.
struct NamingContext {
    const RunState& run;
    std::tm now; // local date and time
};

// Local date and time now.
std::tm localTimeNow();

// The file name of a path without its folder and without its extension.
std::string nameWithoutExtension(std::string_view path);

// Five characters: zero-padded on the left, or the first five digits of a longer number.
std::string fiveCharacters(std::int64_t number);

// The text with every occurrence of the placeholder (any letter case) replaced by its value.
std::string expandPlaceholder(std::string_view text, std::string_view placeholder, const NamingContext& ctx);

// The lower-cased mask ("%filename%.%ext%" when empty) with every placeholder expanded in order.
std::string expandMask(std::string_view mask, const NamingContext& ctx);

// As expandMask; without imageValues the placeholders read from the converted image (%bpp%,
// %width%, %height%) stay as they are, for a name shown before any image is loaded.
std::string expandMaskWith(std::string_view mask, const NamingContext& ctx, bool imageValues);

// Output folder, the relative subfolder when subfolders are kept, and the expanded mask.
std::string outputPath(const Settings& s, const NamingContext& ctx);

} // namespace quorlin
