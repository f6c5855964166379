#include "input/input_list.h"

#include "persist/files.h"

#include "settings/formats.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A path with a NUL byte cannot name a file; passing it on would silently cut it at the NUL
// (a UTF-16 list line "/\0h\0o\0m\0e..." would become "/").
std::optional<struct stat> statPath(const std::string& path) {
    struct stat st {};
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

// Joining names to a folder needs the file system's own separator; a backslash is a plain
// character of a name here.
std::string withTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct FolderEntry {
    std::string name;
    bool isFolder;
};

// One pass over the folder, then one sort by name, so numbering by order of adding is the same
// on every run and file system. A symbolic link counts as a file: links to folders are not
// descended into, which keeps link loops from recursing forever. An unreadable folder is empty.
std::vector<FolderEntry> listFolder(const std::string& folder) {
    std::vector<FolderEntry> list;
    if (folder.find('\0') != std::string::npos) return list;
    const DirHandle dir(::opendir(folder.c_str()));
    if (!dir) return list;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            const std::string full = folder + std::string(name);
            isFolder = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        list.push_back({std::string(name), isFolder});
    }
    std::ranges::sort(list, {}, &FolderEntry::name);
    return list;
}

// Byte-order marks skipped at the start of a list file; the lines are UTF-8 whatever the mark.
constexpr std::array<std::string_view, 3> kByteOrderMarks = {
    "\xEF\xBB\xBF", // UTF-8
    "\xFF\xFE",     // UTF-16 little endian
    "\xFE\xFF",     // UTF-16 big endian
};

// Reads lines ended by LF or CR LF (or the end of the file) of any length, in blocks.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    void skipByteOrderMark() {
        while (end_ - pos_ < 3 && fill()) {
        }
        const std::string_view head(buffer_.data() + pos_, end_ - pos_);
        for (std::string_view mark : kByteOrderMarks) {
            if (head.starts_with(mark)) {
                pos_ += mark.size();
                return;
            }
        }
    }

    // False at the end of the file.
    bool next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == end_ && !fill()) break;
            any = true;
            const char* begin = buffer_.data() + pos_;
            const char* stop = buffer_.data() + end_;
            const char* lf = std::find(begin, stop, '\n');
            line.append(begin, lf);
            pos_ = static_cast<std::size_t>(lf - buffer_.data());
            if (lf != stop) {
                ++pos_;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
        return any;
    }

private:
    // Appends the next block after what is still unread; false at the end or on an error.
    bool fill() {
        if (pos_ == end_) pos_ = end_ = 0;
        if (end_ == buffer_.size()) {
            std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
            end_ -= pos_;
            pos_ = 0;
        }
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
            if (n > 0) {
                end_ += static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
    }

    int fd_;
    std::array<char, 65536> buffer_{};
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// A folder is descended into, anything else is offered as an input file.
std::int32_t addFolderEntry(InputList& list, const std::string& base, const FolderEntry& entry,
                            RunState& run) {
    if (entry.isFolder) return list.addFolderTree(base + entry.name + '/', run);
    return list.addInputFile(base + entry.name, run) ? 1 : 0;
}

} // namespace

// Only a folder part that begins with the base is below it. Removing the base wherever it occurs
// would turn "/data/in/" into "/data" for the base "/in/", and with the base "/" would strip every
// separator, sending outputs to made-up folders.
std::string relativeSubfolder(std::string_view path, std::string_view base) {
    if (path.empty() || base.empty()) return {};
    const auto sep = std::ranges::find_if(path.rbegin(), path.rend(), isSeparator);
    const std::string_view folder = path.substr(0, static_cast<std::size_t>(path.rend() - sep));
    if (!folder.starts_with(base)) return {};
    return std::string(folder.substr(base.size()));
}

bool InputList::addInputFile(const std::string& path, RunState& run) {
    // The cheap checks go first so that a large folder of other files costs no stat calls.
    const auto extension = pathExtension(path);
    if (!extension || !isAcceptedExtension(*extension)) return false;
    if (index_.contains(path)) return false;
    if (!hasSize(path)) return false;

    index_.emplace(path, entries_.size());
    entries_.push_back({path, relativeSubfolder(path, run.inputFolder)});
    if (!run.consoleRun && admitHook_) admitHook_(path, run);
    return true;
}

std::int32_t InputList::addFolderTree(const std::string& folder, RunState& run) {
    const std::string base = withTrailingSeparator(folder);
    std::int32_t count = 0;
    for (const FolderEntry& entry : listFolder(base))
        count += addFolderEntry(*this, base, entry, run);
    return count;
}

void InputList::importFolder(RunState& run, ProgressState& progress) {
    const std::string base = withTrailingSeparator(run.inputFolder);
    std::int32_t sum = 0;
    if (!base.empty()) {
        for (const FolderEntry& entry : listFolder(base)) {
            if (!progress.proceed()) break;
            progress.advance();
            sum += addFolderEntry(*this, base, entry, run);
        }
    }
    progress.addResults(sum);
}

void InputList::importList(RunState& run, ProgressState& progress) {
    std::int32_t sum = 0;
    if (const FileDescriptor fd = openRegularFile(run.inputPath)) {
        LineReader reader(fd.get());
        reader.skipByteOrderMark();
        std::string line;
        while (progress.proceed() && reader.next(line)) {
            const std::string path(trimBlanks(line));
            const auto st = statPath(path);
            if (!st) continue;
            progress.advance();
            if (S_ISDIR(st->st_mode))
                sum += addFolderTree(path, run);
            else
                sum += addInputFile(path, run) ? 1 : 0;
        }
    }
    progress.addResults(sum);
}

bool InputList::remove(std::string_view path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return false;
    std::vector<bool> gone(entries_.size(), false);
    gone[it->second] = true;
    index_.erase(it);
    closeGaps(gone);
    return true;
}

std::size_t InputList::remove(std::span<const std::string> paths) {
    std::vector<bool> gone(entries_.size(), false);
    std::size_t removed = 0;
    for (const std::string& path : paths) {
        if (const auto it = index_.find(path); it != index_.end()) {
            gone[it->second] = true;
            index_.erase(it);
            ++removed;
        }
    }
    if (removed > 0) closeGaps(gone);
    return removed;
}

// One pass over the list however many entries went, keeping the order of adding.
void InputList::closeGaps(const std::vector<bool>& gone) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (gone[i]) continue;
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            index_.find(entries_[kept].path)->second = kept;
        }
        ++kept;
    }
    entries_.resize(kept);
}

void InputList::clear() {
    entries_.clear();
    index_.clear();
}

} // namespace quorlin
