// The conversion worker shared by both faces: converts the input list on a pool of threads and
// commits the results strictly in list order, so that names, counters, debug lines and the
// summary are the same whatever the number of threads. Debug lines go to a callback; the
// engine itself never prints.
#pragma once

#include "engine/pipeline.h"
#include "input/input_list.h"
#include "progress/progress.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

using LineSink = std::function<void(std::string_view)>;

// What happens when an output name is taken.
enum class OnExist {
    Overwrite, // the later file replaces the earlier one
    Skip,      // an existing output is left alone; the input counts as converted
    Rename,    // later files of the batch with the same name get " (2)", " (3)"
    Fail,      // a batch in which two inputs share a name is refused before anything is written
    // As Rename, and a name that is already on disk gets the next free number too, so no
    // existing file is replaced.
    RenameFree,
};

// One row of the per-file report.
struct FileReport {
    std::string input;
    std::string output;
    bool converted = false;
    bool skipped = false; // its output existed and was left alone (converted is set too)
    std::string reason;   // why a file failed, or "skipped, exists"
    FileProblem problem;  // why a file failed, as found where it was refused
    long milliseconds = 0;
    int width = 0;
    int height = 0;
};

struct ConversionJob {
    const Settings& settings;
    RunState& run;
    const InputList& inputs;
    LineSink debug{}; // empty: no debug lines
    int jobs = 1;     // worker threads
    OnExist onExist = OnExist::Overwrite;
    std::vector<FileReport>* report = nullptr; // filled in list order when given
    std::uint64_t memoryBudget = 0;            // bytes of images in flight at once; 0: a share of memory
};

// Converts every entry; leaves the number converted in the progress state. A stop request lets
// the files in hand finish and starts no new one.
void conversionWorker(const ConversionJob& job, ProgressState& progress);

// The output names of the batch, assuming every file converts (names that hold %width%,
// %height% or %bpp% load and transform each image to learn its size).
struct PlannedOutput {
    std::string input;
    std::string output; // empty when the file cannot be loaded
};
std::vector<PlannedOutput> planOutputs(const ConversionJob& job);

// What one run of a shared batch (--shard=K/N) does with one of its files: the counter and the
// output name the whole batch run gives it, and whether it writes its output. The whole batch is
// looked at by every shard: names that hold a counter, or that several files share, need to know
// which earlier files load (each is read and checked, not decoded); names that hold the image's
// size load every image.
enum class ShardWrite {
    Write,
    Skip,     // --on-exist=skip: the name existed before the batch or an earlier file takes it
    Replaced, // overwrite: a later file of the batch writes the same name; converted, not written
};
struct ShardSlot {
    std::size_t position = 0; // in the whole input list
    std::int32_t counter = 0; // "%n%"
    std::string output;       // empty when the file does not load
    ShardWrite write = ShardWrite::Write;
};
// The slots of the files run.shardIndex + k * run.shardCount, in list order.
std::vector<ShardSlot> planShard(const ConversionJob& job);

// Groups of two or more entries (indices into the plan) that would write the same file.
std::vector<std::vector<std::size_t>> sharedOutputs(const std::vector<PlannedOutput>& plan);

// "a.jpg" with n = 2 gives "a (2).jpg"; a name without an extension gets the suffix at its end.
std::string numberedName(const std::string& path, int n);

// The number of workers for a request: 0 or less means one per core.
int workerCount(int requested);

// Creates every missing level of folder + relativeSubfolder; failures are left to the save.
void makeOutputSubfolders(const std::string& folder, std::string_view relativeSubfolder);

// The file time "File Timestamp" asks for after a successful save: 1 copies the input's
// modification time, 2 sets "Custom Timestamp" (local wall-clock seconds); 0 leaves it.
bool applyFileTimestamp(const Settings& s, const std::string& inputPath, const std::string& outputPath);

// A date value (local wall-clock seconds counted as if UTC) as a real point in time.
std::time_t fromLocalDate(std::int32_t date);

} // namespace quorlin
