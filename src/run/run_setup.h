// Preparing a conversion run, the same for every face: small named checks of the settings and
// the run values, each returning a problem code, and prepareRun, which derives what the run
// saves with, attaches the drawing layer and makes the watermark font and picture. A check never
// words its problem: each face keeps its own order of checks and its own words for a problem.
// The prepared run owns the font and the picture and drops them from the run state when it
// goes, however the run ends.
#pragma once

#include "run/worker.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorlin {

struct DrawingSteps;

enum class RunProblem : std::uint8_t {
    None,
    InvalidConversionType, // not an entry of the output format list
    InvalidBpp,            // the format's BPP setting holds a depth the format does not offer
    InvalidQuality,        // the format's quality (or rate) setting is outside its range
    InvalidWidth,          // resizing to a width of 0
    InvalidHeight,         // resizing to a height of 0
    InvalidBrightness,     // colour correction with a value outside its range
    InvalidContrast,
    InvalidGamma,
    InvalidWatermarkFont,   // the text watermark's font cannot be made
    EmptyWatermarkImage,    // a picture watermark without a file name
    InvalidWatermarkImage,  // the picture watermark's file has no size
    InvalidTextScale,       // a text watermark scaled with the image by a percentage outside its range
    InvalidImageScale,      // the same for a picture watermark
    InvalidAlphaBackground, // the transparency background is neither "none" nor a colour RRGGBB
};

// A check looks at the settings and the run values and names the first problem it finds.
using RunCheck = RunProblem (*)(const Settings& s, const RunState& run);

RunProblem checkConversionType(const Settings& s, const RunState& run);
RunProblem checkBpp(const Settings& s, const RunState& run);
RunProblem checkQuality(const Settings& s, const RunState& run);
RunProblem checkWidth(const Settings& s, const RunState& run);
RunProblem checkHeight(const Settings& s, const RunState& run);
RunProblem checkBrightness(const Settings& s, const RunState& run);
RunProblem checkContrast(const Settings& s, const RunState& run);
RunProblem checkGamma(const Settings& s, const RunState& run);
// Reads the font the run was prepared with (prepareRun); a text layer the run already holds
// needs no font.
RunProblem checkWatermarkFont(const Settings& s, const RunState& run);
RunProblem checkWatermarkImageNamed(const Settings& s, const RunState& run);
RunProblem checkWatermarkImage(const Settings& s, const RunState& run);
RunProblem checkTextScale(const Settings& s, const RunState& run);
RunProblem checkImageScale(const Settings& s, const RunState& run);
RunProblem checkAlphaBackground(const Settings& s, const RunState& run);

// The first problem of the checks in their order; None when all pass.
RunProblem firstProblem(std::span<const RunCheck> checks, const Settings& s, const RunState& run);

// The setting a problem is about (the BPP or quality setting of the run's format for InvalidBpp
// and InvalidQuality); null for
// problems that are about no single setting.
const FieldInfo* problemField(RunProblem problem, const RunState& run);

// The run's font, text layer and picture, dropped from its run state when this goes.
class PreparedRun {
public:
    explicit PreparedRun(RunState& run) : run_(&run) {}
    PreparedRun(PreparedRun&& other) noexcept : run_(other.run_) { other.run_ = nullptr; }
    PreparedRun& operator=(PreparedRun&&) = delete;
    PreparedRun(const PreparedRun&) = delete;
    PreparedRun& operator=(const PreparedRun&) = delete;
    ~PreparedRun();

private:
    RunState* run_;
};

// Prepares run.conversionType for a run: the format identifier, depth and save flags; the drawing
// layer (null for a run that draws nothing); the watermark font for a text watermark and the
// picture for a picture watermark whose file has a size. A text that is the same for every file
// is drawn here once (DrawingSteps::textLayer); a run that holds its layer already makes no
// font. A font or picture that cannot be made stays null: checkWatermarkFont reports the font,
// a picture that is no picture stamps nothing.
[[nodiscard]] PreparedRun prepareRun(const Settings& s, RunState& run, const DrawingSteps* drawing);

// The output names of a batch, looked at before its first file is written: the name each entry
// would get under the job's OnExist, the groups of entries that share one name, and for each
// entry whether its name is taken, by an earlier entry of the batch or by a file on disk.
struct OutputNameScan {
    std::vector<PlannedOutput> plan;
    std::vector<std::vector<std::size_t>> shared;
    std::vector<bool> taken;
    // The entries whose name is taken.
    std::size_t takenCount() const;
};
OutputNameScan scanOutputNames(const ConversionJob& job);

} // namespace quorlin
