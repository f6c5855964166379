#include "doc/manpage.h"

#include "cli/options.h"
#include "settings/formats.h"
#include "settings/keywords.h"
#include "settings/product.h"
#include "settings/settings.h"
#include "settings/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>

namespace quorlin::manpage {
namespace {

// One sentence per option name (upper case). For a first-parameter switch the key is the first
// of its names; `value` names the value of run options and switches that take one.
struct Sentence {
    std::string_view name;
    std::string_view value;
    std::string_view text;
};

constexpr Sentence kSentences[] = {
    // Run options
    {"--INPUT", "FILE",
     "What to convert: a Targa image (.tga, .targa), a list file (.txt or .lst, one path a line) or a "
     "folder, whose Targa files are converted together with those of all its subfolders. A path with an "
     "extension is taken for a file, any other for a folder. Relative paths start from the current "
     "directory; a folder beginning with .. is refused. Without this option nothing is converted."},
    {"--OUTPUT", "PATH",
     "The output folder. It must exist; it is never created. Default: the folder of the input file, or "
     "the input folder."},
    {"--CONVERSION", "STR",
     "The output format, named by its extension and compared exactly. This build writes jpg, the "
     "default; any other value is refused."},
    {"--PROFILE", "FILE",
     "Applies the [CLI] section of the INI file FILE where the option stands: options before it are "
     "overwritten by the file, options after it overwrite the file's values. A file that cannot be read "
     "ends the program with \"Error: Invalid profile file\". See PROFILES below."},
    {"--DEBUG", "",
     "Prints every setting before the run and every file's fate (Processing, Saving As, OK or Not OK)."},
    {"--QUIET", "",
     "Prints only errors and the lines of a run that did not convert everything: no banner, no "
     "progress lines and no status line."},
    {"--PAUSE", "",
     "Prints \"Press any key to exit.\" at the end and waits for a key. When standard input is not a "
     "terminal it does not wait."},
    {"--JOBS", "N",
     "Converts on N threads (NUM, at least 1; at most 256 are used). Default: one per processor core. "
     "Names, numbers, printed lines and pixels are the same for every N."},
    {"--DRY-RUN", "",
     "Converts nothing and writes nothing: prints, for every listed file, the input path, a tab, the "
     "output path, a tab and new or overwrite."},
    {"--REPORT", "FILE",
     "Writes FILE after the run, one tab-separated line per listed file: input, output, converted or "
     "failed, the reason, milliseconds, output width and height. The file is replaced whole."},
    {"--ON-EXIST", "WORD",
     "What to do when an output name is taken: overwrite it (the default); skip the file and leave the "
     "existing output alone (the file counts as converted); rename later files of the batch that share a "
     "name to \"name (2).jpg\", \"name (3).jpg\" and so on; or fail the run before anything is written "
     "when two inputs share an output name."},
    // First-parameter switches
    {"-U", "", "Opens the uninstall window of the window face."},
    {"-T", "FOLDER", "Screenshot mode of the window face: saves pictures of the main window into FOLDER."},
    {"-V", "", "Prints the version (@VERSION@) and exits."},
    {"-H", "", "Prints a short help text and exits."},
    // JPEG output
    {"--JPG-QUALITY", "", "JPEG quality, 1 to 100; other values are refused when the run starts."},
    {"--JPG-CHROMA", "", "Chroma subsampling: none (4:4:4), low (4:2:2), medium (4:2:0) or high (4:1:1)."},
    {"--JPG-SAVE-AS", "",
     "How the JPEG file is coded: standard, simple (baseline), optimized or progressive."},
    // Transform
    {"--ROTATION-TYPE", "",
     "simple turns the image and enlarges the canvas, filling the corners with the rotation background "
     "colour; advanced turns it about its centre on a canvas of the same size, filling the corners by "
     "mirroring the image."},
    {"--ROTATION", "",
     "Turns the image by this many degrees; only 1 to 359 change anything. Switches the rotation on."},
    {"--ROTATION-BACK-COLOR", "",
     "Background colour of a simple rotation, six hexadecimal digits RRGGBB; any other text is black."},
    {"--WIDTH", "",
     "Output width in pixels or percent (see --width-unit). Switches resizing on; resizing needs both a "
     "width and a height other than 0."},
    {"--WIDTH-UNIT", "", "Unit of --width."},
    {"--HEIGHT", "",
     "Output height in pixels or percent (see --height-unit). Switches resizing on; resizing needs both a "
     "width and a height other than 0."},
    {"--HEIGHT-UNIT", "", "Unit of --height."},
    {"--KEEP-ASPECT-RATIO", "",
     "Keeps the proportions when resizing: the width decides for landscape and square images, the height "
     "for portrait images. Off by default on the command line."},
    {"--RESIZE-TYPE", "",
     "allimages resizes every image; largeimages leaves alone an image that is smaller than the "
     "requested size in both directions."},
    {"--RESIZE-ALGORITHM", "", "The resampling filter."},
    {"--FLIP-HORIZONTAL", "", "Mirrors the image left to right."},
    {"--FLIP-VERTICAL", "", "Mirrors the image top to bottom."},
    // Adjustment
    {"--BRIGHTNESS", "", "Brightness change, -100 to 100. Switches colour correction on."},
    {"--CONTRAST", "", "Contrast change, -100 to 100. Switches colour correction on."},
    {"--GAMMA", "", "Gamma, 0.01 to 9.99; 1 changes nothing. Switches colour correction on."},
    {"--INVERT", "", "Inverts the colours. Switches colour correction on."},
    {"--GREYSCALE", "", "Turns the image grey."},
    {"--THRESHOLD", "",
     "Turns the image black and white at this level, 0 to 255. Switches the threshold step on."},
    // Frame
    {"--FR-SOLID-LEFT", "", "Width in pixels of the frame's left side. Switches the frame on."},
    {"--FR-SOLID-RIGHT", "", "Width in pixels of the frame's right side. Switches the frame on."},
    {"--FR-SOLID-TOP", "", "Height in pixels of the frame's top side. Switches the frame on."},
    {"--FR-SOLID-BOTTOM", "", "Height in pixels of the frame's bottom side. Switches the frame on."},
    {"--FR-SOLID-LEFT-COLOR", "", "Colour of the left side, RRGGBB."},
    {"--FR-SOLID-RIGHT-COLOR", "", "Colour of the right side, RRGGBB."},
    {"--FR-SOLID-TOP-COLOR", "", "Colour of the top side, RRGGBB."},
    {"--FR-SOLID-BOTTOM-COLOR", "", "Colour of the bottom side, RRGGBB."},
    {"--FR-SOLID-OPACITY", "", "Opacity of the frame, 1 to 255 (255 is opaque)."},
    // Watermark
    {"--WM-TEXT", "",
     "Stamps this text on every image. It may hold the placeholders of --filename-mask and %eol% for a "
     "line break. Switches the text watermark on (and the picture watermark off)."},
    {"--WM-FONT", "",
     "Font family of the text watermark, resolved through fontconfig; a metric-compatible font stands in "
     "for Arial, Times New Roman and the like. A name that resolves to no such font ends the run with "
     "\"Error: Invalid watermark font\"."},
    {"--WM-FONT-SIZE", "", "Font size in points (96 pixels per inch)."},
    {"--WM-FONT-LEADING", "", "Extra pixels between the lines of the text."},
    {"--WM-FONT-COLOR", "", "Text colour, RRGGBB."},
    {"--WM-FONT-STYLE", "", "Font style."},
    {"--WM-FONT-EFFECT", "", "Underlined or struck-out text."},
    {"--WM-TEXT-ANTIALIASING", "", "Draws the text with smoothed edges."},
    {"--WM-TEXT-ALIGNMENT", "", "Alignment of the lines of the text."},
    {"--WM-TEXT-PADDING", "", "Pixels of background around the text."},
    {"--WM-TEXT-OPACITY", "", "Opacity of the text, 1 to 255."},
    {"--WM-BACK-COLOR", "", "Colour of the text's background box, RRGGBB."},
    {"--WM-BACK-OPACITY", "", "Opacity of the text's background box, 1 to 255."},
    {"--WM-TEXT-BOUNDARY", "",
     "Whether the text is placed within the image or within the image with its frame."},
    {"--WM-TEXT-POSITION", "", "Where the text is placed."},
    {"--WM-TEXT-X-OFFSET", "", "Horizontal distance in pixels from the placing edge."},
    {"--WM-TEXT-Y-OFFSET", "", "Vertical distance in pixels from the placing edge."},
    {"--WM-TEXT-ROTATION", "", "Turns the text by this many degrees."},
    {"--WM-TEXT-SIZE", "", "Size mode of the text; fixed is the only one."},
    {"--WM-IMAGE", "",
     "Stamps this picture file on every image; a file that is missing or empty ends the run with "
     "\"Error: Invalid watermark image\". Switches the picture watermark on (and the text watermark off)."},
    {"--WM-IMAGE-GREYSCALE", "", "Turns the watermark picture grey."},
    {"--WM-IMAGE-OPACITY", "", "Opacity of the watermark picture, 1 to 255."},
    {"--WM-IMAGE-BOUNDARY", "",
     "Whether the picture is placed within the image or within the image with its frame."},
    {"--WM-IMAGE-POSITION", "", "Where the picture is placed."},
    {"--WM-IMAGE-X-OFFSET", "", "Horizontal distance in pixels from the placing edge."},
    {"--WM-IMAGE-Y-OFFSET", "", "Vertical distance in pixels from the placing edge."},
    {"--WM-IMAGE-ROTATION", "", "Turns the picture by this many degrees."},
    {"--WM-IMAGE-SIZE", "", "Size mode of the picture; fixed is the only one."},
    // Advanced
    {"--FILENAME-MASK", "",
     "The output file name, made from the placeholders listed under OUTPUT NAMES; the mask is used in "
     "lower case."},
    {"--FILE-TIMESTAMP", "",
     "The modification time each output file gets: the time of writing (current), the input file's time "
     "(original) or --file-timestamp-custom (custom)."},
    {"--FILE-TIMESTAMP-CUSTOM", "",
     "The time for --file-timestamp=custom, as seconds since 1970-01-01 00:00:00 counted in local time. "
     "Default: the time the program started."},
    {"--NO-SUBFOLDERS", "",
     "Writes every output file straight into the output folder instead of recreating the input's "
     "subfolders below it."},
    // Settings of formats this build neither reads nor writes
    {"--DDS-LOAD-AS", "", "How DDS images are loaded."},
    {"--GIF-FRAME-LOADING", "", "Which frames of a GIF file are loaded."},
    {"--ICO-FRAME-LOADING", "", "Which images of an icon file are loaded."},
    {"--TIFF-FRAME-LOADING", "", "Which pages of a TIFF file are loaded."},
    {"--RAW-LOAD-AS", "", "Colour depth raw camera images are loaded with."},
    {"--RAW-HEADER-SIZE", "", "Bytes to skip at the start of a headerless raw file."},
    {"--RAW-WIDTH", "", "Width of a headerless raw image."},
    {"--RAW-HEIGHT", "", "Height of a headerless raw image."},
    {"--RAW-TONE-MAPPING", "", "Tone mapping of high-dynamic-range raw images."},
    {"--BMP-COMPRESSION", "", "BMP compression; none or rle."},
    {"--BMP-COLOR-TABLE", "", "Whether a BMP palette is computed (auto) or kept exact."},
    {"--EXR-COMPRESSION", "", "OpenEXR compression."},
    {"--PNG-COMPRESSION", "", "PNG compression level."},
    {"--PNG-INTERLACED", "", "Writes interlaced PNG files."},
    {"--TGA-COMPRESSION", "", "Targa compression; none or rle."},
    {"--TIFF-COMPRESSION", "", "TIFF compression."},
    {"--TIFF-COLOR-MODEL", "", "TIFF colour model."},
};

// Section titles of the settings groups, in the order of the settings table.
struct GroupTitle {
    std::string_view group;
    std::string_view title;
};

constexpr GroupTitle kGroupTitles[] = {
    {"Input", "Loading"},
    {"Output", "JPEG output"},
    {"Transform", "Rotation, resizing and flipping"},
    {"Adjustment", "Tone and colour"},
    {"Frame", "Frame"},
    {"Watermark", "Watermarks"},
    {"Advanced", "Output names and times"},
};

constexpr std::string_view kOtherFormatsTitle = "Settings of formats this build neither reads nor writes";

const Sentence* findSentence(std::string_view name) {
    for (const Sentence& s : kSentences)
        if (s.name == name) return &s;
    return nullptr;
}

std::string_view groupTitle(std::string_view group) {
    for (const GroupTitle& g : kGroupTitles)
        if (g.group == group) return g.title;
    return group;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return out;
}

// Joins pieces into one string. GCC 12 misreads "literal" + temporary string chains in
// optimised builds as overlapping copies (-Wrestrict), so the longer chains use this.
std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view p : pieces)
        out += p;
    return out;
}

std::string bold(std::string_view text) { return "\\fB" + escape(text) + "\\fP"; }
std::string italic(std::string_view text) { return "\\fI" + escape(text) + "\\fP"; }

// "one of a, b or c" with every word in bold.
std::string wordList(std::span<const std::string_view> words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += bold(lower(words[i]));
    }
    return out;
}

// Whether the build reads (for a setting of the "Input" group) or writes (for any other) the
// format a per-format setting belongs to.
bool formatOffered(const FieldInfo& f) {
    if (f.format.empty()) return true;
    const auto list = f.group == "Input" ? inputFormatList() : outputFormatList();
    return std::find(list.begin(), list.end(), f.format) != list.end();
}

std::string_view valueName(OptionValue value) {
    switch (value) {
    case OptionValue::Flag: return "";
    case OptionValue::Num: return "NUM";
    case OptionValue::Real: return "REAL";
    case OptionValue::Word: return "WORD";
    case OptionValue::Text: return "TEXT";
    }
    return "";
}

std::string numberText(double value) {
    if (value == std::floor(value)) return std::to_string(static_cast<long long>(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// The value a console run starts with; "" where it is not fixed or not worth showing.
std::string defaultText(const SettingOption& option) {
    const FieldInfo& f = *option.target;
    if (option.value == OptionValue::Flag || f.dynamic == Dynamic::Now) return {};
    Settings s;
    resetToDefaults(s, true);
    if (isTextKind(f.kind)) {
        const std::string& text = textField(s, f);
        return text.empty() ? std::string() : "\\(lq" + escape(text) + "\\(rq";
    }
    const double value = numericValue(s, f);
    if (option.value == OptionValue::Word) {
        const std::string_view word = keywordText(f.keywords, static_cast<int>(value));
        return word.empty() ? numberText(value) : bold(lower(word));
    }
    return numberText(value);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string sentenceText(std::string_view name) {
    const Sentence* s = findSentence(name);
    return s != nullptr ? replaceAll(escape(s->text), "@VERSION@", versionText(product::kVersionNumber))
                        : std::string();
}

std::string runItem(const RunOption& option) {
    const Sentence* s = findSentence(option.longName);
    const std::string_view value = s != nullptr && !s->value.empty() ? s->value : "VALUE";
    std::string head;
    switch (option.value) {
    case RunValue::None:
        if (!option.shortName.empty()) head = bold(userName(option.shortName)) + ", ";
        head += bold(userName(option.longName));
        break;
    case RunValue::ShortOrLong:
        head = bold(userName(option.shortName)) + " " + italic(value) + ", " +
               bold(userName(option.longName) + "=") + italic(value);
        break;
    case RunValue::Long: head = bold(userName(option.longName) + "=") + italic(value); break;
    }
    std::string body = sentenceText(option.longName);
    if (!option.words.empty()) body += concat({" ", italic(value), " is ", wordList(option.words), "."});
    return ".TP\n" + head + "\n" + body + "\n";
}

std::string switchItems() {
    std::string out;
    const auto switches = firstSwitches();
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const auto first = std::find_if(switches.begin(), switches.end(),
                                        [&](const FirstSwitch& s) { return s.action == switches[i].action; });
        if (first != switches.begin() + static_cast<std::ptrdiff_t>(i)) continue;
        const Sentence* s = findSentence(switches[i].name);
        std::string head;
        for (const FirstSwitch& other : switches)
            if (other.action == switches[i].action) {
                if (!head.empty()) head += ", ";
                head += bold(userName(other.name));
                if (s != nullptr && !s->value.empty()) head += concat({" ", italic(s->value)});
            }
        out += ".TP\n" + head + "\n" + sentenceText(switches[i].name) + "\n";
    }
    return out;
}

} // namespace

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
    return out;
}

std::string userName(std::string_view upperName) { return lower(upperName); }

std::string settingItem(const SettingOption& option) {
    const FieldInfo& f = *option.target;
    const std::string_view value = valueName(option.value);
    std::string head =
        value.empty() ? bold(userName(option.name)) : bold(userName(option.name) + "=") + italic(value);
    std::string body = sentenceText(option.name);
    if (f.kind == Kind::Bpp) {
        std::string allowed = replaceAll(std::string(allowedBpp(f.format)), ",", ", ");
        body = "Bits per pixel of " + escape(std::string(toUpper(f.format))) +
               " output: 0 (chosen from the image) or one of " + allowed + ".";
    } else if (body.empty()) {
        body = "Sets \\(lq" + escape(f.key) + "\\(rq.";
    }
    if (option.value == OptionValue::Word)
        body += concat({" ", italic(value), " is ", wordList(keywordWords(f.keywords)), "."});
    const std::string def = defaultText(option);
    if (!def.empty()) body += " Default: " + def + ".";
    return ".TP\n" + head + "\n" + body + "\n";
}

std::string optionsSection() {
    std::ostringstream out;
    out << ".SS Run options\n";
    for (const RunOption& o : runOptions())
        out << runItem(o);
    out << ".SS First-parameter switches\n"
           "These are recognised only as the first parameter; anywhere else they are ignored.\n";
    out << switchItems();

    // Settings by group in table order; settings of formats the build does not offer last.
    std::vector<std::string_view> groups;
    for (const SettingOption& o : settingOptions())
        if (formatOffered(*o.target) &&
            std::find(groups.begin(), groups.end(), o.target->group) == groups.end())
            groups.push_back(o.target->group);
    for (std::string_view group : groups) {
        out << ".SS " << escape(groupTitle(group)) << "\n";
        for (const SettingOption& o : settingOptions())
            if (o.target->group == group && formatOffered(*o.target)) out << settingItem(o);
    }
    out << ".SS " << kOtherFormatsTitle << "\n"
        << "These are read and stored like the others but change no conversion of this build.\n";
    for (const SettingOption& o : settingOptions())
        if (!formatOffered(*o.target)) out << settingItem(o);
    return out.str();
}

std::string renderPage(std::string_view pageTemplate) {
    std::string out;
    std::istringstream in{std::string(pageTemplate)};
    for (std::string line; std::getline(in, line);) {
        if (line == "@OPTIONS@")
            out += optionsSection();
        else
            out += replaceAll(line, "@VERSION@", versionText(product::kVersionNumber)) + "\n";
    }
    return out;
}

std::vector<std::string_view> allOptionNames() {
    std::vector<std::string_view> names;
    for (const RunOption& o : runOptions()) {
        if (!o.shortName.empty()) names.push_back(o.shortName);
        names.push_back(o.longName);
    }
    for (const FirstSwitch& s : firstSwitches())
        names.push_back(s.name);
    for (const SettingOption& o : settingOptions())
        names.push_back(o.name);
    return names;
}

std::vector<std::string_view> undocumentedOptions() {
    std::vector<std::string_view> missing;
    for (const RunOption& o : runOptions())
        if (findSentence(o.longName) == nullptr) missing.push_back(o.longName);
    for (const FirstSwitch& s : firstSwitches()) {
        const auto first = std::find_if(firstSwitches().begin(), firstSwitches().end(),
                                        [&](const FirstSwitch& f) { return f.action == s.action; });
        if (first->name == s.name && findSentence(s.name) == nullptr) missing.push_back(s.name);
    }
    for (const SettingOption& o : settingOptions())
        if (o.target->kind != Kind::Bpp && findSentence(o.name) == nullptr) missing.push_back(o.name);
    return missing;
}

} // namespace quorlin::manpage
