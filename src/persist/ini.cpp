#include "persist/ini.h"

#include "persist/files.h"
#include "settings/options.h"
#include "settings/text.h"

#include <algorithm>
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

} // namespace

IniFile IniFile::parse(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with(kBom))
        text = std::string(bytes.substr(kBom.size()));
    else
        text = latin1ToUtf8(bytes);

    IniFile ini;
    IniGroup* current = nullptr;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            rest.remove_prefix(end + (crlf ? 2 : 1));
        }
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            ini.groups_.push_back(
                IniGroup{std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                    : close - 1)),
                         {}});
            current = &ini.groups_.back();
            continue;
        }
        if (current == nullptr) {
            // Key lines before the first group belong to an unnamed group.
            ini.groups_.push_back(IniGroup{});
            current = &ini.groups_.back();
        }
        const std::size_t eq = line.find('=');
        IniLine entry;
        entry.key = std::string(trimBlanksRight(line.substr(0, eq)));
        if (eq != std::string_view::npos) entry.value = std::string(trimBlanks(line.substr(eq + 1)));
        current->lines.push_back(std::move(entry));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const std::filesystem::path& path) {
    auto data = readRegularFile(path);
    if (!data) return std::nullopt;
    return parse(*data);
}

const IniGroup* IniFile::group(std::string_view name) const {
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

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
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
    // Keep the mode a plain file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && ::fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

} // namespace quorlin
