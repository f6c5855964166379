// The text table: every user-visible text of the program, looked up by (group, key) without
// regard to case, built from built-in English data and optionally overlaid by a language file
// in the INI format. Missing texts read "%NO_STRING_ERROR%". fillMessage fills "%s1%".."%s4%".
// A load replaces every text: it must not overlap a lookup, and the texts it replaces (the views
// lookups returned) are gone. Between loads the table is only read, so lookups need no locking.
// The console loads it once; the window loads it again when the language changes, on the
// window's thread, which is the only one that reads it there (run and import workers report
// codes and counts, never texts).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

inline constexpr std::string_view kNoStringError = "%NO_STRING_ERROR%";

struct TextEntry {
    std::string_view key;
    std::string_view text;
};

struct TextGroup {
    std::string_view name;
    std::span<const TextEntry> entries;
};

// The built-in English texts, groups and entries in data order.
std::span<const TextGroup> builtinTexts();

class TextTable {
public:
    // Builds the table from the built-in data, then overlays the language file when the path is
    // not empty and the file opens. The file's values are UTF-8 when they are valid UTF-8 (even
    // without a byte-order mark), and "\n" in them stands for a line break, "\\" for a
    // backslash. Always succeeds.
    bool load(const std::filesystem::path& languageFile = {});
    // The text, or kNoStringError (also before load). Safe to call from several threads at once.
    std::string_view lookup(std::string_view group, std::string_view key) const;

private:
    // The built-in texts are used where they stand, so a run that never reads a language file
    // copies and indexes nothing; a lookup walks the few groups and their keys.
    bool loaded_ = false;
    // Texts from the language file by slot (built-in entries in data order); empty without one.
    // A key listed twice in a group owns two slots that always agree.
    std::vector<std::optional<std::string>> fromFile_;
};

// A language file's value as the texts hold it: "\n" a line break (LF), "\\" one backslash;
// any other backslash stays as written.
std::string unescapeLanguageText(std::string_view value);

std::string fillMessage(std::string_view text, std::string_view s1 = {}, std::string_view s2 = {},
                        std::string_view s3 = {}, std::string_view s4 = {});

} // namespace quorlin
