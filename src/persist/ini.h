// The INI format shared by config.ini, profile files and language files: a reader that turns
// the bytes of a file into groups of (key, value) lines, and a writer that produces the exact
// bytes config.ini is saved with. Texts are UTF-8 in memory. Reading never fails on content;
// only a file that cannot be opened is reported (as an empty optional).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

struct IniLine {
    std::string key;   // as written, trailing blanks and tabs removed
    std::string value; // blanks and tabs removed at both ends; "" when the line had no "="
};

struct IniGroup {
    std::string name;
    std::vector<IniLine> lines; // in file order, duplicates kept
};

class IniFile {
public:
    // Decodes the bytes: UTF-8 after a byte-order mark, otherwise Latin-1.
    static IniFile parse(std::string_view bytes);
    // Reads a regular file; nothing when it cannot be opened or is not a regular file.
    static std::optional<IniFile> load(const std::filesystem::path& path);

    // The first group of that name, compared without regard to ASCII case.
    const IniGroup* group(std::string_view name) const;
    // The first occurrence of key in the group; nothing when the group or the key is missing.
    std::optional<std::string_view> value(std::string_view group, std::string_view key) const;

    std::int32_t readInt(std::string_view group, std::string_view key, std::int32_t fallback) const;
    float readReal(std::string_view group, std::string_view key, float fallback) const;
    std::string readText(std::string_view group, std::string_view key, std::string_view fallback) const;

    const std::vector<IniGroup>& groups() const { return groups_; }

private:
    std::vector<IniGroup> groups_;
};

// The leading decimal integer of a text (blanks, sign, digits; anything after is ignored; no
// digits give 0), saturated to the 32-bit range so an oversized number never wraps into range.
std::int32_t leadingInt(std::string_view text);
// The leading decimal number with "." as the point and an optional exponent; nothing read gives 0.
float leadingReal(std::string_view text);

// Builds config.ini-style bytes: byte-order mark and CR LF, "[Group]", "Key = Value", "; " after
// each group, every line ended by CR LF.
class IniWriter {
public:
    IniWriter();
    void group(std::string_view name);
    void key(std::string_view key, std::string_view value);
    void endGroup();
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// Writes bytes to path through a temporary file in the same folder renamed over it, so the file
// is either the old one or the whole new one. Returns false when anything failed.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace quorlin
