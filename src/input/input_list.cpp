#include "input/input_list.h"

#include "persist/files.h"

#include "settings/formats.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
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

// How the lines of a list file are encoded, told by its byte-order mark; without one they are
// UTF-8. UTF-16 lines are turned into UTF-8 as they are read.
enum class Encoding { Utf8, Utf16Le, Utf16Be };

struct ByteOrderMark {
    std::string_view bytes;
    Encoding encoding;
};
constexpr std::array<ByteOrderMark, 3> kByteOrderMarks = {{
    {"\xEF\xBB\xBF", Encoding::Utf8},
    {"\xFF\xFE", Encoding::Utf16Le},
    {"\xFE\xFF", Encoding::Utf16Be},
}};

// No path is this long or longer: the system refuses it whole.
constexpr std::size_t kPathLimit = PATH_MAX;
// The most a list line keeps, blanks around the path included; the rest of a longer line is
// read past without being kept, so any list is read in bounded memory.
constexpr std::size_t kLineLimit = 2 * kPathLimit;

// Reads the lines of a list file, ended by LF or CR LF (or the end of the file), in blocks.
class LineReader {
public:
    enum class Line { Read, TooLong, End };

    // Reads the byte-order mark, if there is one, and skips it.
    explicit LineReader(int fd) : fd_(fd) {
        while (raw_.size() < 3 && readBlock()) {
        }
        for (const ByteOrderMark& mark : kByteOrderMarks) {
            if (std::string_view(raw_).starts_with(mark.bytes)) {
                raw_.erase(0, mark.bytes.size());
                encoding_ = mark.encoding;
                break;
            }
        }
        decode(false);
    }

    // The next line into line; TooLong (line left empty) for a line longer than kLineLimit.
    Line next(std::string& line) {
        line.clear();
        bool any = false;
        bool tooLong = false;
        bool ended = false;
        while (!ended) {
            if (pos_ == text_.size() && !fill()) break;
            any = true;
            const char* begin = text_.data() + pos_;
            const char* stop = text_.data() + text_.size();
            const char* lf = std::find(begin, stop, '\n');
            const auto n = static_cast<std::size_t>(lf - begin);
            if (!tooLong && line.size() + n <= kLineLimit + 1) { // + 1: the CR of a CR LF
                line.append(begin, n);
            } else if (!tooLong) {
                tooLong = true;
                line.clear();
            }
            pos_ += n;
            if (lf != stop) {
                ++pos_;
                ended = true;
            }
        }
        if (!any) return Line::End;
        if (ended && !line.empty() && line.back() == '\r') line.pop_back();
        if (tooLong || line.size() > kLineLimit) {
            line.clear();
            return Line::TooLong;
        }
        return Line::Read;
    }

private:
    // Appends one block of the file to raw_; false at the end or on an error.
    bool readBlock() {
        std::array<char, 65536> block{};
        for (;;) {
            const ssize_t n = ::read(fd_, block.data(), block.size());
            if (n > 0) {
                raw_.append(block.data(), static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
    }

    // Replaces the text read with the next decoded part of the file; false at its end.
    bool fill() {
        text_.clear();
        pos_ = 0;
        while (text_.empty()) {
            const bool more = readBlock();
            decode(!more);
            if (!more) return !text_.empty();
        }
        return true;
    }

    // Moves what raw_ holds into text_; at the end a code unit cut in half is dropped and a
    // lone surrogate becomes U+FFFD, as every unpaired surrogate does.
    void decode(bool atEnd) {
        if (encoding_ == Encoding::Utf8) {
            text_ += raw_;
            raw_.clear();
            return;
        }
        const std::size_t taken = appendUtf16AsUtf8(text_, raw_, encoding_ == Encoding::Utf16Be, atEnd);
        raw_.erase(0, taken);
    }

    int fd_;
    Encoding encoding_ = Encoding::Utf8;
    std::string raw_;  // read, not yet decoded: at most one block and a part of a code unit
    std::string text_; // decoded, lines taken from pos_ on
    std::size_t pos_ = 0;
};

// Whether a path of this many bytes is too long for the system to take.
bool tooLong(std::size_t bytes) { return bytes >= kPathLimit; }

// A folder is descended into, anything else is offered as an input file. An entry whose path
// the system would refuse as too long is counted as left out (a file only when its extension
// would have made it an input), not dropped in silence.
std::int32_t addFolderEntry(InputList& list, const std::string& base, const FolderEntry& entry, RunState& run,
                            ProgressState* progress) {
    std::string path = base + entry.name;
    if (entry.isFolder) path += '/';
    if (tooLong(path.size())) {
        if (progress != nullptr && (entry.isFolder || hasInputName(path))) progress->addSkipped(1);
        return 0;
    }
    if (entry.isFolder) return list.addFolderTree(path, run, progress);
    return list.addInputFile(path, run) ? 1 : 0;
}

} // namespace

bool hasInputName(std::string_view path) {
    const auto extension = pathExtension(path);
    return extension && isAcceptedExtension(*extension);
}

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
    if (!hasInputName(path)) return false;
    if (index_.contains(path)) return false;
    if (!hasSize(path)) return false;

    index_.emplace(path, entries_.size());
    entries_.push_back({path, relativeSubfolder(path, run.inputFolder)});
    if (!run.consoleRun && admitHook_) admitHook_(path, run);
    return true;
}

std::int32_t InputList::addFolderTree(const std::string& folder, RunState& run, ProgressState* progress) {
    const std::string base = withTrailingSeparator(folder);
    std::int32_t count = 0;
    for (const FolderEntry& entry : listFolder(base)) {
        if (progress != nullptr && !progress->proceed()) break;
        count += addFolderEntry(*this, base, entry, run, progress);
    }
    return count;
}

void InputList::importFolder(RunState& run, ProgressState& progress) {
    const std::string base = withTrailingSeparator(run.inputFolder);
    std::int32_t sum = 0;
    if (!base.empty()) {
        for (const FolderEntry& entry : listFolder(base)) {
            if (!progress.proceed()) break;
            progress.advance();
            sum += addFolderEntry(*this, base, entry, run, &progress);
        }
    }
    progress.addResults(sum);
}

void InputList::importList(RunState& run, ProgressState& progress) {
    std::int32_t sum = 0;
    if (const FileDescriptor fd = openRegularFile(run.inputPath)) {
        LineReader reader(fd.get());
        std::string line;
        for (LineReader::Line got = LineReader::Line::Read; progress.proceed();) {
            got = reader.next(line);
            if (got == LineReader::Line::End) break;
            const std::string path(trimBlanks(line));
            if (got == LineReader::Line::TooLong || tooLong(path.size())) {
                progress.addSkipped(1);
                continue;
            }
            const auto st = statPath(path);
            if (!st) continue;
            progress.advance();
            if (S_ISDIR(st->st_mode))
                sum += addFolderTree(path, run, &progress);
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
