#include "theme/theme.h"

#include "theme/theme_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorlin::gui {

namespace {

// Limits that keep a hostile pack cheap: no entry is read beyond kMaxEntryBytes (whatever its
// header claims), no more than kMaxEntries headers are looked at, and no picture is decoded
// whose sides exceed kMaxPictureSide.
constexpr la_int64_t kMaxEntryBytes = 4 << 20;
constexpr int kMaxEntries = 1024;
constexpr int kMaxPictureSide = 256;
constexpr la_int64_t kDisplayNameBytes = 255;
// What one pack may cost, whatever its entry headers claim: bytes taken from the file and time.
// The scan only looks for theme.cfg, which stands near the start of a sound pack; loading the
// chosen pack reads its pictures too.
struct PackBudget {
    la_int64_t bytes;
    std::chrono::milliseconds time;
};
constexpr PackBudget kScanBudget{kThemeScanBytes, std::chrono::milliseconds(100)};
constexpr PackBudget kLoadBudget{kThemeLoadBytes, std::chrono::milliseconds(400)};

constexpr std::array<std::string_view, 3> kButtonNames = {"Convert", "InFiles", "InFolder"};
constexpr std::array<std::string_view, 22> kIconNames = {"New",
                                                         "Add",
                                                         "InFiles",
                                                         "InFolder",
                                                         "OutFolder",
                                                         "OutFormat",
                                                         "FavFolder",
                                                         "ImportFiles",
                                                         "ExportFiles",
                                                         "Exit",
                                                         "Copy",
                                                         "Delete",
                                                         "SelectAll",
                                                         "Convert",
                                                         "Error",
                                                         "Preferences",
                                                         "CustomConverter",
                                                         "Help",
                                                         "Email",
                                                         "Web",
                                                         "Updates",
                                                         "About"};

using ImageTable = std::map<std::string, QIcon, std::less<>>;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// First occurrence of needle in text at or after from, ASCII letters compared without case.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == lower(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view s, std::string_view chars) {
    const auto first = s.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// The file under a pack's reader: its bytes handed out until the budget of bytes or time is
// spent, then a read error, which ends the reader's pass wherever it is.
struct PackSource {
    int fd = -1;
    la_int64_t bytesLeft = 0;
    std::chrono::steady_clock::time_point deadline;
    std::array<char, 16384> buffer{};
    ~PackSource() {
        if (fd >= 0) ::close(fd);
    }
};

la_ssize_t readPack(archive* a, void* data, const void** block) {
    auto* source = static_cast<PackSource*>(data);
    if (source->bytesLeft <= 0 || std::chrono::steady_clock::now() > source->deadline) {
        archive_set_error(a, EFBIG, "theme pack budget spent");
        return -1;
    }
    const std::size_t want = std::min<std::size_t>(source->buffer.size(), std::size_t(source->bytesLeft));
    for (;;) {
        const ssize_t got = ::read(source->fd, source->buffer.data(), want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            archive_set_error(a, errno, "theme pack unreadable");
            return -1;
        }
        source->bytesLeft -= got;
        *block = source->buffer.data();
        return got;
    }
}

// A pack opened for one pass over its entries. Only the streaming zip reader is used: it keeps
// nothing per entry, so the number of entries in a pack costs no memory.
class Pack {
public:
    Pack(const std::filesystem::path& file, PackBudget budget) : source_(std::make_unique<PackSource>()) {
        // Only a regular file is read, and opening one never waits.
        source_->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st {};
        if (source_->fd < 0 || ::fstat(source_->fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
        source_->bytesLeft = budget.bytes;
        source_->deadline = std::chrono::steady_clock::now() + budget.time;
        Archive a(archive_read_new());
        if (!a) return;
        archive_read_support_format_zip_streamable(a.get());
        if (archive_read_open(a.get(), source_.get(), nullptr, readPack, nullptr) != ARCHIVE_OK) return;
        archive_ = std::move(a);
    }
    archive* get() const { return archive_.get(); }
    explicit operator bool() const { return archive_ != nullptr; }

private:
    std::unique_ptr<PackSource> source_;
    Archive archive_; // goes before the source it reads
};

// The next entry header, or null at the end, on an error, or past the entry limit; rc gets
// the reader's answer.
archive_entry* nextEntry(archive* a, int& seen, int* rc = nullptr) {
    archive_entry* entry = nullptr;
    if (++seen > kMaxEntries) return nullptr;
    const int result = archive_read_next_header(a, &entry);
    if (rc) *rc = result;
    return result == ARCHIVE_OK || result == ARCHIVE_WARN ? entry : nullptr;
}

std::string_view entryName(archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    return name ? std::string_view(name) : std::string_view();
}

// The current entry's data, at most limit bytes. A declared size above the limit is refused
// before anything is read; the data itself is read through a fixed buffer and refused as soon
// as it passes the limit, so a header that understates the size gains nothing either. With cut
// set, the first limit bytes are taken instead of refusing.
std::optional<QByteArray> readEntry(archive* a, archive_entry* entry, la_int64_t limit, bool cut) {
    if (!cut && archive_entry_size_is_set(entry) && archive_entry_size(entry) > limit) return std::nullopt;
    QByteArray data;
    char buffer[16384];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        const la_int64_t room = limit - data.size();
        if (n > room) {
            if (!cut) return std::nullopt;
            data.append(buffer, qsizetype(room));
            break;
        }
        data.append(buffer, qsizetype(n));
    }
    return data;
}

// theme.cfg of a pack (empty when the pack has none); nullopt when the file is no zip.
std::optional<std::string> readThemeCfg(const std::filesystem::path& file, la_int64_t limit, bool cut,
                                        PackBudget budget) {
    Pack a(file, budget);
    if (!a) return std::nullopt;
    int seen = 0, rc = ARCHIVE_OK;
    archive_entry* entry = nullptr;
    while ((entry = nextEntry(a.get(), seen, &rc))) {
        if (entryName(entry) != "theme.cfg") continue;
        const auto data = readEntry(a.get(), entry, limit, cut);
        return data ? data->toStdString() : std::string();
    }
    // A file whose first header cannot be read is no zip (an empty archive is still one).
    if (seen == 1 && rc != ARCHIVE_EOF) return std::nullopt;
    return std::string();
}

// A PNG picture; null when it is no PNG or larger than any picture of a theme needs to be.
QImage decodePicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return {};
    return reader.read();
}

std::uintmax_t regularFileSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

std::filesystem::path programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

QIcon lookup(const ImageTable& table, std::string_view name) {
    const auto it = table.find(name);
    return it == table.end() ? QIcon() : it->second;
}

} // namespace

std::span<const std::string_view> buttonImageNames() { return kButtonNames; }
std::span<const std::string_view> iconNames() { return kIconNames; }

std::string themeValue(std::string_view cfg, std::string_view section, std::string_view key) {
    const std::string header = std::string("[").append(section).append("]");
    const std::size_t at = findNoCase(cfg, header, 0);
    if (at == std::string_view::npos) return {};
    std::size_t end = cfg.find('[', at + header.size());
    if (end == std::string_view::npos) end = cfg.size();

    // Keys are found only at the start of a line that follows CR LF.
    const std::size_t hit = findNoCase(cfg, std::string("\r\n").append(key), at);
    if (hit == std::string_view::npos || hit >= end) return {};
    const std::size_t lineStart = hit + 2;
    std::size_t lineEnd = cfg.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = cfg.size();
    const std::string_view line = cfg.substr(lineStart, lineEnd - lineStart);

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view value = line.substr(eq + 1);
    value = value.substr(0, value.find('='));
    return std::string(trim(trim(value, " "), "\t\r\n"));
}

int toolbarIconSize(int uiSize) {
    static constexpr int kSizes[] = {16, 24, 32, 48, 64};
    return uiSize >= 0 && uiSize < 5 ? kSizes[uiSize] : 16;
}

std::vector<std::filesystem::path> themeFolders() {
    std::vector<std::filesystem::path> folders;
    // Relative entries are ignored, as the XDG base directory rules ask.
    auto add = [&](const std::filesystem::path& base) {
        if (base.is_absolute()) folders.push_back(base / "quorlin" / "gfx");
    };
    if (const std::filesystem::path data = envValue("XDG_DATA_HOME"); data.is_absolute())
        add(data);
    else if (const std::string home = envValue("HOME"); !home.empty())
        add(std::filesystem::path(home) / ".local" / "share");

    std::string dirs = envValue("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        if (colon > start) add(dirs.substr(start, colon - start));
        start = colon + 1;
    }

    if (const auto program = programFolder(); !program.empty()) folders.push_back(program / "gfx");
    return folders;
}

std::vector<ThemePack> scanThemes(const std::vector<std::filesystem::path>& folders) {
    std::vector<ThemePack> packs;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::vector<std::string> names;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code typeEc;
            if (name.ends_with(".zip") && it->is_regular_file(typeEc)) names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());

        for (const auto& name : names) {
            std::string key = name.substr(0, name.size() - 4);
            const bool known =
                std::any_of(packs.begin(), packs.end(), [&](const ThemePack& p) { return p.key == key; });
            if (known) continue;
            const auto file = folder / name;
            std::optional<std::string> cfg;
            if (regularFileSize(file) > 0) cfg = readThemeCfg(file, kDisplayNameBytes, true, kScanBudget);
            std::string display = cfg ? themeValue(*cfg, "Theme", "Name") : key;
            packs.push_back({std::move(key), std::move(display), file});
        }
    }
    return packs;
}

struct ThemeImages::Store {
    ImageTable buttons, menu, toolbar;
    QPixmap banner;
};

ThemeImages::ThemeImages() : store_(std::make_shared<Store>()) {
    for (auto name : kButtonNames)
        store_->buttons[std::string(name)] = builtinPicture(name);
    for (auto name : kIconNames) {
        store_->menu[std::string(name)] = builtinPicture(name);
        store_->toolbar[std::string(name)] = builtinPicture(name);
    }
    store_->banner = builtinBanner();
}

void ThemeImages::load(std::string& uiTheme, const std::vector<ThemePack>& packs, unsigned sets,
                       int toolbarSize) {
    // The chosen pack, or the last one found when it is gone; an empty file keeps every picture.
    auto pack = std::find_if(packs.begin(), packs.end(), [&](const ThemePack& p) {
        std::error_code ec;
        return p.key == uiTheme && std::filesystem::exists(p.file, ec);
    });
    if (pack == packs.end()) {
        if (packs.empty()) return;
        pack = packs.end() - 1;
        uiTheme = pack->key;
    }
    if (regularFileSize(pack->file) == 0) return;

    const std::optional<std::string> cfg = readThemeCfg(pack->file, kMaxEntryBytes, false, kLoadBudget);
    if (!cfg) return;

    // Every picture wanted from the pack, by its file name in the pack.
    struct Target {
        ImageTable* table;
        std::string_view name;
    };
    std::map<std::string, std::vector<Target>, std::less<>> wanted;
    auto want = [&](ImageTable& table, std::string_view section, std::span<const std::string_view> names,
                    int size) {
        for (auto name : names) {
            const std::string value = themeValue(*cfg, section, name);
            if (value.empty()) continue;
            const bool fileName = findNoCase(value, ".png", 0) != std::string_view::npos;
            wanted[fileName ? value : value + "_" + std::to_string(size) + ".png"].push_back({&table, name});
        }
    };
    if (sets & kButtonImages) want(store_->buttons, "Buttons", kButtonNames, 16);
    if (sets & kMenuIcons) want(store_->menu, "Icons", kIconNames, 16);
    if (sets & kToolbarIcons) want(store_->toolbar, "Icons", kIconNames, toolbarSize);
    if (wanted.empty()) return;

    Pack a(pack->file, kLoadBudget);
    if (!a) return;
    int seen = 0;
    archive_entry* entry = nullptr;
    while (!wanted.empty() && (entry = nextEntry(a.get(), seen))) {
        const auto it = wanted.find(entryName(entry));
        if (it == wanted.end()) continue;
        // Only the first entry of a name counts, and only when it is listed with data.
        const std::vector<Target> targets = std::move(it->second);
        wanted.erase(it);
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) == 0) continue;
        const auto bytes = readEntry(a.get(), entry, kMaxEntryBytes, false);
        if (!bytes || bytes->isEmpty()) continue;
        const QImage image = decodePicture(*bytes);
        if (image.isNull()) continue;
        const QIcon icon(QPixmap::fromImage(image));
        for (const auto& target : targets)
            (*target.table)[std::string(target.name)] = icon;
    }
}

QIcon ThemeImages::button(std::string_view name) const { return lookup(store_->buttons, name); }
QIcon ThemeImages::menuIcon(std::string_view name) const { return lookup(store_->menu, name); }
QIcon ThemeImages::toolbarIcon(std::string_view name) const { return lookup(store_->toolbar, name); }
QPixmap ThemeImages::banner() const { return store_->banner; }

} // namespace quorlin::gui
