#include "run/worker.h"

#include "engine/naming.h"
#include "engine/targa.h"
#include "persist/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace quorlin {

std::time_t fromLocalDate(std::int32_t date) {
    const std::time_t asUtc = date;
    std::tm fields{};
    gmtime_r(&asUtc, &fields);
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

void makeOutputSubfolders(const std::string& folder, std::string_view relativeSubfolder) {
    std::string path = folder;
    struct stat st {};
    if (::stat((path + std::string(relativeSubfolder)).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    while (!relativeSubfolder.empty()) {
        const std::size_t slash = relativeSubfolder.find('/');
        path.append(relativeSubfolder.substr(0, slash));
        path += '/';
        relativeSubfolder =
            slash == std::string_view::npos ? std::string_view{} : relativeSubfolder.substr(slash + 1);
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) ::mkdir(path.c_str(), 0777);
    }
}

bool applyFileTimestamp(const Settings& s, const std::string& inputPath, const std::string& outputPath) {
    timespec times[2]{};
    switch (s.fileTimestamp) {
    case 1: {
        struct stat st {};
        if (::stat(inputPath.c_str(), &st) != 0) return false;
        times[1].tv_sec = st.st_mtim.tv_sec; // whole seconds
        break;
    }
    case 2: times[1].tv_sec = fromLocalDate(s.customTimestamp); break;
    default: return true;
    }
    times[0].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, outputPath.c_str(), times, 0) == 0;
}

namespace {

bool containsNoCase(std::string_view text, std::string_view needle) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (needle.size() > text.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

std::string_view maskOf(const Settings& s) {
    return s.filenameMask.empty() ? std::string_view("%filename%.%ext%") : std::string_view(s.filenameMask);
}

// Whether a file's result depends on how many files before it were converted.
bool usesCounter(const Settings& s) {
    return containsNoCase(maskOf(s), "%n%") || (s.doWatermark == 1 && containsNoCase(s.wmText, "%n%"));
}

// Whether an output name can only be known after loading and transforming the image.
bool nameNeedsImage(const Settings& s) {
    for (std::string_view p : {"%width%", "%height%", "%bpp%"})
        if (containsNoCase(maskOf(s), p)) return true;
    return false;
}

std::string_view reasonOf(FileResult r) {
    switch (r) {
    case FileResult::Converted: return "";
    case FileResult::NotLoaded: return "cannot be loaded";
    case FileResult::RefusedAsInput: return "refused as the input itself";
    case FileResult::SaveFailed: return "save failed";
    }
    return "";
}

// Bytes a file needs while it is converted: the file itself, the decoded image and one
// converted copy, judged from the Targa header; unknown sizes count as small.
std::uint64_t bytesInFlight(const std::string& path) {
    // A listed file may have been replaced by a FIFO or a device since: only a regular file is
    // opened, without blocking, as the load itself does.
    struct stat st {};
    const FileDescriptor fd = openRegularFile(path, &st);
    if (!fd) return 0;
    const auto fileBytes = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    std::uint64_t pixels = 0;
    unsigned char h[18] = {};
    if (::pread(fd.get(), h, sizeof h, 0) == static_cast<ssize_t>(sizeof h))
        pixels = std::uint64_t{static_cast<unsigned>(h[12] | (h[13] << 8))} * (h[14] | (h[15] << 8));
    return fileBytes + pixels * 4 * 2;
}

std::uint64_t defaultBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t memory =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
    return std::max<std::uint64_t>(std::uint64_t{512} << 20, memory / 4);
}

// Admits files while their sizes fit the budget; one file is always admitted, however large.
// Held through a MemoryBudget::Share, so that a file that fails in any way gives its bytes back.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}
    void acquire(std::uint64_t bytes) {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return holders_ == 0 || inUse_ + bytes <= limit_; });
        inUse_ += bytes;
        ++holders_;
    }
    void release(std::uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            inUse_ -= bytes;
            --holders_;
        }
        freed_.notify_all();
    }

    class Share {
    public:
        Share(MemoryBudget& budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {
            budget_.acquire(bytes_);
        }
        ~Share() { budget_.release(bytes_); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        MemoryBudget& budget_;
        std::uint64_t bytes_;
    };

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t limit_;
    std::uint64_t inUse_ = 0;
    int holders_ = 0;
};

class Batch {
public:
    Batch(const ConversionJob& job, ProgressState& progress)
        : job_(job), s_(job.settings), progress_(progress), entries_(job.inputs.entries()),
          numbersMatter_(usesCounter(job.settings)),
          budget_(job.memoryBudget != 0 ? job.memoryBudget : defaultBudget()) {}

    void run() {
        if (job_.run.shardCount > 1) {
            shard_ = planShard(job_);
            count_ = shard_.size();
        } else {
            count_ = entries_.size();
        }
        if (job_.report != nullptr) job_.report->assign(count_, FileReport{});
        const int extra = std::min<int>(workerCount(job_.jobs), static_cast<int>(count_)) - 1;
        std::vector<std::jthread> helpers;
        for (int k = 0; k < extra; ++k)
            helpers.emplace_back([this] { workAtEdge(); });
        workAtEdge();
        helpers.clear();
        progress_.setResults(converted_);
    }

private:
    struct Item {
        std::size_t index = 0;
        RunState state;
        PreparedFile prepared{FileResult::NotLoaded, {}};
        long milliseconds = 0;
    };

    // A file that throws (memory ran out) ends the batch as failed: no file is started after it,
    // and the other workers finish the files in hand.
    void workAtEdge() {
        if (!runAtThreadEdge([this] { work(); })) progress_.fail();
    }

    void work() {
        for (;;) {
            // Waits here, between files, while the window asks whether to stop.
            if (!progress_.proceed()) return;
            Item item;
            {
                std::lock_guard lock(mutex_);
                if (!progress_.running() || nextStart_ >= count_) return;
                item.index = nextStart_++;
                item.state = job_.run;
                // Counted as if every file before it in flight is converted; checked at commit.
                // A shard takes the number the whole batch gives the file.
                item.state.fileCounter =
                    shard_.empty()
                        ? job_.run.fileCounter + static_cast<std::int32_t>(item.index - nextCommit_)
                        : shard_[item.index].counter;
                if (item.index != nextCommit_) item.state.randomNumber = drawRandomNumber();
            }
            const InputEntry& entry = entries_[shard_.empty() ? item.index : shard_[item.index].position];
            item.state.inputPath = entry.path;
            item.state.relativeSubfolder = entry.relativeSubfolder;
            progress_.setItem(static_cast<std::int32_t>(item.index + 1), entry.path);
            if (s_.keepSubfolders != 0)
                makeOutputSubfolders(item.state.outputFolder, item.state.relativeSubfolder);

            {
                const MemoryBudget::Share share(budget_, bytesInFlight(entry.path));
                const auto start = std::chrono::steady_clock::now();
                item.prepared = prepareFile(s_, item.state, Stage::Encode);
                item.milliseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - start)
                                                          .count());
            }

            {
                std::lock_guard lock(mutex_);
                ready_.emplace(item.index, std::move(item));
            }
            // No waiting for the files before it: whoever finishes the next file in list order
            // commits every finished file that follows it.
            drain();
        }
    }

    void drain() {
        std::unique_lock lock(mutex_);
        if (draining_) return; // the draining thread will reach this file too
        draining_ = true;
        for (auto it = ready_.find(nextCommit_); it != ready_.end(); it = ready_.find(nextCommit_)) {
            Item item = std::move(it->second);
            ready_.erase(it);
            lock.unlock();
            commit(item);
            lock.lock();
            ++nextCommit_;
        }
        draining_ = false;
    }

    // What became of one file once it was written, skipped or refused.
    struct Outcome {
        std::string target;
        bool ok = false;
        bool skipped = false;
        bool replaced = false; // converted; a later file of the batch writes the name
        std::string reason;
        FileProblem problem;
    };

    // Runs for one file at a time, in list order.
    void commit(Item& item) {
        renumber(item);
        const Outcome outcome = write(item);
        if (job_.debug) {
            job_.debug("Processing: " + item.state.inputPath);
            job_.debug("Saving As: " + outcome.target);
            job_.debug(outcome.skipped ? "Skipped, exists" : outcome.ok ? "OK" : "Not OK");
        }
        record(item.state, outcome);
        if (outcome.ok && !outcome.skipped && !outcome.replaced)
            applyFileTimestamp(s_, item.state.inputPath, outcome.target);
        progress_.finishItem();
        if (job_.report != nullptr) report(item, outcome);
    }

    // A file before it failed: its number moved down by one, so it is made again.
    void renumber(Item& item) {
        const RunState& run = job_.run;
        RunState& file = item.state;
        if (!numbersMatter_ || !shard_.empty() || item.prepared.result == FileResult::NotLoaded ||
            file.fileCounter == run.fileCounter)
            return;
        file.fileCounter = run.fileCounter;
        file.randomNumber = run.randomNumber;
        item.prepared = prepareFile(s_, file, Stage::Encode);
    }

    // Commits the encoded file under its name, or under the next free numbered name, or drops it
    // when the name is taken and the run skips such files.
    Outcome write(Item& item) {
        PreparedFile& prepared = item.prepared;
        const bool named = prepared.result != FileResult::NotLoaded;
        Outcome o{named ? item.state.outputPath : job_.run.outputPath,
                  prepared.result == FileResult::Converted,
                  false,
                  false,
                  std::string(reasonOf(prepared.result)),
                  prepared.problem};
        if (!o.ok) return o;
        const ShardWrite planned = shard_.empty() ? ShardWrite::Write : shard_[item.index].write;
        // The whole batch's name, renamed where the batch renames it.
        if (!shard_.empty() && !shard_[item.index].output.empty()) o.target = shard_[item.index].output;
        if (planned == ShardWrite::Replaced) {
            // The batch writes this name again later; the file converted all the same.
            prepared.output.discard();
            o.replaced = true;
            return o;
        }
        if (job_.onExist == OnExist::Skip &&
            (planned == ShardWrite::Skip || ::access(o.target.c_str(), F_OK) == 0)) {
            prepared.output.discard();
            o.skipped = true;
            o.reason = "skipped, exists";
            return o;
        }
        if (shard_.empty() && (job_.onExist == OnExist::Rename || job_.onExist == OnExist::RenameFree)) {
            int& seen = produced_[o.target];
            const std::string base = o.target;
            if (++seen > 1) o.target = numberedName(base, seen);
            if (job_.onExist == OnExist::RenameFree)
                while (::access(o.target.c_str(), F_OK) == 0)
                    o.target = numberedName(base, ++seen);
        }
        o.ok = prepared.output.commit(o.target);
        if (!o.ok) {
            o.reason = reasonOf(FileResult::SaveFailed);
            o.problem = {Problem::NotWritten, {}, prepared.output.error()};
        }
        return o;
    }

    // The run state shows the file last handled; a converted file moves the counter on.
    void record(const RunState& file, const Outcome& o) {
        std::lock_guard lock(mutex_);
        RunState& run = job_.run;
        run.inputPath = file.inputPath;
        run.relativeSubfolder = file.relativeSubfolder;
        run.outputPath = o.target;
        run.sourceBpp = file.sourceBpp;
        run.bpp = file.bpp;
        run.outputWidth = file.outputWidth;
        run.outputHeight = file.outputHeight;
        if (o.ok) {
            run.randomNumber = drawRandomNumber();
            ++run.fileCounter;
            ++converted_;
        }
    }

    void report(const Item& item, const Outcome& o) const {
        const RunState& file = item.state;
        const bool named = item.prepared.result != FileResult::NotLoaded;
        FileReport& row = (*job_.report)[item.index];
        row.input = file.inputPath;
        row.output = named ? o.target : std::string();
        row.converted = o.ok;
        row.skipped = o.skipped;
        row.reason = o.reason;
        row.problem = o.problem;
        row.milliseconds = item.milliseconds;
        row.width = named ? file.outputWidth : 0;
        row.height = named ? file.outputHeight : 0;
    }

    const ConversionJob& job_;
    const Settings& s_;
    ProgressState& progress_;
    std::span<const InputEntry> entries_;
    const bool numbersMatter_;
    MemoryBudget budget_;
    std::vector<ShardSlot> shard_; // a shard's own files; empty for a whole batch
    std::size_t count_ = 0;        // files this run converts

    std::mutex mutex_;
    std::map<std::size_t, Item> ready_; // finished, waiting for the files before them
    bool draining_ = false;
    std::size_t nextStart_ = 0;
    std::size_t nextCommit_ = 0;
    std::int32_t converted_ = 0;
    std::unordered_map<std::string, int> produced_;
};

} // namespace

int workerCount(int requested) {
    if (requested > 0) return std::min(requested, 256);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

std::string numberedName(const std::string& path, int n) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::string suffix = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

std::vector<PlannedOutput> planOutputs(const ConversionJob& job) {
    const Settings& s = job.settings;
    const bool needsImage = nameNeedsImage(s);
    std::vector<PlannedOutput> plan;
    std::unordered_map<std::string, int> produced;
    const auto entries = job.inputs.entries();
    plan.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        RunState file = job.run;
        file.inputPath = entries[i].path;
        file.relativeSubfolder = entries[i].relativeSubfolder;
        file.fileCounter = job.run.fileCounter + static_cast<std::int32_t>(i);
        if (i > 0) file.randomNumber = drawRandomNumber();
        std::string output;
        if (needsImage) {
            if (prepareFile(s, file, Stage::NameOnly).result != FileResult::NotLoaded)
                output = file.outputPath;
        } else {
            output = outputPath(s, NamingContext{file, localTimeNow()});
        }
        if (!output.empty() && job.onExist == OnExist::Rename) {
            const int seen = ++produced[output];
            if (seen > 1) output = numberedName(output, seen);
        }
        plan.push_back({file.inputPath, output});
    }
    return plan;
}

namespace {

// Runs body(i) for every i below count on up to jobs threads. Anything thrown on a thread ends
// the loop and is thrown again here as running out of memory, the one thing the bodies throw.
template <class Body> void forEachIndex(std::size_t count, int jobs, Body body) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto loop = [&] {
        if (!runAtThreadEdge([&] {
                for (std::size_t i = next++; i < count && !failed; i = next++)
                    body(i);
            }))
            failed = true;
    };
    {
        std::vector<std::jthread> threads;
        const int extra =
            std::min<int>(workerCount(jobs), static_cast<int>(std::min<std::size_t>(count, 256))) - 1;
        for (int k = 0; k < extra; ++k)
            threads.emplace_back(loop);
        loop();
    }
    if (failed) throw std::bad_alloc();
}

} // namespace

std::vector<ShardSlot> planShard(const ConversionJob& job) {
    const Settings& s = job.settings;
    const auto entries = job.inputs.entries();
    const std::size_t count = entries.size();
    const bool needsImage = nameNeedsImage(s);
    // Whether each file loads: assumed until it matters, then read and checked as the load does.
    std::vector<char> loads(count, 1);
    std::vector<char> known(count, 0);
    auto check = [&](const std::vector<std::size_t>& which) {
        forEachIndex(which.size(), job.jobs, [&](std::size_t k) {
            const std::size_t i = which[k];
            loads[i] = checkInput(entries[i].path).kind == Problem::None;
            known[i] = 1;
        });
    };
    // A counter moves on only for files that convert, so every earlier file counts.
    if (usesCounter(s)) {
        std::vector<std::size_t> all(count);
        for (std::size_t i = 0; i < count; ++i)
            all[i] = i;
        check(all);
    }
    std::vector<ShardSlot> slots(count);
    std::int32_t counter = job.run.fileCounter;
    for (std::size_t i = 0; i < count; ++i) {
        slots[i].position = i;
        slots[i].counter = counter;
        if (loads[i]) ++counter;
    }
    const std::tm now = localTimeNow();
    forEachIndex(count, job.jobs, [&](std::size_t i) {
        RunState file = job.run;
        file.inputPath = entries[i].path;
        file.relativeSubfolder = entries[i].relativeSubfolder;
        file.fileCounter = slots[i].counter;
        if (!needsImage) {
            slots[i].output = outputPath(s, NamingContext{file, now});
        } else if (prepareFile(s, file, Stage::NameOnly).result != FileResult::NotLoaded) {
            slots[i].output = file.outputPath;
        } else {
            loads[i] = 0;
            known[i] = 1;
        }
    });

    // Names that several files share: which of them load decides who writes, skips or is renamed.
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < count; ++i)
        if (!slots[i].output.empty()) byName[slots[i].output].push_back(i);
    std::vector<std::size_t> unknown;
    for (const auto& [name, group] : byName)
        if (group.size() > 1)
            for (std::size_t i : group)
                if (!known[i]) unknown.push_back(i);
    check(unknown);
    for (const auto& [name, group] : byName) {
        if (group.size() < 2) continue;
        std::vector<std::size_t> loading;
        for (std::size_t i : group)
            if (loads[i]) loading.push_back(i);
        for (std::size_t k = 1; k < loading.size(); ++k) {
            ShardSlot& later = slots[loading[k]];
            switch (job.onExist) {
            case OnExist::Overwrite: slots[loading[k - 1]].write = ShardWrite::Replaced; break;
            case OnExist::Skip: later.write = ShardWrite::Skip; break;
            case OnExist::Rename:
            case OnExist::RenameFree: later.output = numberedName(name, static_cast<int>(k + 1)); break;
            case OnExist::Fail: break; // refused before the batch starts
            }
        }
    }

    std::vector<ShardSlot> mine;
    const auto step = static_cast<std::size_t>(std::max(job.run.shardCount, 1));
    for (auto i = static_cast<std::size_t>(std::max(job.run.shardIndex, 0)); i < count; i += step)
        mine.push_back(std::move(slots[i]));
    return mine;
}

std::vector<std::vector<std::size_t>> sharedOutputs(const std::vector<PlannedOutput>& plan) {
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].output.empty()) continue;
        auto& group = byName[plan[i].output];
        if (group.empty()) order.push_back(plan[i].output);
        group.push_back(i);
    }
    std::vector<std::vector<std::size_t>> shared;
    for (const std::string& name : order)
        if (byName[name].size() > 1) shared.push_back(byName[name]);
    return shared;
}

void conversionWorker(const ConversionJob& job, ProgressState& progress) { Batch(job, progress).run(); }

} // namespace quorlin
