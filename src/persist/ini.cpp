/*
 * Turns INI bytes into groups of key and value lines and builds them back. load reads a bounded
 * prefix of a regular file through openRegularFile and hands it to parse, which decodes by
 * byte-order mark, splits lines and fills groups_ in file order against the class limits; value
 * and the read helpers search those groups. IniWriter's output starts with the UTF-8 mark, so the
 * reader takes it back as UTF-8. writeFileAtomically publishes bytes by renaming a temporary, and
 * removeLeftoverTemporaries clears those a killed save left.
 */
#include "persist/ini.h"

#include "persist/files.h"
#include "settings/options.h"
#include "settings/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

// UTF-16 in either byte order (after its byte-order mark) as UTF-8; an unpaired surrogate reads
// as U+FFFD and an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    appendUtf16AsUtf8(out, bytes, bigEndian, true);
    return out;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut at the end.
bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Some lead bytes narrow the second byte's range: after E0 it must be at least A0 (else
        // the code point fits in fewer bytes), after ED at most 9F (else a surrogate), after F0 at
        // least 90, after F4 at most 8F (else past U+10FFFF).
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut by the end fails here, which also keeps the reads of the following bytes
        // inside the string.
        if (i + length > bytes.size()) return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string decodeText(std::string_view bytes, Unmarked unmarked) {
    // The marks are tried before unmarked is looked at, so a marked file decodes the same in
    // either mode; only the UTF-8 mark is stripped without conversion.
    if (bytes.starts_with(kBom)) return std::string(bytes.substr(kBom.size()));
    if (bytes.starts_with(kBomUtf16Le)) return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with(kBomUtf16Be)) return utf16ToUtf8(bytes.substr(2), true);
    if (unmarked == Unmarked::Utf8WhenValid && isValidUtf8(bytes)) return std::string(bytes);
    return latin1ToUtf8(bytes);
}

} // namespace

IniFile IniFile::parse(std::string_view bytes, Unmarked unmarked) {
    const std::string text = decodeText(bytes, unmarked);

    IniFile ini;
    IniGroup* current = nullptr;
    std::size_t keys = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        // A lone CR, a lone LF and a CR LF pair each end one line; with no break left, the rest is
        // the last line.
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            rest.remove_prefix(end + (crlf ? 2 : 1));
        }
        // A line no setting needs is left out whole: a cut value would be a wrong one.
        if (line.size() > kMaxLineBytes) {
            ini.leftOut_ = true;
            continue;
        }
        // Leading blanks go first, so an indented comment or section header is still recognised.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Reaching the group limit ends the parse: rest is emptied so no later section or key
            // is kept, as its keys would otherwise land in the group before.
            if (ini.groups_.size() >= kMaxGroups) {
                // Keys after a section left out are left out with it.
                ini.leftOut_ = true;
                current = nullptr;
                rest = {};
                continue;
            }
            // Without a closing bracket the name runs to the line's end; text after the bracket is
            // dropped, so "[Main] x" names Main.
            const std::size_t close = line.find(']');
            ini.groups_.push_back(
                IniGroup{std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                    : close - 1)),
                         {}});
            // current is taken again after each push_back, as the vector may move its groups when
            // it grows.
            current = &ini.groups_.back();
            continue;
        }
        // The key count spans the whole file, not one group; at kMaxKeys the parse ends as at the
        // group limit.
        if (keys >= kMaxKeys) {
            ini.leftOut_ = true;
            rest = {};
            continue;
        }
        if (current == nullptr) {
            // Key lines before the first group belong to an unnamed group.
            ini.groups_.push_back(IniGroup{});
            current = &ini.groups_.back();
        }
        // Only the first "=" splits, so "a = b=c" gives key "a" and value "b=c"; a line without
        // one keeps all of it as the key.
        const std::size_t eq = line.find('=');
        IniLine entry;
        entry.key = std::string(trimBlanksRight(line.substr(0, eq)));
        if (eq != std::string_view::npos) entry.value = std::string(trimBlanks(line.substr(eq + 1)));
        current->lines.push_back(std::move(entry));
        ++keys;
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const std::filesystem::path& path, Unmarked unmarked) {
    const FileDescriptor fd = openRegularFile(path);
    if (!fd) return std::nullopt;
    // At most kMaxFileBytes and one more, which tells that the file goes on.
    std::string data;
    char buf[65536];
    // The read is capped one byte past kMaxFileBytes, so a file of exactly that size is kept whole
    // while a larger one shows it was cut.
    while (data.size() <= kMaxFileBytes) {
        const ssize_t got = ::read(fd.get(), buf, std::min(sizeof buf, kMaxFileBytes + 1 - data.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        data.append(buf, static_cast<std::size_t>(got));
    }
    const bool cut = data.size() > kMaxFileBytes;
    if (cut) {
        // The rest from the last whole line on is left out.
        data.resize(kMaxFileBytes);
        const std::size_t lastBreak = data.find_last_of("\r\n");
        data.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    IniFile ini = parse(data, unmarked);
    ini.leftOut_ = ini.leftOut_ || cut;
    return ini;
}

const IniGroup* IniFile::group(std::string_view name) const {
    // Groups of the same name are not merged: the first wins, and a key only in a later duplicate
    // is not found by value.
    for (const IniGroup& g : groups_)
        if (equalsIgnoreCase(g.name, name)) return &g;
    return nullptr;
}

std::optional<std::string_view> IniFile::value(std::string_view groupName, std::string_view key) const {
    const IniGroup* g = group(groupName);
    if (g == nullptr) return std::nullopt;
    for (const IniLine& line : g->lines)
        if (equalsIgnoreCase(line.key, key)) return std::string_view(line.value);
    return std::nullopt;
}

std::int32_t IniFile::readInt(std::string_view groupName, std::string_view key, std::int32_t fallback) const {
    auto v = value(groupName, key);
    return v ? leadingInt(*v) : fallback;
}

float IniFile::readReal(std::string_view groupName, std::string_view key, float fallback) const {
    auto v = value(groupName, key);
    return v ? leadingReal(*v) : fallback;
}

std::string IniFile::readText(std::string_view groupName, std::string_view key,
                              std::string_view fallback) const {
    auto v = value(groupName, key);
    return std::string(v ? *v : fallback);
}

std::int32_t leadingInt(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    // Digits saturate at 2^32 while read, beyond the 32-bit range on both sides, so the clamp
    // still gives the right end: "-99999999999" gives -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), kLimit);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float leadingReal(std::string_view text) { return parseReal(text, RealSyntax::Decimal); }

// The mark and empty first line lead every file; the reader strips the mark and skips the empty
// line, as it skips the "; " line endGroup adds.
IniWriter::IniWriter() { out_ = std::string(kBom) + "\r\n"; }

void IniWriter::group(std::string_view name) {
    out_ += '[';
    out_ += name;
    out_ += "]\r\n";
}

void IniWriter::key(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += " = ";
    out_ += value;
    out_ += "\r\n";
}

void IniWriter::endGroup() { out_ += "; \r\n"; }

void IniWriter::line(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
}

void IniWriter::comment(std::string_view text) {
    out_ += "; ";
    line(text);
}

std::filesystem::path linkTarget(const std::filesystem::path& path) {
    // As many links as the system follows in one open; a longer chain or a loop ends the walk.
    constexpr int kMaxLinks = 40;
    std::filesystem::path at = path;
    for (int i = 0; i <= kMaxLinks; ++i) {
        std::error_code ec;
        // A path that does not exist is no link and comes back as it is, so a first save still has
        // a name to write.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
        const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec) return {};
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return {};
}

bool writeFileAtomically(const std::filesystem::path& given, std::string_view bytes, AtLink atLink,
                         Flush flush) {
    const std::filesystem::path path = atLink == AtLink::WriteTarget ? linkTarget(given) : given;
    if (path.empty()) return false;
    // The temporary lies in the target's own folder, so the rename stays on one file system and
    // replaces the file in one step.
    std::string tmp = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
        if (ok) done += static_cast<std::size_t>(put);
    }
    // The mode of the file replaced, or the one a new plain file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old {};
    // Only a regular file under that very name lends its mode; a link left by ReplaceLink gets the
    // new-file mode, e.g. 0666 less umask 022 is 0644.
    const bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Mode and, with Flush::ToDisk, the sync come before the rename, so the name never shows the
    // new file with another mode or bytes not yet on disk.
    ok = ok && ::fchmod(fd, replacing ? old.st_mode & 0777 : 0666 & ~mask) == 0;
    ok = ok && (flush == Flush::NoWait || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    // On any failure the temporary is removed and the file at path stays as it was.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::size_t removeLeftoverTemporaries(const std::filesystem::path& given) {
    const std::filesystem::path path = linkTarget(given);
    if (path.empty()) return 0;
    // Example: for config.ini, "config.ini.a1B2c3" matches while "config.ini.bak" does not, having
    // three characters after the dot.
    const std::string prefix = path.filename().string() + ".";
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The six letters and digits mkostemp puts after the name.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        if (!std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        struct stat st {};
        // lstat does not follow links, so only a regular file owned by the process's real user ID
        // is unlinked, never what a link points to.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace quorlin
