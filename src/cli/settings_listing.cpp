/*
 * Walks one fixed table that holds both the settings listing shown in debug mode and the settings
 * checks, and turns the problems those checks report into console wording. Each table entry is
 * either a check or a line: the line gives a label, the value of a field and sometimes a second
 * field after a joiner, and it is shown only while up to two gates are open. listAndCheckSettings
 * goes through the entries in table order, printing the open lines and returning the first problem
 * a check reports. consoleProblemText gives the text that follows "Error: " for such a problem.
 */
#include "cli/settings_listing.h"

#include "settings/keywords.h"

#include <cctype>
#include <cstdio>
#include <span>

namespace quorlin {
namespace {

using S = Settings;

// FieldPtr is a variant of member pointers. This is true when the alternative it holds is null,
// which is how Gate and Entry mark a field they do not use.
bool isNull(const FieldPtr& field) {
    return std::visit([](auto member) { return member == nullptr; }, field);
}

// A line or a group of lines is shown when its gate field is not 0, or holds the given value.
struct Gate {
    // The default is a null pointer of the int8 alternative, so a default-built Gate has no field
    // and is always open.
    FieldPtr field{static_cast<std::int8_t S::*>(nullptr)};
    int equals = -1; // -1: any value but 0
    bool open(const Settings& s) const {
        if (isNull(field)) return true;
        // The stored value is read as a double and cut down to an int before it is compared.
        const int value = static_cast<int>(numericValue(s, fieldFor(field)));
        // For example, kRotating opens for any non-zero doRotation. kPictureMark opens only when
        // doWatermark is exactly 2, and stays shut for 1.
        return equals < 0 ? value != 0 : value == equals;
    }
};

// One line of the listing: label and the field's value (with a second field after a joiner:
// "Width: 800 PIXELS"), or a check in place of a line.
struct Entry {
    // label, field, joiner and second matter only when check is null; an entry that has a check
    // never prints a line.
    std::string_view label{};
    FieldPtr field{static_cast<std::int8_t S::*>(nullptr)};
    std::string_view joiner{};
    FieldPtr second{static_cast<std::int8_t S::*>(nullptr)};
    Gate gate{};
    // Left at its default it is always open, so most lines depend on gate alone.
    Gate alsoGate{}; // a line behind two gates shows when both are open
    RunCheck check = nullptr;
};

// A field's value as the listing writes it: flags as 0 or 1, keyword settings as their word,
// real numbers with two decimals, everything else as stored.
std::string valueText(const Settings& s, const FieldPtr& member) {
    const FieldInfo& f = fieldFor(member);
    // Text kinds are returned as stored, before any numeric reading, so they never reach the
    // formatting below.
    if (isTextKind(f.kind)) return textField(s, f);
    const double value = numericValue(s, f);
    switch (f.kind) {
    // Any non-zero flag prints as "1", so a stored 2 is shown as "1" too.
    case Kind::Flag: return value != 0 ? "1" : "0";
    case Kind::Real: {
        char buf[64];
        // Two decimals always: a gamma of 1.5 prints as "1.50".
        std::snprintf(buf, sizeof buf, "%.2f", value);
        return buf;
    }
    case Kind::Choice8:
    case Kind::Choice32:
        // A choice field without a keyword set falls through and prints as its number.
        if (f.keywords != KeywordSet::None)
            return std::string(keywordText(f.keywords, static_cast<int>(value)));
        break;
    default: break;
    }
    // The value is cut to an integer, so a stored 800.0 prints as "800".
    return std::to_string(static_cast<std::int64_t>(value));
}

constexpr Gate kRotating{&S::doRotation};
constexpr Gate kResizing{&S::doResize};
constexpr Gate kCorrecting{&S::doColorCorrection};
constexpr Gate kThreshold{&S::doThreshold};
// Gates that carry a value pick one mode of a field that has several. doFrame 1 shows the
// solid-frame lines. doWatermark 1 shows the text lines and 2 shows the picture lines.
// fileTimestamp 2 shows the custom timestamp.
constexpr Gate kSolidFrame{&S::doFrame, 1};
constexpr Gate kTextMark{&S::doWatermark, 1};
constexpr Gate kPictureMark{&S::doWatermark, 2};
constexpr Gate kCustomTime{&S::fileTimestamp, 2};
// Used as an alsoGate next to the text or picture watermark gate: the scale line shows only when
// the size mode is 1 and that watermark kind is chosen.
constexpr Gate kTextScaled{&S::wmTextSize, 1};
constexpr Gate kPictureScaled{&S::wmImageSize, 1};

// clang-format off
const Entry kListing[] = {
    {.label = "JPG BPP: ", .field = &S::jpgBpp},
    {.label = "JPG Quality: ", .field = &S::jpgQuality},
    {.label = "JPG Chroma Subsampling: ", .field = &S::jpgChroma},
    {.label = "JPG Save As: ", .field = &S::jpgSaveAs},
    {.check = checkBpp},
    {.check = checkQuality},
    {.check = checkAlphaBackground},
    {.label = "Image Rotation Type: ", .field = &S::rotationType, .gate = kRotating},
    {.label = "Image Rotation: ", .field = &S::rotation, .gate = kRotating},
    {.label = "Image Rotation Back Color: ", .field = &S::rotationBackColor, .gate = kRotating},
    {.label = "Width: ", .field = &S::imageWidth, .joiner = " ", .second = &S::widthUnit, .gate = kResizing},
    {.check = checkWidth},
    {.label = "Height: ", .field = &S::imageHeight, .joiner = " ", .second = &S::heightUnit, .gate = kResizing},
    {.check = checkHeight},
    {.label = "Keep Aspect Ratio: ", .field = &S::keepAspectRatio, .gate = kResizing},
    {.label = "Image Resize Type: ", .field = &S::resizeType, .gate = kResizing},
    {.label = "Image Resize Algorithm: ", .field = &S::resizeAlgorithm, .gate = kResizing},
    {.label = "Flip Horizontal: ", .field = &S::flipHorizontal},
    {.label = "Flip Vertical: ", .field = &S::flipVertical},
    {.label = "Brightness: ", .field = &S::brightness, .gate = kCorrecting},
    {.check = checkBrightness},
    {.label = "Contrast: ", .field = &S::contrast, .gate = kCorrecting},
    {.check = checkContrast},
    {.label = "Gamma: ", .field = &S::gamma, .gate = kCorrecting},
    {.check = checkGamma},
    {.label = "Invert: ", .field = &S::invert, .gate = kCorrecting},
    {.label = "Greyscale: ", .field = &S::doGreyscale},
    {.label = "Image Threshold: ", .field = &S::threshold, .gate = kThreshold},
    {.label = "Frame: ", .field = &S::doFrame},
    {.label = "Frame left: ", .field = &S::solidLeft, .gate = kSolidFrame},
    {.label = "Frame right: ", .field = &S::solidRight, .gate = kSolidFrame},
    {.label = "Frame top: ", .field = &S::solidTop, .gate = kSolidFrame},
    {.label = "Frame bottom: ", .field = &S::solidBottom, .gate = kSolidFrame},
    {.label = "Frame left color: ", .field = &S::solidLeftColor, .gate = kSolidFrame},
    {.label = "Frame right color: ", .field = &S::solidRightColor, .gate = kSolidFrame},
    {.label = "Frame top color: ", .field = &S::solidTopColor, .gate = kSolidFrame},
    {.label = "Frame bottom color: ", .field = &S::solidBottomColor, .gate = kSolidFrame},
    {.label = "Frame opacity: ", .field = &S::solidOpacity, .gate = kSolidFrame},
    {.label = "Watermark: ", .field = &S::doWatermark},
    {.label = "Watermark text: ", .field = &S::wmText, .gate = kTextMark},
    {.label = "Watermark font: ", .field = &S::wmFont, .gate = kTextMark},
    {.label = "Watermark font size: ", .field = &S::wmFontSize, .gate = kTextMark},
    {.label = "Watermark font leading: ", .field = &S::wmFontLeading, .gate = kTextMark},
    {.label = "Watermark font color: ", .field = &S::wmFontColor, .gate = kTextMark},
    {.label = "Watermark font style: ", .field = &S::wmFontStyle, .gate = kTextMark},
    {.label = "Watermark font effect: ", .field = &S::wmFontEffect, .gate = kTextMark},
    {.label = "Watermark text antialiasing: ", .field = &S::wmTextAntialiasing, .gate = kTextMark},
    {.label = "Watermark text alignment: ", .field = &S::wmTextAlignment, .gate = kTextMark},
    {.label = "Watermark text padding: ", .field = &S::wmTextPadding, .gate = kTextMark},
    {.label = "Watermark text opacity: ", .field = &S::wmTextOpacity, .gate = kTextMark},
    {.label = "Watermark background color: ", .field = &S::wmBackColor, .gate = kTextMark},
    {.label = "Watermark background opacity: ", .field = &S::wmBackOpacity, .gate = kTextMark},
    {.label = "Watermark boundary: ", .field = &S::wmTextBoundary, .gate = kTextMark},
    {.label = "Watermark position: ", .field = &S::wmTextPosition, .gate = kTextMark},
    {.label = "Watermark offset (x/y): ", .field = &S::wmTextXOffset, .joiner = "/", .second = &S::wmTextYOffset, .gate = kTextMark},
    {.label = "Watermark rotation: ", .field = &S::wmTextRotation, .gate = kTextMark},
    {.label = "Watermark size/mode: ", .field = &S::wmTextSize, .gate = kTextMark},
    {.label = "Watermark scale: ", .field = &S::wmTextScale, .gate = kTextMark, .alsoGate = kTextScaled},
    {.check = checkTextScale},
    {.check = checkWatermarkFont},
    {.label = "Watermark image: ", .field = &S::wmImage, .gate = kPictureMark},
    {.label = "Watermark greyscale: ", .field = &S::wmImageGreyscale, .gate = kPictureMark},
    {.label = "Watermark opacity: ", .field = &S::wmImageOpacity, .gate = kPictureMark},
    {.label = "Watermark boundary: ", .field = &S::wmImageBoundary, .gate = kPictureMark},
    {.label = "Watermark position: ", .field = &S::wmImagePosition, .gate = kPictureMark},
    {.label = "Watermark offset (x/y): ", .field = &S::wmImageXOffset, .joiner = "/", .second = &S::wmImageYOffset, .gate = kPictureMark},
    {.label = "Watermark rotation: ", .field = &S::wmImageRotation, .gate = kPictureMark},
    {.label = "Watermark size/mode: ", .field = &S::wmImageSize, .gate = kPictureMark},
    {.label = "Watermark scale: ", .field = &S::wmImageScale, .gate = kPictureMark, .alsoGate = kPictureScaled},
    {.check = checkImageScale},
    {.check = checkWatermarkImage},
    {.label = "Filename Mask: ", .field = &S::filenameMask},
    {.label = "File Timestamp: ", .field = &S::fileTimestamp},
    {.label = "Custom Timestamp: ", .field = &S::customTimestamp, .gate = kCustomTime},
    {.label = "Keep Subfolders: ", .field = &S::keepSubfolders},
};

// Problems whose wording does not depend on the run; the rest are built in consoleProblemText.
struct ProblemWords {
    RunProblem problem;
    std::string_view text;
};

// Two watermark-image problems share one text, so the message does not tell an empty image from an
// invalid one.
constexpr ProblemWords kWords[] = {
    {RunProblem::InvalidConversionType, "Invalid conversion type"},
    {RunProblem::InvalidWidth, "Invalid width value"},
    {RunProblem::InvalidHeight, "Invalid height value"},
    {RunProblem::InvalidBrightness, "Invalid brightness value"},
    {RunProblem::InvalidContrast, "Invalid contrast value"},
    {RunProblem::InvalidGamma, "Invalid gamma value"},
    {RunProblem::InvalidWatermarkFont, "Invalid watermark font"},
    {RunProblem::EmptyWatermarkImage, "Invalid watermark image"},
    {RunProblem::InvalidWatermarkImage, "Invalid watermark image"},
};
// clang-format on

} // namespace

// Checks sit between the lines they concern, so in debug mode the values appear before the check
// that rejects them. The first failing check ends the walk: later lines are not printed and later
// checks do not run.
RunProblem listAndCheckSettings(const Settings& s, const RunState& run,
                                const std::function<void(std::string_view)>& line) {
    for (const Entry& e : kListing) {
        // Checks run whatever the gates and whether or not a line callback is given, so a
        // non-debug run is checked just as fully.
        if (e.check != nullptr) {
            if (const RunProblem problem = e.check(s, run); problem != RunProblem::None) return problem;
            continue;
        }
        // With an empty callback, as run.cpp passes outside debug mode, every line is skipped and
        // only the checks remain.
        if (!line || !e.gate.open(s) || !e.alsoGate.open(s)) continue;
        std::string text = std::string(e.label) + valueText(s, e.field);
        // A joined line reads, for example, "Width: 800 PIXELS" or "Watermark offset (x/y):
        // 10/20".
        if (!e.joiner.empty()) text += std::string(e.joiner) + valueText(s, e.second);
        line(text);
    }
    return RunProblem::None;
}

std::string consoleProblemText(RunProblem problem, const RunState& run) {
    // The depth is named after the run's format: "Invalid jpg-bpp value".
    if (problem == RunProblem::InvalidBpp) return "Invalid " + run.conversionType + "-bpp value";
    // The quality, the watermark scales and the transparency background are named after their
    // options: "Invalid jpg-quality value", "Invalid j2k-rate value", "Invalid wm-text-scale
    // value", "Invalid alpha-background value".
    if (problem == RunProblem::InvalidQuality || problem == RunProblem::InvalidTextScale ||
        problem == RunProblem::InvalidImageScale || problem == RunProblem::InvalidAlphaBackground) {
        // The field depends on the run as well as on the problem, so the quality message follows
        // the conversion type. No field gives an empty text.
        const FieldInfo* field = problemField(problem, run);
        if (field == nullptr) return {};
        // Drops the first two characters of the option and lowers the rest, so "--JPG-QUALITY"
        // gives "jpg-quality".
        std::string name(field->option.substr(2));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "Invalid " + name + " value";
    }
    // A linear search of kWords in which the first matching entry wins.
    for (const ProblemWords& w : kWords)
        if (w.problem == problem) return std::string(w.text);
    // A problem found neither above nor in kWords yields an empty string.
    return {};
}

} // namespace quorlin
