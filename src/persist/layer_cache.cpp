/*
 * Keeps drawn watermark layers as files in a cache folder and returns one only when its key and
 * every stored path stamp still match. layerKey builds a key from a table of settings and the
 * sorted environment variables the toolkit reads, and entryFile names the entry by the key's
 * digest. storeLayer serializes the magic, key, stamps, size and pixels through Writer, appends a
 * digest of all of it, writes the entry atomically and prunes old entries. loadLayer reads the
 * entry through readEntry, checks the digest, and then uses Reader to verify the magic, the key
 * and each stamp against a fresh stampPath before it returns the pixels. Writer and Reader share
 * one little-endian, length-prefixed layout, so a change to one must be made to the other.
 */
#include "persist/layer_cache.h"

#include "persist/files.h"
#include "persist/ini.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

// layerKey walks this array of "NAME=value" strings, which ends with a null pointer.
extern char** environ;

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// The first bytes of an entry; the digit changes with the layout.
constexpr std::string_view kMagic = "QRLNTXL1";
// pruneEntries counts and removes only files with this extension, so other files in the folder are
// left alone.
constexpr std::string_view kEntryExtension = ".layer";
// Far more than any real set of font folders and libraries.
constexpr std::uint32_t kMaxStamps = 100000;

// The settings a text layer is drawn from (text_watermark.h and font.h read no others). A
// setting added there belongs here too; the test of the key checks every setting of the table.
constexpr std::array<FieldPtr, 15> kTextLayerFields = {
    &Settings::wmText,          &Settings::wmFont,
    &Settings::wmFontSize,      &Settings::wmFontLeading,
    &Settings::wmFontColor,     &Settings::wmFontStyle,
    &Settings::wmFontEffect,    &Settings::wmTextAntialiasing,
    &Settings::wmTextAlignment, &Settings::wmTextPadding,
    &Settings::wmTextOpacity,   &Settings::wmBackColor,
    &Settings::wmBackOpacity,   &Settings::wmTextSize,
    &Settings::wmTextScale,
};

// The settings a picture's layer is made from (image_watermark.h reads no others); its
// placement and size come after the stored layer.
constexpr std::array<FieldPtr, 3> kPictureLayerFields = {
    &Settings::wmImage,
    &Settings::wmImageOpacity,
    &Settings::wmImageGreyscale,
};

// The environment the toolkit and the font configuration read: whole names and name prefixes.
constexpr std::array<std::string_view, 10> kEnvironmentNames = {
    "HOME",          "LANG",          "LANGUAGE",        "LC_ALL",
    "LC_CTYPE",      "LC_MESSAGES",   "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
    "XDG_DATA_HOME", "XDG_DATA_DIRS",
};
constexpr std::array<std::string_view, 3> kEnvironmentPrefixes = {"FONTCONFIG", "FC_", "QT_"};

// A name matches exactly or by prefix: "QT_SCALE_FACTOR" matches through "QT_", while "HOMEDIR"
// matches nothing.
bool readsEnvironment(std::string_view name) {
    return std::find(kEnvironmentNames.begin(), kEnvironmentNames.end(), name) != kEnvironmentNames.end() ||
           std::any_of(kEnvironmentPrefixes.begin(), kEnvironmentPrefixes.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

// A length before every value, so no value can pass for another's end.
void addPart(std::string& out, std::string_view name, std::string_view value) {
    // For example, name "wmText" and value "a=b" give "wmText=3:a=b\n".
    out.append(name).append("=").append(std::to_string(value.size())).append(":").append(value).append("\n");
}

// tv_sec is widened to 64 bits before the multiply; 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// Little-endian numbers, so an entry reads the same on any machine that shares the folder.
class Writer {
public:
    // Emits the low byte first: 0x01020304 with bytes 4 gives 04 03 02 01.
    void number(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void u32(std::uint32_t v) { number(v, 4); }
    void u64(std::uint64_t v) { number(v, 8); }
    // A 32-bit length and then the bytes, the form Reader::text expects.
    void text(std::string_view t) {
        u32(static_cast<std::uint32_t>(t.size()));
        out_.append(t);
    }
    void raw(std::string_view t) { out_.append(t); }
    // storeLayer hashes this buffer before it appends the digest to it.
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads the Writer layout from a view it does not own. The first read past the end clears ok_ for
// good, and later reads return 0 or an empty view, so callers check ok() once after a run of
// reads.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return in_.size() - at_; }
    // take advances at_ first, so the value's bytes are the ones just before at_.
    std::uint64_t number(int bytes) {
        if (!take(static_cast<std::size_t>(bytes))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(in_[at_ - static_cast<std::size_t>(bytes) + i])}
                 << (8 * i);
        return v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::string_view raw(std::size_t n) {
        if (!take(n)) return {};
        return in_.substr(at_ - n, n);
    }
    std::string_view text() { return raw(u32()); }

private:
    // Compares n with left() rather than adding n to at_, so a huge n cannot wrap around.
    bool take(std::size_t n) {
        if (!ok_ || n > left()) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The field order must match readStamp; the signed size and times are stored as their bit patterns
// and cast back on reading.
void writeStamp(Writer& w, const PathStamp& p) {
    w.text(p.path);
    w.number(p.exists ? 1 : 0, 1);
    w.u32(p.mode);
    w.u64(p.device);
    w.u64(p.inode);
    w.u64(static_cast<std::uint64_t>(p.size));
    w.u64(static_cast<std::uint64_t>(p.modified));
    w.u64(static_cast<std::uint64_t>(p.changed));
}

PathStamp readStamp(Reader& r) {
    PathStamp p;
    p.path = std::string(r.text());
    p.exists = r.number(1) != 0;
    p.mode = r.u32();
    p.device = r.u64();
    p.inode = r.u64();
    p.size = static_cast<std::int64_t>(r.u64());
    p.modified = static_cast<std::int64_t>(r.u64());
    p.changed = static_cast<std::int64_t>(r.u64());
    return p;
}

// The key's digest names the entry; the key itself is stored and compared whole.
fs::path entryFile(const fs::path& folder, std::string_view key) {
    // Sixteen hex digits plus the terminating null, so a digest of 0xab names
    // "00000000000000ab.layer". Two keys with one digest share a file; loadLayer compares the
    // stored key whole, so such a clash reads as a miss, and the later store replaces the earlier
    // entry.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return folder / (std::string(name) + std::string(kEntryExtension));
}

std::optional<std::string> readEntry(const fs::path& file) {
    struct stat st {};
    const FileDescriptor fd = openRegularFile(file, &st);
    // Another user's file is never taken for one of ours.
    constexpr auto kMaxEntry = static_cast<off_t>(kMaxLayerBytes + (std::size_t{64} << 20));
    if (!fd || st.st_uid != ::geteuid() || st.st_size > kMaxEntry) return std::nullopt;
    // An empty file skips the loop and returns an empty string, which loadLayer rejects as too
    // short.
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // A read that returns 0 before the expected size, as when the file shrank meanwhile, is a
        // miss.
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Keeps the newest entries; the rest go, oldest first.
void pruneEntries(const fs::path& folder) {
    // An entry whose write time cannot be read is neither counted nor removed.
    std::vector<std::pair<fs::file_time_type, fs::path>> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != kEntryExtension) continue;
        std::error_code timeError;
        const fs::file_time_type time = fs::last_write_time(it->path(), timeError);
        if (!timeError) entries.emplace_back(time, it->path());
    }
    if (entries.size() <= kMaxLayerEntries) return;
    // Pairs sort by write time first, so the oldest entries come first.
    std::sort(entries.begin(), entries.end());
    // With 40 entries and a limit of 32, i runs from 0 to 7 and removes the eight oldest; failed
    // removals are ignored.
    for (std::size_t i = 0; i + kMaxLayerEntries < entries.size(); ++i)
        fs::remove(entries[i].second, ec);
}

// Returning 0 makes dl_iterate_phdr go on to the next object; only absolute names are kept.
int loadedObjectFile(dl_phdr_info* info, std::size_t, void* data) {
    // The executable itself has no name here, the kernel's vDSO no file.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
    return 0;
}

} // namespace

// A path that stat cannot reach gives a stamp with exists false and every other field zero, so a
// missing file still holds while it stays missing. stat follows symbolic links, so the stamp
// describes the target.
PathStamp stampPath(const std::string& path) {
    PathStamp p;
    p.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return p;
    p.exists = true;
    p.mode = st.st_mode;
    p.device = st.st_dev;
    p.inode = st.st_ino;
    p.size = st.st_size;
    p.modified = nanoseconds(st.st_mtim);
    p.changed = nanoseconds(st.st_ctim);
    return p;
}

namespace {

std::string settingsPart(std::span<const FieldPtr> fields, const Settings& s) {
    std::string part;
    for (const FieldPtr member : fields) {
        const FieldInfo& f = fieldFor(member);
        if (isTextKind(f.kind))
            addPart(part, f.key, textField(s, f));
        else
            addPart(part, f.key, std::to_string(numericValue(s, f)));
    }
    return part;
}

// The kind and a format line start the key, so a text key never equals a picture key. Sorting the
// environment gives the same key when the same variables come in another order; an entry without
// "=" is matched by its whole text.
std::string layerKey(std::string_view kind, std::span<const FieldPtr> fields, const Settings& s) {
    std::string key = "quorlin ";
    key.append(kind).append(" layer 1\n").append(settingsPart(fields, s));
    std::vector<std::string_view> environment;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (readsEnvironment(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    std::sort(environment.begin(), environment.end());
    for (const std::string_view entry : environment)
        addPart(key, "env", entry);
    return key;
}

} // namespace

std::string textLayerKey(const Settings& s) { return layerKey("text", kTextLayerFields, s); }

std::string textLayerSettings(const Settings& s) { return settingsPart(kTextLayerFields, s); }

std::string pictureLayerKey(const Settings& s) { return layerKey("picture", kPictureLayerFields, s); }

// A relative or unset XDG_CACHE_HOME falls back to HOME; an empty path makes loadLayer and
// storeLayer do nothing.
fs::path layerCacheFolder() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = fs::path(home) / ".cache";
    else
        return {};
    return base / "Velmoran" / "quorlin" / "watermark-layers";
}

std::optional<LayerPixels> loadLayer(const fs::path& folder, std::string_view key) {
    if (folder.empty()) return std::nullopt;
    const std::optional<std::string> bytes = readEntry(entryFile(folder, key));
    // The last 8 bytes are the digest of everything before them.
    if (!bytes || bytes->size() < kMagic.size() + 8) return std::nullopt;
    const std::string_view body = std::string_view(*bytes).substr(0, bytes->size() - 8);
    Reader check(std::string_view(*bytes).substr(body.size()));
    if (check.u64() != fnv1a(body)) return std::nullopt;

    Reader r(body);
    if (r.raw(kMagic.size()) != kMagic || r.text() != key) return std::nullopt;
    const std::uint32_t stamps = r.u32();
    if (!r.ok() || stamps > kMaxStamps) return std::nullopt;
    for (std::uint32_t i = 0; i < stamps; ++i) {
        const PathStamp stored = readStamp(r);
        // Each stamp is taken again now; any difference in existence, mode, identity, size or
        // times is a miss.
        if (!r.ok() || stampPath(stored.path) != stored) return std::nullopt;
    }
    LayerPixels layer;
    const std::uint32_t width = r.u32();
    const std::uint32_t height = r.u32();
    // The pixels must fill the rest exactly: 100 by 50 needs 20000 bytes left. The width bound
    // keeps the width within an int.
    if (!r.ok() || width == 0 || height == 0 || width > kMaxLayerBytes / 4 ||
        std::uint64_t{width} * height * 4 != r.left())
        return std::nullopt;
    const std::string_view pixels = r.raw(r.left());
    layer.width = static_cast<int>(width);
    layer.height = static_cast<int>(height);
    layer.pixels.assign(pixels.begin(), pixels.end());
    return layer;
}

bool storeLayer(const fs::path& folder, std::string_view key, const LayerPixels& layer,
                std::span<const std::string> watchedPaths, std::span<const PathStamp> heldStamps) {
    if (folder.empty() || layer.width <= 0 || layer.height <= 0 || layer.pixels.size() > kMaxLayerBytes ||
        layer.pixels.size() !=
            std::size_t{4} * static_cast<unsigned>(layer.width) * static_cast<unsigned>(layer.height) ||
        watchedPaths.size() + heldStamps.size() > kMaxStamps)
        return false;
    std::error_code ec;
    // Parent folders get default modes and errors are ignored; only the last folder is made with
    // 0700, and an existing one is accepted.
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;

    // The held stamps come first in the given order, then the watched paths, sorted and without
    // duplicates.
    std::vector<PathStamp> stamps(heldStamps.begin(), heldStamps.end());
    std::vector<std::string> paths(watchedPaths.begin(), watchedPaths.end());
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths)
        stamps.push_back(stampPath(path));

    Writer w;
    w.raw(kMagic);
    w.text(key);
    w.u32(static_cast<std::uint32_t>(stamps.size()));
    for (const PathStamp& stamp : stamps)
        writeStamp(w, stamp);
    w.u32(static_cast<std::uint32_t>(layer.width));
    w.u32(static_cast<std::uint32_t>(layer.height));
    w.raw(std::string_view(reinterpret_cast<const char*>(layer.pixels.data()), layer.pixels.size()));
    // The digest covers every byte written so far, matching the check in loadLayer.
    w.u64(fnv1a(w.bytes()));
    const fs::path entry = entryFile(folder, key);
    // What a store cut short by a kill left; at worst a store of the same entry running now fails.
    removeLeftoverTemporaries(entry);
    if (!writeFileAtomically(entry, w.bytes(), AtLink::ReplaceLink, Flush::NoWait)) return false;
    // Pruning runs only after a successful write, so the new entry counts among the newest.
    pruneEntries(folder);
    return true;
}

std::vector<std::string> loadedObjectFiles() {
    std::vector<std::string> files;
    ::dl_iterate_phdr(loadedObjectFile, &files);
    return files;
}

} // namespace quorlin
