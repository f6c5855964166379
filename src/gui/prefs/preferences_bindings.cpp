/*
 * Holds the Preferences window's tables as constant data: nine pages, six panels, and the rows in
 * page order. It also provides the lookups and conversions the window applies to them. bindings()
 * expands the row table once, placing every output format's panel right after the output format
 * list. Each row reaches its setting through fieldOf(), which falls back to an empty field and
 * never to null. kPages and kPanels are indexed by their enum values, so their order must match
 * Page and Panel. The remaining functions convert between stored setting values and control values
 * (track positions, digit text, hexadecimal colours, trimmed lists), clamping or defaulting on bad
 * input instead of failing.
 */
#include "gui/prefs/preferences_bindings.h"

#include "settings/formats.h"
#include "settings/keywords.h"
#include "settings/option_help.h"
#include "settings/text.h"
#include "theme/theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorlin::gui::prefs {
namespace {

using sv = std::string_view;
using enum Control;

// Mask bit for one control value. A constant argument must lie in 0..31, since a shift of 32 or
// more is undefined; holds() checks that range before passing a runtime value here.
constexpr std::uint32_t bit(int value) { return 1u << value; }

// clang-format off
constexpr PageInfo kPages[] = {
    {.page = Page::General, .title = "General"},
    {.page = Page::Interface, .title = "Interface"},
    {.page = Page::Input, .title = "Input"},
    {.page = Page::Output, .title = "Output"},
    {.page = Page::Transform, .title = "Transform", .scrollHeight = 375},
    {.page = Page::Adjustment, .title = "Adjustment"},
    {.page = Page::Frame, .title = "Frame"},
    {.page = Page::Watermark, .title = "Watermark"},
    {.page = Page::Advanced, .title = "Advanced", .scrollHeight = 315},
};

// Indexed by Panel in panelInfo(), so the entries keep the enum's order. A fixed panel is shown
// while its list's chosen index is in the mask: with "Do Watermark" at 1 the text panel shows, at
// 2 the image panel shows, and at 0 neither does. Format panels are instead picked by the Format
// list of the group named in formatOf.
constexpr PanelInfo kPanels[] = {
    {.panel = Panel::None},
    {.panel = Panel::InputFormat, .formatOf = "Input"},
    {.panel = Panel::OutputFormat, .formatOf = "Output"},
    {.panel = Panel::Frame, .scrollHeight = 310, .shownWhen = {"Frame", "Do Frame", bit(1)}},
    {.panel = Panel::WatermarkText, .scrollHeight = 610, .shownWhen = {"Watermark", "Do Watermark", bit(1)}},
    {.panel = Panel::WatermarkImage, .scrollHeight = 310, .shownWhen = {"Watermark", "Do Watermark", bit(2)}},
};
// clang-format on

// Lists of settings that have no keywords.
constexpr sv kUpdateRanges[] = {"Every day",      "Every week",     "Every month",
                                "Every 3 months", "Every 6 months", "Never"};
// Entries are text keys, and a List row stores the chosen index, so stored 0 means "Small";
// reordering the entries changes what stored values mean.
constexpr sv kIconSizes[] = {"Small", "Medium", "Large", "Extra Large", "Huge"};
// Index 0 is "Clean On Exit" and index 1 is "Keep Folders"; the setting holds that index.
constexpr sv kFolderHistory[] = {"Clean On Exit", "Keep Folders"};
// What a window run does with output names already taken; "Ask" puts the question each time.
constexpr sv kExistingOutput[] = {"Ask", "Overwrite", "Skip", "Rename"};

// Conditions shared by several rows; each mask lists the control values that enable the row.
// kRawSize is 0b110, so it holds while the "RAW Load As" index is 1 or 2, and not at 0 or 3.
constexpr When kRawSize{"Input", "RAW Load As", bit(1) | bit(2)};
constexpr When kRawTone{"Input", "RAW Load As", bit(4) | bit(5)};
// Bit 1 stands for a checked box, so rotation rows are enabled only while "Do Image Rotation" is
// ticked.
constexpr When kRotating{"Transform", "Do Image Rotation", bit(1)};
constexpr When kResizing{"Transform", "Do Image Resize", bit(1)};
constexpr When kThresholding{"Adjustment", "Do Image Threshold", bit(1)};
constexpr When kTextScaled{"Watermark", "Text Size", bit(1)};
constexpr When kImageScaled{"Watermark", "Image Size", bit(1)};
// Custom Timestamp is enabled only while the File Timestamp list has index 2.
constexpr When kCustomTime{"Advanced", "File Timestamp", bit(2)};
// Bit 0 stands for an unchecked box, so the WEBP Quality slider is enabled only while Lossless is
// off.
constexpr When kLossyWebp{"Output", "WEBP Lossless", bit(0)};

// The rows in page order. The Bits Per Pixel row of every output format is added before the
// format's own rows (bindings()).
// clang-format off
constexpr Binding kRows[] = {
    {.page = Page::General, .label = "Language", .control = Language, .group = "General", .key = "Language"},
    {.page = Page::General, .label = "Check for Updates", .control = List, .group = "General", .key = "Update Range", .choices = kUpdateRanges},
    {.page = Page::General, .label = "Save window position", .control = Check, .group = "General", .key = "Save Window Position"},

    {.page = Page::Interface, .label = "UI Theme", .control = Theme, .group = "Interface", .key = "UI Theme"},
    {.page = Page::Interface, .label = "UI Size", .control = List, .group = "Interface", .key = "UI Size", .choices = kIconSizes},

    {.page = Page::Input, .label = "Input Format", .control = InputFormat, .group = "Input", .key = "Format"},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "dds", .label = "Load As", .control = List, .group = "Input", .key = "DDS Load As"},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "gif", .label = "Frame Loading", .control = List, .group = "Input", .key = "GIF Frame Loading"},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "ico", .label = "Frame Loading", .control = List, .group = "Input", .key = "ICO Frame Loading"},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "raw", .label = "Load As", .control = List, .group = "Input", .key = "RAW Load As"},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "raw", .label = "Header Size", .control = Number, .group = "Input", .key = "RAW Header Size", .unit = "Bytes", .enabledWhen = kRawSize},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "raw", .label = "Image Width", .control = Number, .group = "Input", .key = "RAW Image Width", .unit = "Pixels", .enabledWhen = kRawSize},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "raw", .label = "Image Height", .control = Number, .group = "Input", .key = "RAW Image Height", .unit = "Pixels", .enabledWhen = kRawSize},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "raw", .label = "Tone Mapping", .control = List, .group = "Input", .key = "RAW Tone Mapping", .enabledWhen = kRawTone},
    {.page = Page::Input, .panel = Panel::InputFormat, .format = "tiff", .label = "Frame Loading", .control = List, .group = "Input", .key = "TIFF Frame Loading"},

    {.page = Page::Output, .label = "Output Format", .control = OutputFormat, .group = "Output", .key = "Format", .option = "--CONVERSION"},
    {.page = Page::Output, .label = "Alpha Background", .control = Backdrop, .group = "Output", .key = "Alpha Background"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "bmp", .label = "Compression", .control = List, .group = "Output", .key = "BMP Compression"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "bmp", .label = "Color Table", .control = List, .group = "Output", .key = "BMP Color Table"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "exr", .label = "Compression", .control = List, .group = "Output", .key = "EXR Compression"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jpg", .label = "Image Quality", .control = Slider, .group = "Output", .key = "JPG Quality"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jpg", .label = "Chroma Subsampling", .control = List, .group = "Output", .key = "JPG Chroma"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jpg", .label = "Save As", .control = List, .group = "Output", .key = "JPG Save As"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "png", .label = "Compression", .control = List, .group = "Output", .key = "PNG Compression"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "png", .label = "Interlaced", .control = Check, .group = "Output", .key = "PNG Interlaced"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "tga", .label = "Compression", .control = List, .group = "Output", .key = "TGA Compression"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "tiff", .label = "Compression", .control = List, .group = "Output", .key = "TIFF Compression"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "tiff", .label = "Color Model", .control = List, .group = "Output", .key = "TIFF Color Model"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "j2k", .label = "Compression Rate", .control = Number, .group = "Output", .key = "J2K Rate"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jng", .label = "Image Quality", .control = Slider, .group = "Output", .key = "JNG Quality"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jp2", .label = "Compression Rate", .control = Number, .group = "Output", .key = "JP2 Rate"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "jxr", .label = "Image Quality", .control = Slider, .group = "Output", .key = "JXR Quality"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "webp", .label = "Lossless", .control = Check, .group = "Output", .key = "WEBP Lossless"},
    {.page = Page::Output, .panel = Panel::OutputFormat, .format = "webp", .label = "Image Quality", .control = Slider, .group = "Output", .key = "WEBP Quality", .enabledWhen = kLossyWebp},

    {.page = Page::Transform, .label = "Image Rotation", .control = Check, .group = "Transform", .key = "Do Image Rotation"},
    {.page = Page::Transform, .label = "Rotation Type", .control = List, .group = "Transform", .key = "Image Rotation Type", .enabledWhen = kRotating},
    {.page = Page::Transform, .label = "Rotation Angle", .control = Slider, .group = "Transform", .key = "Image Rotation", .enabledWhen = kRotating},
    {.page = Page::Transform, .label = "Background Color", .control = Colour, .group = "Transform", .key = "Image Rotation Back Color", .enabledWhen = kRotating},
    {.page = Page::Transform, .label = "Image Resize", .control = Check, .group = "Transform", .key = "Do Image Resize"},
    {.page = Page::Transform, .label = "Image Width", .control = Number, .group = "Transform", .key = "Image Width", .unitKey = "Image Width Unit", .enabledWhen = kResizing},
    {.page = Page::Transform, .label = "Image Height", .control = Number, .group = "Transform", .key = "Image Height", .unitKey = "Image Height Unit", .enabledWhen = kResizing},
    {.page = Page::Transform, .label = "Keep Aspect Ratio", .control = Check, .group = "Transform", .key = "Keep Aspect Ratio", .enabledWhen = kResizing},
    {.page = Page::Transform, .label = "Resize Type", .control = List, .group = "Transform", .key = "Image Resize Type", .enabledWhen = kResizing},
    {.page = Page::Transform, .label = "Resize Algorithm", .control = List, .group = "Transform", .key = "Image Resize Algorithm", .enabledWhen = kResizing},
    {.page = Page::Transform, .label = "Image Flip Horizontal", .control = Check, .group = "Transform", .key = "Do Image Flip Horizontal"},
    {.page = Page::Transform, .label = "Image Flip Vertical", .control = Check, .group = "Transform", .key = "Do Image Flip Vertical"},

    {.page = Page::Adjustment, .label = "Image Brightness", .control = Slider, .group = "Adjustment", .key = "Image Brightness", .scale = Scale::Offset100},
    {.page = Page::Adjustment, .label = "Image Contrast", .control = Slider, .group = "Adjustment", .key = "Image Contrast", .scale = Scale::Offset100},
    {.page = Page::Adjustment, .label = "Image Gamma", .control = Slider, .group = "Adjustment", .key = "Image Gamma", .scale = Scale::Hundredths},
    {.page = Page::Adjustment, .label = "Image Invert", .control = Check, .group = "Adjustment", .key = "Image Invert"},
    {.page = Page::Adjustment, .label = "Image Greyscale", .control = Check, .group = "Adjustment", .key = "Do Image Greyscale"},
    {.page = Page::Adjustment, .label = "Image Threshold", .control = Check, .group = "Adjustment", .key = "Do Image Threshold"},
    {.page = Page::Adjustment, .label = "Threshold Level", .control = Slider, .group = "Adjustment", .key = "Image Threshold", .enabledWhen = kThresholding},

    {.page = Page::Frame, .label = "Frame Type", .control = List, .group = "Frame", .key = "Do Frame"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Left", .control = Number, .group = "Frame", .key = "Solid Left", .unit = "Pixels"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Right", .control = Number, .group = "Frame", .key = "Solid Right", .unit = "Pixels"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Top", .control = Number, .group = "Frame", .key = "Solid Top", .unit = "Pixels"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Bottom", .control = Number, .group = "Frame", .key = "Solid Bottom", .unit = "Pixels"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Left Color", .control = Colour, .group = "Frame", .key = "Solid Left Color"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Right Color", .control = Colour, .group = "Frame", .key = "Solid Right Color"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Top Color", .control = Colour, .group = "Frame", .key = "Solid Top Color"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Bottom Color", .control = Colour, .group = "Frame", .key = "Solid Bottom Color"},
    {.page = Page::Frame, .panel = Panel::Frame, .label = "Opacity", .control = Slider, .group = "Frame", .key = "Solid Opacity"},

    {.page = Page::Watermark, .label = "Watermark Type", .control = List, .group = "Watermark", .key = "Do Watermark"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Text", .control = Text, .group = "Watermark", .key = "Text"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font", .control = Font, .group = "Watermark", .key = "Font", .historyKey = "Fonts"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font Size", .control = Number, .group = "Watermark", .key = "Font Size", .unit = "Points"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font Leading", .control = Number, .group = "Watermark", .key = "Font Leading", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font Color", .control = History, .group = "Watermark", .key = "Font Color", .historyKey = "Font Colors"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font Style", .control = List, .group = "Watermark", .key = "Font Style"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Font Effect", .control = List, .group = "Watermark", .key = "Font Effect"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Antialiasing", .control = Check, .group = "Watermark", .key = "Text Antialiasing"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Text Alignment", .control = List, .group = "Watermark", .key = "Text Alignment"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Text Padding", .control = Number, .group = "Watermark", .key = "Text Padding", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Text Opacity", .control = Slider, .group = "Watermark", .key = "Text Opacity"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Background Color", .control = History, .group = "Watermark", .key = "Back Color", .historyKey = "Back Colors"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Background Opacity", .control = Slider, .group = "Watermark", .key = "Back Opacity"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Boundary", .control = List, .group = "Watermark", .key = "Text Boundary"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Position", .control = List, .group = "Watermark", .key = "Text Position"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "X-Offset", .control = Number, .group = "Watermark", .key = "Text X Offset", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Y-Offset", .control = Number, .group = "Watermark", .key = "Text Y Offset", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Rotation Angle", .control = Slider, .group = "Watermark", .key = "Text Rotation"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Size", .control = List, .group = "Watermark", .key = "Text Size"},
    {.page = Page::Watermark, .panel = Panel::WatermarkText, .label = "Scale", .control = Spin, .group = "Watermark", .key = "Text Scale", .unit = "Percent", .enabledWhen = kTextScaled},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Image", .control = Image, .group = "Watermark", .key = "Image"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Image Greyscale", .control = Check, .group = "Watermark", .key = "Image Greyscale"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Opacity", .control = Slider, .group = "Watermark", .key = "Image Opacity"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Boundary", .control = List, .group = "Watermark", .key = "Image Boundary"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Position", .control = List, .group = "Watermark", .key = "Image Position"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "X-Offset", .control = Number, .group = "Watermark", .key = "Image X Offset", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Y-Offset", .control = Number, .group = "Watermark", .key = "Image Y Offset", .unit = "Pixels"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Rotation Angle", .control = Slider, .group = "Watermark", .key = "Image Rotation"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Size", .control = List, .group = "Watermark", .key = "Image Size"},
    {.page = Page::Watermark, .panel = Panel::WatermarkImage, .label = "Scale", .control = Spin, .group = "Watermark", .key = "Image Scale", .unit = "Percent", .enabledWhen = kImageScaled},

    {.page = Page::Advanced, .label = "Filename Mask", .control = Text, .group = "Advanced", .key = "Filename Mask"},
    {.page = Page::Advanced, .label = "File Timestamp", .control = List, .group = "Advanced", .key = "File Timestamp"},
    {.page = Page::Advanced, .label = "Custom Timestamp", .control = Date, .group = "Advanced", .key = "Custom Timestamp", .enabledWhen = kCustomTime},
    {.page = Page::Advanced, .label = "Out Folders History", .control = List, .group = "Advanced", .key = "Out Folders History", .choices = kFolderHistory},
    {.page = Page::Advanced, .label = "Out Folders Number", .control = Slider, .group = "Advanced", .key = "Out Folders Number"},
    {.page = Page::Advanced, .label = "Keep Subfolders", .control = Check, .group = "Advanced", .key = "Keep Subfolders"},
    {.page = Page::Advanced, .label = "On Existing Output", .control = Words, .group = "Output", .key = "On Existing Output", .choices = kExistingOutput},
};
// clang-format on

// The rows of kRows with, after the output format list, each output format's panel: its Bits
// Per Pixel row, then the format's rows of kRows.
std::vector<Binding> buildBindings() {
    // Output-format rows are skipped in kRows' order and emitted again, grouped by format, right
    // after the OutputFormat row, following outputFormatTable()'s order. A kRows row whose
    // extension is not in that table is therefore never added. For jpg the result is Bits Per
    // Pixel, Image Quality, Chroma Subsampling, Save As, and Alpha Background comes after all the
    // panels. Input format rows keep their place.
    std::vector<Binding> rows;
    for (const Binding& row : kRows) {
        if (row.panel == Panel::OutputFormat) continue;
        rows.push_back(row);
        // Only the output format list row is followed by the panels.
        if (row.control != OutputFormat) continue;
        for (const quorlin::OutputFormat& f : outputFormatTable()) {
            // The Bpp row's key comes from the format's own bits-per-pixel setting, so each
            // format's row edits a separate setting.
            rows.push_back({.page = Page::Output,
                            .panel = Panel::OutputFormat,
                            .format = f.extension,
                            .label = "Bits Per Pixel",
                            .control = Bpp,
                            .group = "Output",
                            .key = fieldFor(f.bppSetting).key});
            // A second pass over kRows per format keeps that format's rows in their table order.
            for (const Binding& own : kRows)
                if (own.panel == Panel::OutputFormat && own.format == f.extension) rows.push_back(own);
        }
    }
    return rows;
}

// Looks a setting up in the settings table. When findField finds nothing, one shared default
// FieldInfo is returned, so callers always receive a valid reference.
const FieldInfo& field(sv group, sv key) {
    static const FieldInfo none{};
    const FieldInfo* f = findField(group, key);
    return f != nullptr ? *f : none;
}

// Entry i is the window text of the i-th keyword that windowKeywords returns for the set and
// format; this is what makes a List index stand for a keyword.
std::vector<sv> windowTexts(KeywordSet set, sv format) {
    std::vector<sv> texts;
    for (const Keyword* k : windowKeywords(set, format))
        texts.push_back(k->windowText);
    return texts;
}

} // namespace

// All nine pages, in Page order.
std::span<const PageInfo> pages() { return kPages; }

// kPages is written in Page order, so the enum value is the array index. The precondition is that
// page is one of the nine enumerators.
const PageInfo& pageInfo(Page page) { return kPages[static_cast<std::size_t>(page)]; }

// Same scheme as pageInfo: kPanels is in Panel order, and panel must be one of its six
// enumerators.
const PanelInfo& panelInfo(Panel panel) { return kPanels[static_cast<std::size_t>(panel)]; }

// Built on the first call and kept in a function-local static for the rest of the program, so the
// expansion runs once and the returned span stays valid. The language guarantees that only one
// thread performs that initialisation.
std::span<const Binding> bindings() {
    static const std::vector<Binding> rows = buildBindings();
    return rows;
}

// Each looks up the setting named by the row's group plus its key, unit key or history key. A row
// without a unit or history setting gets whatever field() returns for an empty key.
const FieldInfo& fieldOf(const Binding& b) { return field(b.group, b.key); }
const FieldInfo& unitFieldOf(const Binding& b) { return field(b.group, b.unitKey); }
const FieldInfo& historyFieldOf(const Binding& b) { return field(b.group, b.historyKey); }

// A row's own option, such as "--CONVERSION" on the Output Format row, takes precedence over its
// setting's option.
std::string_view optionOf(const Binding& b) { return b.option.empty() ? fieldOf(b).option : b.option; }

std::string tooltipOf(const Binding& b) {
    const std::string_view option = optionOf(b);
    // With no option, the tooltip falls back to the window help text of the setting itself, looked
    // up by group and key.
    if (option.empty()) return std::string(firstSentence(windowSettingHelp(b.group, b.key)));
    return std::string(firstSentence(optionHelpText(option)));
}

std::vector<std::string_view> listEntries(const Binding& b) {
    const KeywordSet set = fieldOf(b).keywords;
    // A keyword set takes precedence over choices, and the row's format selects its slice of a
    // shared set. A row with neither gets an empty list.
    if (set != KeywordSet::None) return windowTexts(set, b.format);
    return {b.choices.begin(), b.choices.end()};
}

std::vector<std::string_view> unitEntries(const Binding& b) {
    // Without a unit setting the list holds just the fixed unit. For a row that declares none,
    // such as J2K Rate, that is one empty text key. A unit setting's keywords are taken without
    // any format slice.
    if (b.unitKey.empty()) return {b.unit};
    return windowTexts(unitFieldOf(b).keywords, {});
}

bool holds(const When& w, int value) {
    if (w.key.empty()) return true;
    // Values outside 0..31 (for example -1 from a list with nothing chosen) never hold, which also
    // keeps bit() defined. With kRawSize's mask of 6, value 2 gives 4 & 6 != 0 and holds, while
    // value 0 gives 1 & 6 == 0.
    return value >= 0 && value < 32 && (w.mask & bit(value)) != 0;
}

// Brightness -100..100 maps to track 0..200, and gamma 2.2 maps to 220. std::lround rounds halves
// away from zero, so a Plain value of 2.5 becomes 3.
int trackFromValue(Scale scale, double value) {
    switch (scale) {
    case Scale::Offset100: return static_cast<int>(std::lround(value)) + 100;
    case Scale::Hundredths: return static_cast<int>(std::lround(value * 100));
    case Scale::Plain: break;
    }
    return static_cast<int>(std::lround(value));
}

double valueFromTrack(Scale scale, int track) {
    switch (scale) {
    case Scale::Offset100: return track - 100;
    case Scale::Hundredths: return track / 100.0;
    case Scale::Plain: break;
    }
    return track;
}

// A setting without a range in the table yields a default-constructed Range.
Range sliderRange(const Binding& b) { return fieldOf(b).range.value_or(Range{}); }
// Range ends go through the row's scale, so a -100..100 setting on an Offset100 row gives a track
// of 0..200.
int trackMin(const Binding& b) { return trackFromValue(b.scale, sliderRange(b).min); }
int trackMax(const Binding& b) { return trackFromValue(b.scale, sliderRange(b).max); }

std::optional<int> gammaHundredths(std::string_view text) {
    // Leading and trailing blanks are removed first; text left empty means no number.
    const std::string t(trimBlanks(text));
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod reads the longest leading number and ignores the rest, so "1.5x" gives 150. It uses
    // the C locale's decimal point.
    const double value = std::strtod(t.c_str(), &end);
    // If nothing was consumed there is no number; infinities and NaN are refused as well.
    if (end == t.c_str() || !std::isfinite(value)) return std::nullopt;
    const Range range = fieldFor(&Settings::gamma).range.value_or(Range{});
    // Clamping to ±2e9 before the cast keeps inputs like "1e300" inside int. The result is then
    // held to the gamma range in hundredths, and "2.345" rounds to 235.
    const int hundredths = static_cast<int>(std::clamp(std::round(value * 100), -2e9, 2e9));
    return std::clamp(hundredths, trackFromValue(Scale::Hundredths, range.min),
                      trackFromValue(Scale::Hundredths, range.max));
}

// A '+' sign, or any character other than a digit after the optional '-', ends reading. So "12px"
// gives 12, "+5" gives 0, and "-" gives 0.
std::int64_t numberFromText(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping the accumulator at 2^32 after each digit keeps it far below int64 overflow
        // however many digits follow.
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    // The cap still exceeds the int32 range, so clamping yields the limits: "99999999999" gives
    // 2147483647 and "-99999999999" gives -2147483648.
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

Rgb colourFromText(std::string_view text) {
    // Any length other than six, including an empty text, gives black.
    if (text.size() != 6) return {};
    std::uint8_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        unsigned v = 0;
        const char* first = text.data() + 2 * i;
        const auto [ptr, ec] = std::from_chars(first, first + 2, v, 16);
        // from_chars must consume both characters of the pair, so "F" followed by a non-hex
        // character fails and the whole colour becomes black. The unsigned type makes a '-' fail.
        // Lower-case digits are accepted, so "ff8000" reads as 255, 128, 0.
        if (ec != std::errc{} || ptr != first + 2) return {};
        parts[i] = static_cast<std::uint8_t>(v);
    }
    return {parts[0], parts[1], parts[2]};
}

// %02X writes two upper-case digits per channel, six characters plus the terminator, which fit the
// 8-byte buffer. The output reads back unchanged through colourFromText.
std::string colourText(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// Exact matches only, among 19 named colours: FF8000 gives "Orange", while FF8001 gives "".
std::string_view colourNameKey(Rgb c) {
    struct Named {
        Rgb rgb;
        sv key;
    };
    static constexpr Named kNames[] = {
        {{0x00, 0x00, 0x00}, "Black"},  {{0xC0, 0xC0, 0xC0}, "Silver"},  {{0x80, 0x80, 0x80}, "Gray"},
        {{0xFF, 0xFF, 0xFF}, "White"},  {{0x80, 0x00, 0x00}, "Maroon"},  {{0xFF, 0x00, 0x00}, "Red"},
        {{0x80, 0x00, 0x80}, "Purple"}, {{0xFF, 0x00, 0xFF}, "Fuchsia"}, {{0x00, 0x80, 0x00}, "Green"},
        {{0x00, 0xFF, 0x00}, "Lime"},   {{0x80, 0x80, 0x00}, "Olive"},   {{0xFF, 0xFF, 0x00}, "Yellow"},
        {{0x00, 0x00, 0x80}, "Navy"},   {{0x00, 0x00, 0xFF}, "Blue"},    {{0x00, 0x80, 0x80}, "Teal"},
        {{0x00, 0xFF, 0xFF}, "Aqua"},   {{0xFF, 0x80, 0x00}, "Orange"},  {{0x80, 0x40, 0x00}, "Brown"},
        {{0x80, 0x00, 0xFF}, "Violet"},
    };
    for (const Named& n : kNames)
        if (n.rgb == c) return n.key;
    // Any colour not in the table gets the empty key.
    return {};
}

// " 8, 24,,32 " gives "8", "24" and "32". Blank-only entries are dropped, and an empty text gives
// no entries.
std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t comma = list.find(',');
        const sv entry = trimBlanks(list.substr(0, comma));
        if (!entry.empty()) out.emplace_back(entry);
        // substr with npos takes the rest of the text, so the last entry is stored before the loop
        // stops.
        if (comma == sv::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

// TAB, CR and LF are removed anywhere in the text, not only at its ends. The second trim catches
// blanks that reach an end only after those characters are gone.
std::string cleanText(std::string_view text) {
    std::string out;
    for (char c : trimBlanks(text))
        if (c != '\t' && c != '\r' && c != '\n') out += c;
    return std::string(trimBlanks(out));
}

// Returns pointers into packs, valid only while that vector is left unchanged.
std::vector<const ThemePack*> themeEntries(const std::vector<ThemePack>& packs) {
    std::vector<const ThemePack*> sorted;
    for (const ThemePack& p : packs)
        sorted.push_back(&p);
    // The stable sort keeps the scan order for keys that differ only in case.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ThemePack* a, const ThemePack* b) {
        return toUpper(a->key) < toUpper(b->key);
    });
    // Packs without a display name are dropped after sorting, which leaves the remaining order as
    // sorted.
    std::erase_if(sorted, [](const ThemePack* p) { return p->displayName.empty(); });
    return sorted;
}

// Each entry passes through numberFromText, so "8,24" gives 8 and 24, and an entry without leading
// digits gives 0. The int cast cannot truncate because that function clamps to 32 bits.
std::vector<int> bppEntries(std::string_view extension) {
    std::vector<int> out;
    for (const std::string& n : splitList(allowedBpp(extension)))
        out.push_back(static_cast<int>(numberFromText(n)));
    return out;
}

// Gamma is compared exactly against 1.0f. An untouched gamma slider at track 100 converts to
// exactly 1.0, so it does not switch correction on.
bool needsColourCorrection(const Settings& s) {
    return s.brightness != 0 || s.contrast != 0 || s.gamma != 1.0f || s.invert != 0;
}

} // namespace quorlin::gui::prefs
