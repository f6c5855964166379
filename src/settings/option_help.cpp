/*
 * Holds the help text of every option, and of the window settings that no option sets, and looks
 * entries up. The option entries sit in one fixed table that is reached only through
 * optionHelpTable and findOptionHelp, and both match the upper-case name exactly. optionHelpText
 * covers the one kind of option without an entry: it builds a sentence for a bits-per-pixel
 * setting option from the option table and the format's allowed depths. Window settings are looked
 * up by their config.ini group and key, and firstSentence cuts any of these texts after its first
 * sentence.
 */
#include "settings/option_help.h"

#include "settings/formats.h"
#include "settings/options.h"
#include "settings/text.h"

#include <string>

namespace quorlin {
namespace {

// Entries run in sections: run options, first-parameter switches, then the setting options under
// their comment headings. optionHelpTable hands this order out unchanged. Names are upper case
// because lookups compare exactly, and a name listed twice would only be found at its first entry.
// value is filled only for run options and switches that take one. Bits-per-pixel options have no
// entry here; optionHelpText makes their text. For firstSentence, --ROTATION gives "Turns the
// image by this many degrees; only 1 to 359 change anything." and the stop in --GAMMA's "0.01"
// does not cut.
constexpr OptionHelp kHelp[] = {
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
     "The output format, named by its extension in lower case and compared exactly: jpg (the default), "
     "bmp, exr, gif, hdr, ico, j2k, jng, jp2, jxr, pbm, pfm, pgm, png, ppm, tga, tiff, wbmp, webp or "
     "xpm. "
     "Any other value is refused. Each format is written at its BPP setting, or at a depth chosen from "
     "the image, and with its own settings below."},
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
    {"--SHARD", "K/N",
     "Converts only the files at positions K, K+N, K+2N and so on of the batch, so that N runs side by "
     "side (on one machine or many, over one shared file system) share it. Every run lists the whole "
     "batch and names every file as one run would: counters, renamed and skipped outputs come out the "
     "same. Each run's summary, exit status and --report cover its own files."},
    {"--PRINT-PROFILE", "",
     "Converts nothing: applies the options given (profiles included), prints the settings they make "
     "as a profile, one --OPTION = value line for each setting that differs from the defaults, and "
     "exits. The output is UTF-8 with a byte-order mark and may be saved to a file that --profile "
     "reads. A value no profile line can hold (a text that begins or ends with a blank or holds a "
     "line break) is left out, named in a comment line and on standard error."},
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
    // Output
    {"--ALPHA-BACKGROUND", "",
     "Colour that transparent pixels are laid on when the output keeps no alpha channel, six "
     "hexadecimal digits RRGGBB, or none (the default) to keep whatever colour they hold. A picture "
     "with transparency is blended over it after the colour corrections and before greyscale, "
     "threshold, the frame and the watermark; any other value ends the run with \"Invalid "
     "alpha-background value\"."},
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
    {"--WM-TEXT-SIZE", "",
     "How large the text is drawn: fixed in the font size, or scale, which sizes the letters so that "
     "the text's box is --wm-text-scale percent of the image's width."},
    {"--WM-TEXT-SCALE", "",
     "Width of the text's box, before it is turned, in percent of the image's width (1 to 200) when "
     "--wm-text-size is scale; a value outside ends the run with \"Error: Invalid wm-text-scale value\"."},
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
    {"--WM-IMAGE-SIZE", "",
     "How large the picture is stamped: fixed at its own size, or scale, which resizes it so that it is "
     "--wm-image-scale percent of the image's width."},
    {"--WM-IMAGE-SCALE", "",
     "Width of the picture, before it is turned, in percent of the image's width (1 to 200) when "
     "--wm-image-size is scale, its height in proportion; a value outside ends the run with "
     "\"Error: Invalid wm-image-scale value\"."},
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
    // Settings of the other formats, and of formats this build does not read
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
    {"--J2K-RATE", "",
     "JPEG 2000 codestream compression rate N:1, 1 to 512 (default 16); other values are refused when the "
     "run starts."},
    {"--JP2-RATE", "",
     "JPEG 2000 file compression rate N:1, 1 to 512 (default 16); other values are refused when the run "
     "starts."},
    {"--JNG-QUALITY", "",
     "Quality of the JPEG stream of a JNG file, 1 to 100 (default 75); other values are refused when the run "
     "starts."},
    {"--JXR-QUALITY", "",
     "JPEG XR quality, 1 to 100 (default 100, lossless; each step down quantizes more); other values "
     "are refused when the run starts."},
    {"--WEBP-QUALITY", "",
     "Quality of lossy WebP files, 1 to 100 (default 90); other values are refused when the run starts."},
    {"--WEBP-LOSSLESS", "", "Writes lossless WebP files (the default)."},
    {"--WEBP-LOSSY", "", "Writes lossy WebP files at the WebP quality."},
};

} // namespace

// clang-format off
constexpr SettingHelp kWindowSettings[] = {
    {"General", "Language", "The language of the window: en for English or the code of an installed language file (de, es, fr, pt_BR). A config.ini without this key, as at the first start, takes the language the locale asks for (LC_ALL, LC_MESSAGES, LANG) and saves it here."},
    {"General", "Update Range", "How often the window offers, when it starts, to ask the maker's site for a new version: every day, week, month, 3 months, 6 months, or never."},
    {"General", "Save Window Position", "Keeps the window's size and place from one start to the next. When off, the window opens at its default place."},
    {"Interface", "UI Theme", "The theme pack whose pictures the menus, the toolbar and the large buttons show. Packs are looked for in quorlin/gfx below $XDG_DATA_HOME and each $XDG_DATA_DIRS folder, and beside the program."},
    {"Interface", "UI Size", "The toolbar icon size: Small (16 pixels), Medium (24), Large (32), Extra Large (48) or Huge (64)."},
    {"Input", "Format", "The input format whose loading settings the Input page shows. Targa images need none."},
    {"Transform", "Do Image Rotation", "Rotates every image by the rotation angle. The options --rotate-angle and --rotate-type set the same step."},
    {"Transform", "Do Image Resize", "Resizes every image to the width and height below. The options --width and --height set the same step."},
    {"Adjustment", "Do Image Threshold", "Turns every image black and white at the threshold level. The option --threshold sets the same step."},
    {"Frame", "Do Frame", "Paints a solid frame of the widths and colours below inside each image's edges. The options --frame-* set the same step."},
    {"Watermark", "Do Watermark", "Stamps a text or a picture on every image. The options --wm-text and --wm-image set the same step."},
    {"Watermark", "Text Scale", "The text watermark's scale in percent, kept for the Scale size. This version draws text marks at their fixed size."},
    {"Watermark", "Image Scale", "The picture watermark's scale in percent, kept for the Scale size. This version draws picture marks at their fixed size."},
    {"Advanced", "Out Folders History", "Keep Recent keeps the recent output folders from one start to the next; Clean on Exit forgets them when the window closes."},
    {"Advanced", "Out Folders Number", "How many recent output folders the output folder box offers, from 1 to 50."},
    {"Advanced", "Keep Subfolders", "Recreates the subfolders of an added folder below the output folder. The console does the same unless --no-subfolders is given."},
    {"Output", "On Existing Output", "What a window run does when an output name is taken: ask each time, overwrite, skip the file, or rename the output to the next free \"name (2).jpg\". The question's Remember my answer sets it too."},
};
// clang-format on

std::span<const OptionHelp> optionHelpTable() { return kHelp; }

// Both tables have static storage, so the returned spans, and the pointers and views taken from
// them, stay valid for the whole run.
std::span<const SettingHelp> windowSettingHelpTable() { return kWindowSettings; }

// A linear search that compares group and key exactly, case included: ("Advanced", "Keep
// Subfolders") finds its text, while ("advanced", "Keep Subfolders") finds nothing.
std::string_view windowSettingHelp(std::string_view group, std::string_view key) {
    // The first entry matching both wins, and the returned view points into the table's static
    // text.
    for (const SettingHelp& h : kWindowSettings)
        if (h.group == group && h.key == key) return h.text;
    // A default view, which is empty, when no entry matches.
    return {};
}

// The comparison is exact, so callers upper-case the name first: "--JPG-QUALITY" finds its entry,
// while "--jpg-quality" gets null.
const OptionHelp* findOptionHelp(std::string_view upperName) {
    // The first match in table order is returned.
    for (const OptionHelp& h : kHelp)
        if (h.name == upperName) return &h;
    // Null both for unknown names and for bits-per-pixel setting options, which get their text
    // only through optionHelpText.
    return nullptr;
}

// The result is an owned string because the bits-per-pixel text is assembled here rather than
// stored.
std::string optionHelpText(std::string_view upperName) {
    // An entry in kHelp wins, and its text is copied out unchanged, placeholders such as
    // "@VERSION@" included.
    if (const OptionHelp* help = findOptionHelp(upperName)) return std::string(help->text);
    // Without an entry the name may still be a setting option, found in the option table built
    // from the settings table.
    const SettingOption* option = findSettingOption(upperName);
    // Only bits-per-pixel options get a made-up text; an unknown name or any other option kind
    // gives an empty string.
    if (option == nullptr || option->target->kind != Kind::Bpp) return {};
    // Collects the format's depth list rewritten for reading.
    std::string allowed;
    // Each comma becomes a comma and a blank and every other character is kept, so a list written
    // "1,8,24" reads "1, 8, 24".
    for (char c : allowedBpp(option->target->format))
        allowed += c == ',' ? std::string(", ") : std::string(1, c);
    // The format name is upper-cased for the sentence. A format named png gives "Bits per pixel of
    // PNG output: 0 (chosen from the image) or one of ", then the rewritten list and a closing
    // full stop.
    return "Bits per pixel of " + toUpper(option->target->format) +
           " output: 0 (chosen from the image) or one of " + allowed + ".";
}

// Returns a view into text itself, so the caller's text must outlive the result. Only a blank
// counts after the stop, not a tab or line break. "Unit of --width." comes back whole, and "Gamma,
// 0.01 to 9.99; 1 changes nothing. Switches colour correction on." is cut after "nothing.".
std::string_view firstSentence(std::string_view text) {
    // A sentence ends at a full stop followed by a blank or by the end; the stops inside names
    // (".tga", "0.01", "(2).jpg") are followed by other characters.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) return text.substr(0, i + 1);
    // With no full stop before a blank or the end, and for an empty text, the text comes back
    // whole.
    return text;
}

} // namespace quorlin
