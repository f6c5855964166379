// The input list: the image files the next conversion run converts, each with its subfolder below
// the input folder, filled one file at a time, from a folder tree or from a list file. The caller
// owns the list and passes the run state and progress state in; the list keeps its entries in the
// order they were added. Nothing here fails loudly: a path that cannot be admitted, a folder that
// cannot be read or a list file that cannot be opened adds nothing, and the counts say how much
// was added.
#pragma once

#include "persist/paths.h"
#include "progress/progress.h"
#include "settings/run_state.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorlin {

struct InputEntry {
    std::string path;
    std::string relativeSubfolder; // ends in "/", or empty
};

class InputList {
public:
    // Called after each admission outside a console run, so the window can mirror the list and
    // pick an output folder. During an import it runs on the worker thread.
    using AdmitHook = std::function<void(const std::string& path, RunState& run)>;
    void setAdmitHook(AdmitHook hook) { admitHook_ = std::move(hook); }

    // Admits a non-empty regular file (symbolic links followed) with an accepted extension that
    // is not listed yet under exactly this path. True when it was added.
    bool addInputFile(const std::string& path, RunState& run);

    // Admits every file of the folder and of its subfolders, entries taken in byte order of their
    // names; symbolic links to folders are not descended into. Returns the number admitted.
    // With a progress state it waits before each entry while the state is held, stops once it is
    // no longer running (however deep it is), and counts there the entries left out because
    // their paths are too long for the system.
    std::int32_t addFolderTree(const std::string& folder, RunState& run, ProgressState* progress = nullptr);

    // Workers: the folder import reads run.inputFolder, the list import the list file named by
    // run.inputPath. Both wait between entries (lines, and the entries of the folders met) while
    // the progress state is held, stop there once it is no longer running, and add the number
    // admitted to the result count. The progress index counts top-level entries (lines that
    // name something). Paths too long for the system, in a folder or on a list line, are counted
    // as skipped; a list line is read up to a bounded length, so a line without end costs no
    // more memory than a short one. A list with a UTF-16 byte-order mark is read as UTF-16.
    void importFolder(RunState& run, ProgressState& progress);
    void importList(RunState& run, ProgressState& progress);

    // Entries in the order of adding; the view lasts until the list next changes.
    std::span<const InputEntry> entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view path) const { return index_.contains(path); }

    // Exact-path removal; removing several at once costs one pass over the list.
    bool remove(std::string_view path);
    std::size_t remove(std::span<const std::string> paths);
    void clear();

private:
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    void closeGaps(const std::vector<bool>& gone);

    std::vector<InputEntry> entries_;
    std::unordered_map<std::string, std::size_t, PathHash, std::equal_to<>> index_; // path -> position
    AdmitHook admitHook_;
};

// Whether the path's extension is one the input list accepts.
bool hasInputName(std::string_view path);

// The folder part of path below base: "2019/May/" for base "/in/" and "/in/2019/May/a.tga".
// Empty for a file directly in base, a file outside base, or an empty path or base.
std::string relativeSubfolder(std::string_view path, std::string_view base);

} // namespace quorlin
