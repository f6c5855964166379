#include "cli/run.h"

#include "cli/options.h"
#include "engine/drawing_steps.h"
#include "persist/files.h"
#include "persist/ini.h"
#include "persist/paths.h"
#include "run/worker.h"
#include "settings/formats.h"
#include "settings/keywords.h"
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
#include <unordered_set>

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

std::string twoDecimals(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return buf;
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

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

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

std::string word(int set, int value) { return std::string(keywordText(set, value)); }
std::string flag(std::int8_t value) { return value != 0 ? "1" : "0"; }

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

int runConsoleConversion(bool quiet, ConsoleRunContext ctx) {
    const Settings& s = ctx.settings;
    RunState& run = ctx.run;
    const bool debugMode = run.runMode == "DEBUG";
    auto print = [&](std::string_view line) { ctx.console.printLine(line); };
    auto info = [&](std::string_view line) {
        if (!quiet) print(line);
    };
    auto debug = [&](std::string_view label, const std::string& value) {
        if (debugMode) print(std::string(label) + value);
    };
    auto error = [&](std::string_view message) {
        print("Error: " + std::string(message));
        return kExitError;
    };
    auto text = [&](std::string_view group, std::string_view key) { return ctx.texts.lookup(group, key); };

    info(text("General", "Preparing"));
    debug("Input: ", run.inputPath);

    const std::string input = run.inputPath;
    // A path with an extension is a file, even an empty extension: "..", "in/.." and "shots." too.
    const std::optional<std::string_view> extension = pathExtension(input);
    const bool fileMode = extension.has_value();
    if (fileMode) {
        run.inputFolder.clear();
        if (!hasSize(input)) return error("Invalid input file");
    } else {
        std::string folder = input;
        switch (normaliseFolder(folder)) {
        case FolderCheck::Incorrect: return error("Incorrect input folder");
        case FolderCheck::Invalid: return error("Invalid input folder");
        case FolderCheck::Ok: break;
        }
        run.inputFolder = folder;
    }

    if (run.outputFolder.empty()) {
        if (fileMode) {
            const std::size_t slash = input.find_last_of("/\\");
            run.outputFolder = slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
        } else {
            run.outputFolder = run.inputFolder;
        }
    }
    debug("Output: ", run.outputFolder);
    switch (normaliseFolder(run.outputFolder)) {
    case FolderCheck::Incorrect: return error("Incorrect output folder");
    case FolderCheck::Invalid: return error("Invalid output folder");
    case FolderCheck::Ok: break;
    }

    if (run.conversionType.empty()) run.conversionType = std::string(outputFormatList().front());
    debug("Conversion: ", run.conversionType);
    if (!isValidConversionType(run.conversionType)) return error("Invalid conversion type");

    debug("JPG BPP: ", std::to_string(s.jpgBpp));
    debug("JPG Quality: ", std::to_string(s.jpgQuality));
    debug("JPG Chroma Subsampling: ", word(7, s.jpgChroma));
    debug("JPG Save As: ", word(8, s.jpgSaveAs));
    if (!isAllowedBpp("jpg", s.jpgBpp)) return error("Invalid jpg-bpp value");
    if (s.jpgQuality < 1 || s.jpgQuality > 100) return error("Invalid jpg-quality value");

    if (s.doRotation != 0) {
        debug("Image Rotation Type: ", word(9, s.rotationType));
        debug("Image Rotation: ", std::to_string(s.rotation));
        debug("Image Rotation Back Color: ", s.rotationBackColor);
    }
    if (s.doResize != 0) {
        debug("Width: ", std::to_string(s.imageWidth) + " " + word(10, s.widthUnit));
        if (s.imageWidth == 0) return error("Invalid width value");
        debug("Height: ", std::to_string(s.imageHeight) + " " + word(10, s.heightUnit));
        if (s.imageHeight == 0) return error("Invalid height value");
        debug("Keep Aspect Ratio: ", flag(s.keepAspectRatio));
        debug("Image Resize Type: ", word(11, s.resizeType));
        debug("Image Resize Algorithm: ", word(12, s.resizeAlgorithm));
    }
    debug("Flip Horizontal: ", flag(s.flipHorizontal));
    debug("Flip Vertical: ", flag(s.flipVertical));
    if (s.doColorCorrection != 0) {
        debug("Brightness: ", std::to_string(s.brightness));
        if (s.brightness < -100 || s.brightness > 100) return error("Invalid brightness value");
        debug("Contrast: ", std::to_string(s.contrast));
        if (s.contrast < -100 || s.contrast > 100) return error("Invalid contrast value");
        debug("Gamma: ", twoDecimals(s.gamma));
        // Written so that NaN fails the check too.
        if (!(s.gamma >= 0.01f && s.gamma <= 9.99f)) return error("Invalid gamma value");
        debug("Invert: ", flag(s.invert));
    }
    debug("Greyscale: ", flag(s.doGreyscale));
    if (s.doThreshold != 0) debug("Image Threshold: ", std::to_string(s.threshold));

    debug("Frame: ", word(13, s.doFrame));
    if (s.doFrame == 1) {
        debug("Frame left: ", std::to_string(s.solidLeft));
        debug("Frame right: ", std::to_string(s.solidRight));
        debug("Frame top: ", std::to_string(s.solidTop));
        debug("Frame bottom: ", std::to_string(s.solidBottom));
        debug("Frame left color: ", s.solidLeftColor);
        debug("Frame right color: ", s.solidRightColor);
        debug("Frame top color: ", s.solidTopColor);
        debug("Frame bottom color: ", s.solidBottomColor);
        debug("Frame opacity: ", std::to_string(s.solidOpacity));
    }
    // The watermark font and picture belong to this run: dropped when the run ends, however it ends.
    struct WatermarkRelease {
        RunState& run;
        ~WatermarkRelease() {
            run.watermarkFont.reset();
            run.watermarkPicture.reset();
        }
    } watermarkRelease{run};
    debug("Watermark: ", word(14, s.doWatermark));
    if (s.doWatermark == 1) {
        debug("Watermark text: ", s.wmText);
        debug("Watermark font: ", s.wmFont);
        debug("Watermark font size: ", std::to_string(s.wmFontSize));
        debug("Watermark font leading: ", std::to_string(s.wmFontLeading));
        debug("Watermark font color: ", s.wmFontColor);
        debug("Watermark font style: ", word(15, s.wmFontStyle));
        debug("Watermark font effect: ", word(16, s.wmFontEffect));
        debug("Watermark text antialiasing: ", flag(s.wmTextAntialiasing));
        debug("Watermark text alignment: ", word(17, s.wmTextAlignment));
        debug("Watermark text padding: ", std::to_string(s.wmTextPadding));
        debug("Watermark text opacity: ", std::to_string(s.wmTextOpacity));
        debug("Watermark background color: ", s.wmBackColor);
        debug("Watermark background opacity: ", std::to_string(s.wmBackOpacity));
        debug("Watermark boundary: ", word(18, s.wmTextBoundary));
        debug("Watermark position: ", word(19, s.wmTextPosition));
        debug("Watermark offset (x/y): ",
              std::to_string(s.wmTextXOffset) + "/" + std::to_string(s.wmTextYOffset));
        debug("Watermark rotation: ", std::to_string(s.wmTextRotation));
        debug("Watermark size/mode: ", word(20, s.wmTextSize));
        if (run.drawing != nullptr) run.watermarkFont = run.drawing->font(s);
        if (!run.watermarkFont) return error("Invalid watermark font");
    }
    if (s.doWatermark == 2) {
        debug("Watermark image: ", s.wmImage);
        debug("Watermark greyscale: ", flag(s.wmImageGreyscale));
        debug("Watermark opacity: ", std::to_string(s.wmImageOpacity));
        debug("Watermark boundary: ", word(18, s.wmImageBoundary));
        debug("Watermark position: ", word(19, s.wmImagePosition));
        debug("Watermark offset (x/y): ",
              std::to_string(s.wmImageXOffset) + "/" + std::to_string(s.wmImageYOffset));
        debug("Watermark rotation: ", std::to_string(s.wmImageRotation));
        debug("Watermark size/mode: ", word(20, s.wmImageSize));
        if (!hasSize(s.wmImage)) return error("Invalid watermark image");
        // Read once for the whole run; a file that is no picture stamps nothing.
        if (run.drawing != nullptr) run.watermarkPicture = run.drawing->picture(s);
    }
    debug("Filename Mask: ", s.filenameMask);
    debug("File Timestamp: ", word(21, s.fileTimestamp));
    if (s.fileTimestamp == 2) debug("Custom Timestamp: ", std::to_string(s.customTimestamp));
    debug("Keep Subfolders: ", flag(s.keepSubfolders));

    deriveOutputFormat(s, run);

    info(text("General", "Importing"));
    ProgressState progress;
    std::int32_t listed = 0;
    if (fileMode) {
        run.inputPath = input;
        const std::string ext = toUpper(*extension);
        if (ext == "TXT" || ext == "LST") {
            startWorkerAndWait(progress, [&](ProgressState& p) { ctx.inputs.importList(run, p); });
            listed = progress.resultCount();
        } else {
            listed = ctx.inputs.addInputFile(input, run) ? 1 : 0;
        }
    } else {
        startWorkerAndWait(progress, [&](ProgressState& p) { ctx.inputs.importFolder(run, p); });
        listed = progress.resultCount();
    }
    info(fillMessage(text("Msg", "Import complete"), std::to_string(listed)));
    if (listed == 0) {
        print(text("Msg", "Conversion is not complete"));
        print(text("Msg", "Empty input files"));
        return kExitIncomplete;
    }

    LineSink debugSink;
    if (debugMode) debugSink = [&](std::string_view line) { print(line); };
    std::vector<FileReport> report;
    const ConversionJob job{s,
                            run,
                            ctx.inputs,
                            debugSink,
                            workerCount(run.jobs),
                            static_cast<OnExist>(run.onExist),
                            run.reportPath.empty() ? nullptr : &report};

    // Names are planned before the first file when they are shown or checked.
    if (run.dryRun || debugMode || job.onExist == OnExist::Fail) {
        const std::vector<PlannedOutput> plan = planOutputs(job);
        const auto shared = sharedOutputs(plan);
        for (const auto& group : shared)
            debug("Same output name for " + std::to_string(group.size()) + " files: ",
                  plan[group.front()].output);
        if (job.onExist == OnExist::Fail && !shared.empty()) return error("Output name collision");
        if (run.dryRun) {
            std::unordered_set<std::string> planned;
            for (const PlannedOutput& p : plan) {
                const bool taken = !p.output.empty() && (planned.contains(p.output) || fileExists(p.output));
                planned.insert(p.output);
                print(p.input + "\t" + p.output + "\t" + (taken ? "overwrite" : "new"));
            }
            return kExitOk;
        }
    }

    info(text("General", "Converting"));
    if (!quiet && ::isatty(STDERR_FILENO)) {
        LiveProgress live(listed);
        std::promise<void> finished;
        const std::future<void> ended = finished.get_future();
        std::jthread worker = startWorkerForWindow(progress, [&](ProgressState& p) {
            conversionWorker(job, p);
            finished.set_value();
        });
        // Drawn at least once, then every 100 ms; the run's end wakes the wait at once.
        do
            live.show(progress.snapshot());
        while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
        worker.join();
    } else {
        startWorkerAndWait(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    }
    const std::int32_t converted = progress.resultCount();
    if (converted > 0) {
        info(text("Msg", "Conversion complete"));
        info(fillMessage(text("Msg", "Files converted"), std::to_string(converted), std::to_string(listed)));
    } else {
        print(text("Msg", "Conversion is not complete"));
    }
    if (!run.reportPath.empty() && !writeReport(run.reportPath, report))
        return error("Unable to write the report");
    return converted == listed ? kExitOk : kExitIncomplete;
}

} // namespace quorlin
