#include "cli/run.h"

#include "cli/options.h"
#include "cli/settings_listing.h"
#include "persist/files.h"
#include "persist/ini.h"
#include "persist/paths.h"
#include "run/run_setup.h"
#include "run/worker.h"
#include "settings/formats.h"
#include "settings/text.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorlin {
namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentDirectory() {
    std::string buf(4096, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.c_str();
}

// The per-file report: one tab-separated row per listed file, written whole or not at all.
bool writeReport(const std::string& path, const std::vector<FileReport>& rows) {
    std::string text;
    for (const FileReport& r : rows) {
        text += r.input + '\t' + r.output + '\t' + (r.converted ? "converted" : "failed") + '\t' + r.reason +
                '\t' + std::to_string(r.milliseconds) + '\t' + std::to_string(r.width) + '\t' +
                std::to_string(r.height) + '\n';
    }
    return writeFileAtomically(path, text);
}

// One status line on standard error, redrawn in place and cleared at the end; standard output
// stays exactly as without it.
class LiveProgress {
public:
    explicit LiveProgress(std::int32_t total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    ~LiveProgress() { write("\r\x1b[K"); }
    LiveProgress(const LiveProgress&) = delete;
    LiveProgress& operator=(const LiveProgress&) = delete;

    void show(const ProgressState::Snapshot& snap) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const std::int32_t done = std::max(0, snap.progressIndex - 1);
        const double rate = seconds > 0 ? done / seconds : 0;
        const long left = rate > 0 ? std::lround((total_ - done) / rate) : -1;
        char line[512];
        std::snprintf(line, sizeof line, "\r\x1b[K%d/%d files, %.1f files/s, %s left, %s", done, total_, rate,
                      left < 0 ? "--:--" : timeText(left).c_str(), fileName(snap.currentItem).c_str());
        write(line);
    }

private:
    static std::string timeText(long seconds) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld:%02ld", seconds / 60, seconds % 60);
        return buf;
    }
    static std::string fileName(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.size() > 60) name = name.substr(0, 57) + "...";
        return name;
    }
    static void write(std::string_view text) {
        [[maybe_unused]] const ssize_t put = ::write(STDERR_FILENO, text.data(), text.size());
    }

    std::int32_t total_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace

FolderCheck normaliseFolder(std::string& folder) {
    if (folder.starts_with("..")) return FolderCheck::Incorrect;
    if (!folder.starts_with("/")) {
        if (folder.starts_with("./")) folder.erase(0, 2);
        std::string base = currentDirectory();
        if (base.empty() || base.back() != '/') base += '/';
        folder = base + folder;
    }
    if (folder.back() != '/') folder += '/';
    return isDirectory(folder) ? FolderCheck::Ok : FolderCheck::Invalid;
}

namespace {

// One console run: its records, its output lines and its steps in the order they run. A step
// that ends the run returns the exit status; one that lets it go on returns nothing.
class ConsoleRun {
public:
    ConsoleRun(bool quiet, ConsoleRunContext& ctx)
        : quiet_(quiet), ctx_(ctx), s_(ctx.settings), run_(ctx.run), debugMode_(run_.runMode == "DEBUG") {}

    int operator()() {
        info(text("General", "Preparing"));
        if (auto status = checkPaths()) return *status;
        // The font and picture belong to this run: dropped when the run ends, however it ends.
        const PreparedRun prepared = prepareRun(s_, run_, run_.drawing);
        if (const RunProblem problem = listAndCheckSettings(s_, run_, debugLines());
            problem != RunProblem::None)
            return error(consoleProblemText(problem, run_));
        const std::int32_t listed = importInputs();
        // An import that broke off (memory ran out) would convert a part of the list as if it
        // were all of it.
        if (progress_.snapshot().failed) return error("Unable to read the inputs");
        info(fillMessage(text("Msg", "Import complete"), std::to_string(listed)));
        if (listed == 0) {
            print(text("Msg", "Conversion is not complete"));
            print(text("Msg", "Empty input files"));
            return kExitIncomplete;
        }
        return convert(listed);
    }

private:
    void print(std::string_view line) { ctx_.console.printLine(line); }
    void info(std::string_view line) {
        if (!quiet_) print(line);
    }
    void debug(std::string_view label, const std::string& value) {
        if (debugMode_) print(std::string(label) + value);
    }
    std::function<void(std::string_view)> debugLines() {
        if (!debugMode_) return {};
        return [this](std::string_view line) { print(line); };
    }
    int error(std::string_view message) {
        print("Error: " + std::string(message));
        return kExitError;
    }
    std::string_view text(std::string_view group, std::string_view key) const {
        return ctx_.texts.lookup(group, key);
    }

    // The input (a file, a list file or a folder), the output folder and the conversion type.
    std::optional<int> checkPaths() {
        debug("Input: ", run_.inputPath);
        input_ = run_.inputPath;
        // A path with an extension is a file, even an empty extension: "..", "in/.." and "shots." too.
        extension_ = pathExtension(input_);
        if (fileMode()) {
            run_.inputFolder.clear();
            if (!hasSize(input_)) return error("Invalid input file");
        } else {
            std::string folder = input_;
            switch (normaliseFolder(folder)) {
            case FolderCheck::Incorrect: return error("Incorrect input folder");
            case FolderCheck::Invalid: return error("Invalid input folder");
            case FolderCheck::Ok: break;
            }
            run_.inputFolder = folder;
        }

        if (run_.outputFolder.empty()) {
            if (fileMode()) {
                const std::size_t slash = input_.find_last_of("/\\");
                run_.outputFolder = slash == std::string::npos ? std::string() : input_.substr(0, slash + 1);
            } else {
                run_.outputFolder = run_.inputFolder;
            }
        }
        debug("Output: ", run_.outputFolder);
        switch (normaliseFolder(run_.outputFolder)) {
        case FolderCheck::Incorrect: return error("Incorrect output folder");
        case FolderCheck::Invalid: return error("Invalid output folder");
        case FolderCheck::Ok: break;
        }

        if (run_.conversionType.empty()) run_.conversionType = std::string(outputFormatList().front());
        debug("Conversion: ", run_.conversionType);
        if (const RunProblem problem = checkConversionType(s_, run_); problem != RunProblem::None)
            return error(consoleProblemText(problem, run_));
        return std::nullopt;
    }

    bool fileMode() const { return extension_.has_value(); }

    // Builds the input list and returns how many files it holds.
    std::int32_t importInputs() {
        info(text("General", "Importing"));
        if (fileMode()) {
            run_.inputPath = input_;
            const std::string ext = toUpper(*extension_);
            if (ext != "TXT" && ext != "LST") return ctx_.inputs.addInputFile(input_, run_) ? 1 : 0;
            runWorkerHere(progress_, [&](ProgressState& p) { ctx_.inputs.importList(run_, p); });
        } else {
            runWorkerHere(progress_, [&](ProgressState& p) { ctx_.inputs.importFolder(run_, p); });
        }
        return progress_.resultCount();
    }

    // Names are planned before the first file when they are shown or checked; a dry run ends there.
    std::optional<int> planNames(const ConversionJob& job) {
        if (!run_.dryRun && !debugMode_ && job.onExist != OnExist::Fail) return std::nullopt;
        const OutputNameScan scan = scanOutputNames(job);
        for (const auto& group : scan.shared)
            debug("Same output name for " + std::to_string(group.size()) + " files: ",
                  scan.plan[group.front()].output);
        if (job.onExist == OnExist::Fail && !scan.shared.empty()) return error("Output name collision");
        if (!run_.dryRun) return std::nullopt;
        if (run_.shardCount > 1) {
            // A shard shows its own files under the names the whole batch gives them.
            const auto entries = job.inputs.entries();
            for (const ShardSlot& slot : planShard(job))
                print(
                    entries[slot.position].path + "\t" + slot.output + "\t" +
                    (!slot.output.empty() && ::access(slot.output.c_str(), F_OK) == 0 ? "overwrite" : "new"));
            return kExitOk;
        }
        for (std::size_t i = 0; i < scan.plan.size(); ++i)
            print(scan.plan[i].input + "\t" + scan.plan[i].output + "\t" +
                  (scan.taken[i] ? "overwrite" : "new"));
        return kExitOk;
    }

    // Converts the listed files, with a live status line on a terminal's standard error.
    void runConversion(const ConversionJob& job, std::int32_t listed) {
        if (quiet_ || !::isatty(STDERR_FILENO)) {
            runWorkerHere(progress_, [&](ProgressState& p) { conversionWorker(job, p); });
            return;
        }
        LiveProgress live(listed);
        std::promise<void> finished;
        const std::future<void> ended = finished.get_future();
        std::jthread worker = startWorkerThread(progress_, [&](ProgressState& p) {
            conversionWorker(job, p);
            finished.set_value();
        });
        // Drawn at least once, then every 100 ms; the run's end wakes the wait at once.
        do
            live.show(progress_.snapshot());
        while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
        worker.join();
    }

    int convert(std::int32_t wholeBatch) {
        // A shard converts every N-th file from its K-th on.
        const std::int32_t listed =
            run_.shardIndex >= wholeBatch
                ? 0
                : (wholeBatch - run_.shardIndex + run_.shardCount - 1) / run_.shardCount;
        LineSink debugSink;
        if (debugMode_) debugSink = [this](std::string_view line) { print(line); };
        std::vector<FileReport> report;
        const ConversionJob job{s_,
                                run_,
                                ctx_.inputs,
                                debugSink,
                                workerCount(run_.jobs),
                                static_cast<OnExist>(run_.onExist),
                                run_.reportPath.empty() ? nullptr : &report};
        if (auto status = planNames(job)) return *status;

        info(text("General", "Converting"));
        runConversion(job, listed);
        const std::int32_t converted = progress_.resultCount();
        if (converted > 0 || listed == 0) {
            info(text("Msg", "Conversion complete"));
            info(fillMessage(text("Msg", "Files converted"), std::to_string(converted),
                             std::to_string(listed)));
        } else {
            print(text("Msg", "Conversion is not complete"));
        }
        if (!run_.reportPath.empty() && !writeReport(run_.reportPath, report))
            return error("Unable to write the report");
        return converted == listed ? kExitOk : kExitIncomplete;
    }

    const bool quiet_;
    ConsoleRunContext& ctx_;
    const Settings& s_;
    RunState& run_;
    const bool debugMode_;
    std::string input_;
    std::optional<std::string_view> extension_;
    ProgressState progress_;
};

} // namespace

int runConsoleConversion(bool quiet, ConsoleRunContext ctx) { return ConsoleRun(quiet, ctx)(); }

} // namespace quorlin
