#include "gui/prefs/preferences_bindings.h"

#include "settings/formats.h"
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

constexpr sv kPages[] = {"General",    "Interface", "Input",     "Output",  "Transform",
                         "Adjustment", "Frame",     "Watermark", "Advanced"};

constexpr sv kUpdateRanges[] = {"Every day",      "Every week",     "Every month",
                                "Every 3 months", "Every 6 months", "Never"};
constexpr sv kIconSizes[] = {"Small", "Medium", "Large", "Extra Large", "Huge"};
constexpr sv kDdsLoadAs[] = {"Auto", "BGRA", "RGBA"};
constexpr sv kFrameLoading[] = {"All Frames", "First Frame", "Middle Frame", "Last Frame", "Random Frame"};
constexpr sv kRawLoadAs[] = {"Auto", "RGB8", "RGB16", "RGB24", "RGB48HS", "RGB48"};
constexpr sv kToneMapping[] = {"None", "Linear", "Adaptive Logarithmic", "DR Reduction", "Gradient Domain"};
constexpr sv kBmpCompression[] = {"None", "RLE"};
constexpr sv kColorTable[] = {"Auto", "Exact"};
constexpr sv kExrCompression[] = {"None", "ZIP", "PIZ", "PXR24", "B44"};
constexpr sv kChroma[] = {"None", "Low", "Medium", "High"};
constexpr sv kSaveAs[] = {"Baseline Standard", "Baseline Simple", "Baseline Optimized", "Progressive"};
constexpr sv kPngCompression[] = {"None", "ZLIB1", "ZLIB6", "ZLIB9"};
constexpr sv kTiffCompression[] = {"None",         "CCITTFAX3", "CCITTFAX4", "PACKBITS", "DEFLATE",
                                   "ADOBEDEFLATE", "LZW",       "JPEG",      "LOGLUV"};
constexpr sv kColorModel[] = {"RGB", "CMYK"};
constexpr sv kRotationTypes[] = {"Simple Rotation", "Advanced Rotation"};
constexpr sv kUnits[] = {"Pixels", "Percent"};
constexpr sv kResizeTypes[] = {"All Images", "Large Images"};
constexpr sv kAlgorithms[] = {"Box", "Bilinear", "Bspline", "Bicubic", "Catmullrom", "Lanczos"};
constexpr sv kFrameTypes[] = {"None", "Frame Solid"};
constexpr sv kWatermarkTypes[] = {"None", "Watermark Text", "Watermark Image"};
constexpr sv kFontStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr sv kFontEffects[] = {"None", "Underline", "Strikeout"};
constexpr sv kAlignments[] = {"Align Left", "Align Center", "Align Right"};
constexpr sv kBoundaries[] = {"Bound Image", "Bound Frame"};
constexpr sv kPositions[] = {"Top-Left",     "Top-Center",  "Top-Right",     "Middle-Left", "Middle-Center",
                             "Middle-Right", "Bottom-Left", "Bottom-Center", "Bottom-Right"};
constexpr sv kSizes[] = {"Fixed"};
constexpr sv kTimestamps[] = {"Current", "Original", "Custom"};
constexpr sv kFolderHistory[] = {"Clean On Exit", "Keep Folders"};

constexpr std::uint32_t bit(int value) { return 1u << value; }

// Rows of a page or of one of its fixed panels.
struct RowSpec {
    sv label;
    Control control;
    sv key;
    std::span<const sv> choices = {};
    int min = 0;
    int max = 0;
    Scale scale = Scale::Plain;
    sv unit = {};
    sv unitKey = {};
    sv historyKey = {};
    When enabledWhen = {};
    When shownWhen = {};
};

void add(std::vector<Binding>& out, int page, Panel panel, sv format, sv group,
         std::initializer_list<RowSpec> rows) {
    for (const RowSpec& r : rows)
        out.push_back(Binding{page, panel, format, r.label, r.control, group, r.key, r.choices, r.min, r.max,
                              r.scale, r.unit, r.unitKey, r.historyKey, r.enabledWhen, r.shownWhen});
}

// The further rows of an output format's panel, after its Bits Per Pixel row.
void addOutputRows(std::vector<Binding>& out, sv ext) {
    const auto rows = [&](std::initializer_list<RowSpec> r) {
        add(out, 3, Panel::OutputFormat, ext, "Output", r);
    };
    if (ext == "bmp")
        rows({{"Compression", List, "BMP Compression", kBmpCompression},
              {"Color Table", List, "BMP Color Table", kColorTable}});
    else if (ext == "exr")
        rows({{"Compression", List, "EXR Compression", kExrCompression}});
    else if (ext == "jpg")
        rows({{"Image Quality", Slider, "JPG Quality", {}, 1, 100},
              {"Chroma Subsampling", List, "JPG Chroma", kChroma},
              {"Save As", List, "JPG Save As", kSaveAs}});
    else if (ext == "png")
        rows({{"Compression", List, "PNG Compression", kPngCompression},
              {"Interlaced", Check, "PNG Interlaced"}});
    else if (ext == "tga")
        rows({{"Compression", List, "TGA Compression", kBmpCompression}});
    else if (ext == "tiff")
        rows({{"Compression", List, "TIFF Compression", kTiffCompression},
              {"Color Model", List, "TIFF Color Model", kColorModel}});
}

std::vector<Binding> buildBindings() {
    std::vector<Binding> b;
    const auto page = [&](int p, sv group, std::initializer_list<RowSpec> rows) {
        add(b, p, Panel::Page, {}, group, rows);
    };

    page(0, "General",
         {{"Language", Language, "Language"},
          {"Check for Updates", List, "Update Range", kUpdateRanges},
          {"Save window position", Check, "Save Window Position"}});
    page(1, "Interface", {{"UI Theme", Theme, "UI Theme"}, {"UI Size", List, "UI Size", kIconSizes}});

    page(2, "Input", {{"Input Format", InputFormat, "Format"}});
    add(b, 2, Panel::InputFormat, "dds", "Input", {{"Load As", List, "DDS Load As", kDdsLoadAs}});
    add(b, 2, Panel::InputFormat, "gif", "Input",
        {{"Frame Loading", List, "GIF Frame Loading", kFrameLoading}});
    add(b, 2, Panel::InputFormat, "ico", "Input",
        {{"Frame Loading", List, "ICO Frame Loading", kFrameLoading}});
    const When rawSize{"Input", "RAW Load As", bit(1) | bit(2)};
    const When rawTone{"Input", "RAW Load As", bit(4) | bit(5)};
    add(b, 2, Panel::InputFormat, "raw", "Input",
        {{"Load As", List, "RAW Load As", kRawLoadAs},
         {"Header Size", Number, "RAW Header Size", {}, 0, 0, Scale::Plain, "Bytes", {}, {}, rawSize},
         {"Image Width", Number, "RAW Image Width", {}, 0, 0, Scale::Plain, "Pixels", {}, {}, rawSize},
         {"Image Height", Number, "RAW Image Height", {}, 0, 0, Scale::Plain, "Pixels", {}, {}, rawSize},
         {"Tone Mapping", List, "RAW Tone Mapping", kToneMapping, 0, 0, Scale::Plain, {}, {}, {}, rawTone}});
    add(b, 2, Panel::InputFormat, "tiff", "Input",
        {{"Frame Loading", List, "TIFF Frame Loading", kFrameLoading}});

    page(3, "Output", {{"Output Format", OutputFormat, "Format"}});
    for (const quorlin::OutputFormat& f : outputFormatTable()) {
        const std::string key = toUpper(f.extension) + " BPP";
        const FieldInfo* field = findField("Output", key);
        add(b, 3, Panel::OutputFormat, f.extension, "Output", {{"Bits Per Pixel", Bpp, field->key}});
        addOutputRows(b, f.extension);
    }

    const When rotating{"Transform", "Do Image Rotation", bit(1)};
    const When resizing{"Transform", "Do Image Resize", bit(1)};
    page(
        4, "Transform",
        {{"Image Rotation", Check, "Do Image Rotation"},
         {"Rotation Type",
          List,
          "Image Rotation Type",
          kRotationTypes,
          0,
          0,
          Scale::Plain,
          {},
          {},
          {},
          rotating},
         {"Rotation Angle", Slider, "Image Rotation", {}, 0, 360, Scale::Plain, {}, {}, {}, rotating},
         {"Background Color",
          Colour,
          "Image Rotation Back Color",
          {},
          0,
          0,
          Scale::Plain,
          {},
          {},
          {},
          rotating},
         {"Image Resize", Check, "Do Image Resize"},
         {"Image Width", Number, "Image Width", {}, 0, 0, Scale::Plain, {}, "Image Width Unit", {}, resizing},
         {"Image Height",
          Number,
          "Image Height",
          {},
          0,
          0,
          Scale::Plain,
          {},
          "Image Height Unit",
          {},
          resizing},
         {"Keep Aspect Ratio", Check, "Keep Aspect Ratio", {}, 0, 0, Scale::Plain, {}, {}, {}, resizing},
         {"Resize Type", List, "Image Resize Type", kResizeTypes, 0, 0, Scale::Plain, {}, {}, {}, resizing},
         {"Resize Algorithm",
          List,
          "Image Resize Algorithm",
          kAlgorithms,
          0,
          0,
          Scale::Plain,
          {},
          {},
          {},
          resizing},
         {"Image Flip Horizontal", Check, "Do Image Flip Horizontal"},
         {"Image Flip Vertical", Check, "Do Image Flip Vertical"}});

    page(5, "Adjustment",
         {{"Image Brightness", Slider, "Image Brightness", {}, -100, 100, Scale::Offset100},
          {"Image Contrast", Slider, "Image Contrast", {}, -100, 100, Scale::Offset100},
          {"Image Gamma", Slider, "Image Gamma", {}, 1, 999, Scale::Hundredths},
          {"Image Invert", Check, "Image Invert"},
          {"Image Greyscale", Check, "Do Image Greyscale"},
          {"Image Threshold", Check, "Do Image Threshold"},
          {"Threshold Level",
           Slider,
           "Image Threshold",
           {},
           0,
           255,
           Scale::Plain,
           {},
           {},
           {},
           {"Adjustment", "Do Image Threshold", bit(1)}}});

    page(6, "Frame", {{"Frame Type", List, "Do Frame", kFrameTypes}});
    add(b, 6, Panel::Frame, {}, "Frame",
        {{"Left", Number, "Solid Left", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Right", Number, "Solid Right", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Top", Number, "Solid Top", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Bottom", Number, "Solid Bottom", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Left Color", Colour, "Solid Left Color"},
         {"Right Color", Colour, "Solid Right Color"},
         {"Top Color", Colour, "Solid Top Color"},
         {"Bottom Color", Colour, "Solid Bottom Color"},
         {"Opacity", Slider, "Solid Opacity", {}, 1, 255}});

    page(7, "Watermark", {{"Watermark Type", List, "Do Watermark", kWatermarkTypes}});
    add(b, 7, Panel::WatermarkText, {}, "Watermark",
        {{"Text", Text, "Text"},
         {"Font", Font, "Font", {}, 0, 0, Scale::Plain, {}, {}, "Fonts"},
         {"Font Size", Number, "Font Size", {}, 0, 0, Scale::Plain, "Points"},
         {"Font Leading", Number, "Font Leading", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Font Color", History, "Font Color", {}, 0, 0, Scale::Plain, {}, {}, "Font Colors"},
         {"Font Style", List, "Font Style", kFontStyles},
         {"Font Effect", List, "Font Effect", kFontEffects},
         {"Antialiasing", Check, "Text Antialiasing"},
         {"Text Alignment", List, "Text Alignment", kAlignments},
         {"Text Padding", Number, "Text Padding", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Text Opacity", Slider, "Text Opacity", {}, 1, 255},
         {"Background Color", History, "Back Color", {}, 0, 0, Scale::Plain, {}, {}, "Back Colors"},
         {"Background Opacity", Slider, "Back Opacity", {}, 1, 255},
         {"Boundary", List, "Text Boundary", kBoundaries},
         {"Position", List, "Text Position", kPositions},
         {"X-Offset", Number, "Text X Offset", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Y-Offset", Number, "Text Y Offset", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Rotation Angle", Slider, "Text Rotation", {}, 0, 360},
         {"Size", List, "Text Size", kSizes},
         {"Scale",
          Slider,
          "Text Scale",
          {},
          1,
          200,
          Scale::Plain,
          {},
          {},
          {},
          {},
          {"Watermark", "Text Size", bit(1)}}});
    add(b, 7, Panel::WatermarkImage, {}, "Watermark",
        {{"Image", Image, "Image"},
         {"Image Greyscale", Check, "Image Greyscale"},
         {"Opacity", Slider, "Image Opacity", {}, 1, 255},
         {"Boundary", List, "Image Boundary", kBoundaries},
         {"Position", List, "Image Position", kPositions},
         {"X-Offset", Number, "Image X Offset", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Y-Offset", Number, "Image Y Offset", {}, 0, 0, Scale::Plain, "Pixels"},
         {"Rotation Angle", Slider, "Image Rotation", {}, 0, 360},
         {"Size", List, "Image Size", kSizes},
         {"Scale",
          Slider,
          "Image Scale",
          {},
          1,
          200,
          Scale::Plain,
          {},
          {},
          {},
          {},
          {"Watermark", "Image Size", bit(1)}}});

    page(8, "Advanced",
         {{"Filename Mask", Text, "Filename Mask"},
          {"File Timestamp", List, "File Timestamp", kTimestamps},
          {"Custom Timestamp",
           Date,
           "Custom Timestamp",
           {},
           0,
           0,
           Scale::Plain,
           {},
           {},
           {},
           {"Advanced", "File Timestamp", bit(2)}},
          {"Out Folders History", List, "Out Folders History", kFolderHistory},
          {"Out Folders Number", Slider, "Out Folders Number", {}, 1, 50},
          {"Keep Subfolders", Check, "Keep Subfolders"}});
    return b;
}

const FieldInfo& field(sv group, sv key) {
    static const FieldInfo none{};
    const FieldInfo* f = findField(group, key);
    return f != nullptr ? *f : none;
}

} // namespace

std::span<const std::string_view> pageNames() { return kPages; }

std::span<const Binding> bindings() {
    static const std::vector<Binding> rows = buildBindings();
    return rows;
}

std::span<const std::string_view> resizeUnits() { return kUnits; }

const FieldInfo& fieldOf(const Binding& b) { return field(b.group, b.key); }
const FieldInfo& unitFieldOf(const Binding& b) { return field(b.group, b.unitKey); }
const FieldInfo& historyFieldOf(const Binding& b) { return field(b.group, b.historyKey); }

bool holds(const When& w, int value) {
    if (w.key.empty()) return true;
    return value >= 0 && value < 32 && (w.mask & bit(value)) != 0;
}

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

int trackMin(const Binding& b) { return b.scale == Scale::Offset100 ? b.min + 100 : b.min; }
int trackMax(const Binding& b) { return b.scale == Scale::Offset100 ? b.max + 100 : b.max; }

std::optional<int> gammaHundredths(std::string_view text) {
    const std::string t(trimBlanks(text));
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(value)) return std::nullopt;
    const double hundredths = std::round(value * 100);
    return static_cast<int>(std::clamp(hundredths, 1.0, 999.0));
}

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
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

Rgb colourFromText(std::string_view text) {
    if (text.size() != 6) return {};
    std::uint8_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        unsigned v = 0;
        const char* first = text.data() + 2 * i;
        const auto [ptr, ec] = std::from_chars(first, first + 2, v, 16);
        if (ec != std::errc{} || ptr != first + 2) return {};
        parts[i] = static_cast<std::uint8_t>(v);
    }
    return {parts[0], parts[1], parts[2]};
}

std::string colourText(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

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
    return {};
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t comma = list.find(',');
        const sv entry = trimBlanks(list.substr(0, comma));
        if (!entry.empty()) out.emplace_back(entry);
        if (comma == sv::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

std::string cleanText(std::string_view text) {
    std::string out;
    for (char c : trimBlanks(text))
        if (c != '\t' && c != '\r' && c != '\n') out += c;
    return std::string(trimBlanks(out));
}

std::vector<const ThemePack*> themeEntries(const std::vector<ThemePack>& packs) {
    std::vector<const ThemePack*> sorted;
    for (const ThemePack& p : packs)
        sorted.push_back(&p);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ThemePack* a, const ThemePack* b) {
        return toUpper(a->key) < toUpper(b->key);
    });
    std::erase_if(sorted, [](const ThemePack* p) { return p->displayName.empty(); });
    return sorted;
}

std::vector<int> bppEntries(std::string_view extension) {
    std::vector<int> out;
    for (const std::string& n : splitList(allowedBpp(extension)))
        out.push_back(static_cast<int>(numberFromText(n)));
    return out;
}

bool needsColourCorrection(const Settings& s) {
    return s.brightness != 0 || s.contrast != 0 || s.gamma != 1.0f || s.invert != 0;
}

} // namespace quorlin::gui::prefs
