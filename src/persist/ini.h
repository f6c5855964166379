// The INI format shared by config.ini, profile files and language files: a reader that turns
// the bytes of a file into groups of (key, value) lines, and a writer that produces the exact
// bytes config.ini is saved with. Texts are UTF-8 in memory. Reading never fails on content;
// only a file that cannot be opened is reported (as an empty optional). What the reader keeps is
// bounded (bytes read, line length, sections, keys); leftOut() tells that something was dropped.
#pragma once

#include <cstddef>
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

// How the reader takes a file without a byte-order mark.
enum class Unmarked {
    Latin1,        // each byte one character (config.ini and profiles)
    Utf8WhenValid, // UTF-8 when the bytes are valid UTF-8, else Latin-1 (language files)
};

struct IniGroup {
    std::string name;
    std::vector<IniLine> lines; // in file order, duplicates kept
};

class IniFile {
public:
    // What one file may hold. A longer line is left out whole; sections and keys past their
    // limit are left out with everything after them.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::size_t kMaxGroups = 1024;
    static constexpr std::size_t kMaxKeys = 16 * 1024;
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Decodes the bytes: UTF-8 or UTF-16 (either byte order) after its byte-order mark,
    // otherwise as unmarked says.
    static IniFile parse(std::string_view bytes, Unmarked unmarked = Unmarked::Latin1);
    // Reads a regular file, its first kMaxFileBytes (to the last whole line); nothing when it
    // cannot be opened or is not a regular file.
    static std::optional<IniFile> load(const std::filesystem::path& path,
                                       Unmarked unmarked = Unmarked::Latin1);
    // True when a line, a section, a key or the end of the file was left out by the limits.
    bool leftOut() const { return leftOut_; }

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
    bool leftOut_ = false;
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
    // A line as it is given, and a comment line ("; text").
    void line(std::string_view text);
    void comment(std::string_view text);
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// What a save does when its name is a symbolic link.
enum class AtLink {
    WriteTarget, // the file the link leads to is replaced; the link stays
    ReplaceLink, // the link itself is replaced by the file; its target is left alone
};

// Whether a save waits until its bytes are on the disk before the rename. A file the program can
// make again (a cache entry) need not: after a crash it is whole, missing or caught as broken.
enum class Flush { ToDisk, NoWait };

// Writes bytes to path through a temporary file ("NAME.XXXXXX") in the same folder renamed over
// it, so the file is either the old one or the whole new one. A file replaced keeps its mode
// (permission bits); a new one gets 0666 less the umask. Returns false when anything failed.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         AtLink atLink = AtLink::WriteTarget, Flush flush = Flush::ToDisk);

// The name a chain of symbolic links at path leads to (path itself when it is no link); empty
// for a loop, a chain longer than the system follows or a link that cannot be read.
std::filesystem::path linkTarget(const std::filesystem::path& path);

// Removes the temporary files a save of path interrupted by a kill left beside the file (that
// the link at path leads to): regular files of this user named "NAME.XXXXXX". Their number.
std::size_t removeLeftoverTemporaries(const std::filesystem::path& path);

} // namespace quorlin
