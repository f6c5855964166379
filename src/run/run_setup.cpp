/*
 * Implements the run checks, the problem-to-setting lookup, run preparation and the output name
 * scan. Each check returns a problem code only when its step is on and its value fails, and
 * firstProblem runs them in the order the caller gives. prepareRun creates its guard before it
 * fills the run state, so the font, text layer and picture it makes are reset when that guard is
 * destroyed. scanOutputNames takes the planned names and marks each one that an earlier entry or
 * an existing file already holds.
 */
#include "run/run_setup.h"

#include "engine/colour.h"
#include "engine/drawing_steps.h"
#include "persist/files.h"
#include "settings/formats.h"

#include <algorithm>
#include <unistd.h>
#include <unordered_set>

namespace quorlin {
namespace {

using S = Settings;

// A value checked against its row's range; only a setting whose step is on is checked.
bool outOfRange(const Settings& s, std::int32_t S::*member) { return !inRange(fieldFor(member), s.*member); }
// Two overloads let both integer and float settings find their row through fieldFor and be tested
// with inRange.
bool outOfRange(const Settings& s, float S::*member) { return !inRange(fieldFor(member), s.*member); }

} // namespace

RunProblem checkConversionType(const Settings&, const RunState& run) {
    return isValidConversionType(run.conversionType) ? RunProblem::None : RunProblem::InvalidConversionType;
}

RunProblem checkBpp(const Settings& s, const RunState& run) {
    const auto depth = bppSetting(run.conversionType);
    // A format with no depth setting has nothing to check and passes.
    if (depth == nullptr || isAllowedBpp(run.conversionType, s.*depth)) return RunProblem::None;
    return RunProblem::InvalidBpp;
}

RunProblem checkQuality(const Settings& s, const RunState& run) {
    // A setting of another format than the run's never stops it.
    const auto quality = qualitySetting(run.conversionType);
    return quality != nullptr && outOfRange(s, quality) ? RunProblem::InvalidQuality : RunProblem::None;
}

RunProblem checkWidth(const Settings& s, const RunState&) {
    // A width of 0 only fails while resizing is on, so a run that does not resize may keep 0.
    return s.doResize != 0 && s.imageWidth == 0 ? RunProblem::InvalidWidth : RunProblem::None;
}

RunProblem checkHeight(const Settings& s, const RunState&) {
    return s.doResize != 0 && s.imageHeight == 0 ? RunProblem::InvalidHeight : RunProblem::None;
}

RunProblem checkBrightness(const Settings& s, const RunState&) {
    return s.doColorCorrection != 0 && outOfRange(s, &S::brightness) ? RunProblem::InvalidBrightness
                                                                     : RunProblem::None;
}

RunProblem checkContrast(const Settings& s, const RunState&) {
    return s.doColorCorrection != 0 && outOfRange(s, &S::contrast) ? RunProblem::InvalidContrast
                                                                   : RunProblem::None;
}

RunProblem checkGamma(const Settings& s, const RunState&) {
    return s.doColorCorrection != 0 && outOfRange(s, &S::gamma) ? RunProblem::InvalidGamma : RunProblem::None;
}

RunProblem checkWatermarkFont(const Settings& s, const RunState& run) {
    // Only a text watermark (doWatermark 1) is checked, and it fails only when prepareRun left
    // neither a font nor a text layer, so this check means something only after prepareRun.
    return s.doWatermark == 1 && !run.watermarkFont && !run.textLayer ? RunProblem::InvalidWatermarkFont
                                                                      : RunProblem::None;
}

RunProblem checkWatermarkImageNamed(const Settings& s, const RunState&) {
    return s.doWatermark == 2 && s.wmImage.empty() ? RunProblem::EmptyWatermarkImage : RunProblem::None;
}

RunProblem checkWatermarkImage(const Settings& s, const RunState&) {
    // An empty name also has no size, so a face that wants the EmptyWatermarkImage wording must
    // run checkWatermarkImageNamed before this check.
    return s.doWatermark == 2 && !hasSize(s.wmImage) ? RunProblem::InvalidWatermarkImage : RunProblem::None;
}

RunProblem checkTextScale(const Settings& s, const RunState&) {
    // The percentage is checked only when the text watermark scales with the image (wmTextSize 1).
    return s.doWatermark == 1 && s.wmTextSize == 1 && outOfRange(s, &S::wmTextScale)
               ? RunProblem::InvalidTextScale
               : RunProblem::None;
}

RunProblem checkImageScale(const Settings& s, const RunState&) {
    return s.doWatermark == 2 && s.wmImageSize == 1 && outOfRange(s, &S::wmImageScale)
               ? RunProblem::InvalidImageScale
               : RunProblem::None;
}

RunProblem checkAlphaBackground(const Settings& s, const RunState&) {
    // Checked whatever steps are on.
    return parseBackdrop(s.alphaBackground).valid ? RunProblem::None : RunProblem::InvalidAlphaBackground;
}

// Stops at the first code that is not None; an empty span gives None.
RunProblem firstProblem(std::span<const RunCheck> checks, const Settings& s, const RunState& run) {
    for (const RunCheck check : checks)
        if (const RunProblem problem = check(s, run); problem != RunProblem::None) return problem;
    return RunProblem::None;
}

const FieldInfo* problemField(RunProblem problem, const RunState& run) {
    switch (problem) {
    case RunProblem::InvalidBpp: {
        const auto depth = bppSetting(run.conversionType);
        return depth != nullptr ? &fieldFor(depth) : nullptr;
    }
    case RunProblem::InvalidQuality: {
        const auto quality = qualitySetting(run.conversionType);
        return quality != nullptr ? &fieldFor(quality) : nullptr;
    }
    case RunProblem::InvalidWidth: return &fieldFor(&S::imageWidth);
    case RunProblem::InvalidHeight: return &fieldFor(&S::imageHeight);
    case RunProblem::InvalidBrightness: return &fieldFor(&S::brightness);
    case RunProblem::InvalidContrast: return &fieldFor(&S::contrast);
    case RunProblem::InvalidGamma: return &fieldFor(&S::gamma);
    case RunProblem::InvalidWatermarkFont: return &fieldFor(&S::wmFont);
    case RunProblem::EmptyWatermarkImage:
    case RunProblem::InvalidWatermarkImage: return &fieldFor(&S::wmImage);
    case RunProblem::InvalidTextScale: return &fieldFor(&S::wmTextScale);
    case RunProblem::InvalidImageScale: return &fieldFor(&S::wmImageScale);
    case RunProblem::InvalidAlphaBackground: return &fieldFor(&S::alphaBackground);
    case RunProblem::None:
    // The conversion type is a run value, not a settings row, so it falls through to null.
    case RunProblem::InvalidConversionType: break;
    }
    return nullptr;
}

PreparedRun::~PreparedRun() {
    // A guard that was moved from has a null pointer, so only its last owner resets the run state.
    if (run_ == nullptr) return;
    run_->watermarkFont.reset();
    run_->textLayer.reset();
    run_->pictureLayer.reset();
    run_->watermarkPicture.reset();
}

PreparedRun prepareRun(const Settings& s, RunState& run, const DrawingSteps* drawing) {
    // The guard exists before anything is made, so every item set below is reset when the returned
    // guard is destroyed.
    PreparedRun prepared(run);
    deriveOutputFormat(s, run);
    run.drawing = drawing;
    // A run that already holds a text layer makes no new font, and a layer is drawn only when the
    // font was made.
    if (drawing != nullptr && s.doWatermark == 1 && !run.textLayer) {
        run.watermarkFont = drawing->font(s);
        if (run.watermarkFont) run.textLayer = drawing->textLayer(s, run);
    }
    // Read once for the whole run.
    if (drawing != nullptr && s.doWatermark == 2 && hasSize(s.wmImage))
        run.watermarkPicture = drawing->picture(s, run);
    return prepared;
}

std::size_t OutputNameScan::takenCount() const {
    // Counts the true flags; the flags line up index for index with plan.
    return static_cast<std::size_t>(std::count(taken.begin(), taken.end(), true));
}

OutputNameScan scanOutputNames(const ConversionJob& job) {
    OutputNameScan scan;
    scan.plan = planOutputs(job);
    scan.shared = sharedOutputs(scan.plan);
    scan.taken.reserve(scan.plan.size());
    std::unordered_set<std::string> planned;
    for (const PlannedOutput& p : scan.plan) {
        // An empty name, for a file that could not be loaded, is never marked taken. Example: two
        // entries planned as out.png with no such file on disk give taken [false, true], so
        // takenCount is 1.
        const bool taken =
            !p.output.empty() && (planned.contains(p.output) || ::access(p.output.c_str(), F_OK) == 0);
        planned.insert(p.output);
        scan.taken.push_back(taken);
    }
    return scan;
}

} // namespace quorlin
