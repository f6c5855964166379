/*
 * Walks the job's input entries in order. Before each convertOneFile call it puts the current
 * input path and subfolder into RunState, where the conversion reads them. After a success it
 * draws a new random number, advances the file counter and sets the output's file times. The loop
 * stops before the next file once progress is no longer running, and the number converted is
 * stored at the end either way.
 */
#include "engine/worker.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorlin {

// The value is split into calendar fields as if it were UTC, and mktime then reads those fields as
// local time, with tm_isdst at -1 letting it decide on daylight saving. For example, 0 in a UTC+2
// zone gives 1970-01-01 00:00, which comes back as -7200.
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
    // folder is joined with no separator added, so it is expected to end with one.
    if (::stat((path + std::string(relativeSubfolder)).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    while (!relativeSubfolder.empty()) {
        // Each level is built in turn: "a/b" makes folder+"a/" and then folder+"a/b/". mkdir
        // results are not checked.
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
        // Only whole seconds are copied; tv_nsec stays 0.
        times[1].tv_sec = st.st_mtim.tv_sec; // whole seconds
        break;
    }
    case 2: times[1].tv_sec = fromLocalDate(s.customTimestamp); break;
    default: return true;
    }
    // times[0] is the access time and is left alone; times[1] is the modification time.
    times[0].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, outputPath.c_str(), times, 0) == 0;
}

void conversionWorker(const ConversionJob& job, ProgressState& progress) {
    const Settings& s = job.settings;
    RunState& run = job.run;
    std::int32_t converted = 0;
    std::int32_t index = 0;
    for (const InputEntry& entry : job.inputs.entries()) {
        // Checked before each file, so a stop takes effect between files and never in the middle
        // of one.
        if (!progress.running()) break;
        run.inputPath = entry.path;
        run.relativeSubfolder = entry.relativeSubfolder;
        progress.setItem(++index, run.inputPath);
        if (s.keepSubfolders != 0) makeOutputSubfolders(run.outputFolder, run.relativeSubfolder);
        if (job.debug) job.debug("Processing: " + run.inputPath);

        const bool ok = convertOneFile(s, run) == FileResult::Converted;
        if (job.debug) {
            job.debug("Saving As: " + run.outputPath);
            job.debug(ok ? "OK" : "Not OK");
        }
        if (!ok) continue;
        // The counters move only after a success, so a failed file does not use up a number.
        run.randomNumber = drawRandomNumber();
        ++run.fileCounter;
        ++converted;
        applyFileTimestamp(s, run.inputPath, run.outputPath);
    }
    progress.setResults(converted);
}

} // namespace quorlin
