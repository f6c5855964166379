/*
 * Holds the program's format tables as constexpr data and answers lookups on them by linear
 * search. Output rows give a format's library identifier, description, allowed depths and depth
 * setting. Save-flag rules turn a format's settings into the single flag word passed to the save,
 * and size limits say which pictures a format cannot hold. Input rows map extensions to format
 * keys. Lookups on an unknown extension return null, empty or 0 rather than failing, and
 * deriveOutputFormat ties the output lookups together for a run from run.conversionType.
 */
#include "settings/formats.h"

#include "settings/text.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace quorlin {
namespace {

using S = Settings;

// The header's plain int constants must equal the library's enum values so that callers of the
// header need not include FreeImage; a mismatch stops the build.
static_assert(kFifTarga == FIF_TARGA);
static_assert(kFifUnknown == FIF_UNKNOWN);

// Extensions here are lower case and findOutputFormat matches them exactly, so "JPG" finds no row.
// Each allowedBpp string is a comma list read by isAllowedBpp, and bppSetting names the Settings
// member that holds the format's chosen depth.
constexpr std::array<OutputFormat, 20> kOutputFormats{{
    {"bmp", FIF_BMP, "Windows or OS/2 Bitmap", "1,4,8,16,24,32", &S::bmpBpp},
    {"exr", FIF_EXR, "ILM OpenEXR", "96", &S::exrBpp},
    {"gif", FIF_GIF, "Graphics Interchange Format", "8", &S::gifBpp},
    {"hdr", FIF_HDR, "High Dynamic Range Image", "96", &S::hdrBpp},
    {"ico", FIF_ICO, "Windows Icon", "1,4,8,16,24,32", &S::icoBpp},
    {"j2k", FIF_J2K, "JPEG-2000 Codestream", "8,24,32,48", &S::j2kBpp},
    {"jng", FIF_JNG, "JPEG Network Graphics", "24,32", &S::jngBpp},
    {"jp2", FIF_JP2, "JPEG-2000 File Format", "8,24,32,48", &S::jp2Bpp},
    {"jpg", FIF_JPEG, "JPEG File Format", "8,24", &S::jpgBpp},
    {"jxr", FIF_JXR, "JPEG XR Image Format", "1,8,16,24,32,48,96", &S::jxrBpp},
    {"pbm", FIF_PBM, "Portable Bitmap", "1", &S::pbmBpp},
    {"pfm", FIF_PFM, "Portable Floatmap", "96", &S::pfmBpp},
    {"pgm", FIF_PGM, "Portable Greymap", "8", &S::pgmBpp},
    {"png", FIF_PNG, "Portable Network Graphics", "1,4,8,24,32,48", &S::pngBpp},
    {"ppm", FIF_PPM, "Portable Pixelmap", "24,48", &S::ppmBpp},
    {"tga", FIF_TARGA, "Truevision Targa", "8,16,24,32", &S::tgaBpp},
    {"tiff", FIF_TIFF, "Tagged Image File Format", "1,4,8,24,32,48,96", &S::tiffBpp},
    {"wbmp", FIF_WBMP, "Wireless Bitmap", "1", &S::wbmpBpp},
    {"webp", FIF_WEBP, "Google WebP Image Format", "24,32", &S::webpBpp},
    {"xpm", FIF_XPM, "X11 Pixmap Format", "24", &S::xpmBpp},
}};

// Every row of the table, jpg (the default) first, then in the table's order.
constexpr std::array<std::string_view, 20> kOutputList{"jpg", "bmp", "exr",  "gif",  "hdr",  "ico", "j2k",
                                                       "jng", "jp2", "jxr",  "pbm",  "pfm",  "pgm", "png",
                                                       "ppm", "tga", "tiff", "wbmp", "webp", "xpm"};

// The largest pictures the formats hold (the encoder refuses larger ones), with the words that
// say why a picture was not written.
struct SizeLimit {
    // Lower case, compared exactly by sizeRefusal.
    std::string_view extension;
    // The largest width and the largest height allowed, in pixels; both sides are checked against
    // this one value.
    std::uint32_t maxSide;
    // When set, the width must also equal the height.
    bool square;
    std::string_view words;
};
// A format without a row here gets no size check in sizeRefusal.
constexpr SizeLimit kSizeLimits[] = {
    {"gif", 65535, false, "a GIF image is at most 65535 pixels wide and high"},
    {"ico", 256, true, "an icon is square and at most 256 x 256 pixels"},
    {"jng", 65500, false, "a JNG image is at most 65500 pixels wide and high"},
    {"jpg", 65500, false, "a JPEG image is at most 65500 pixels wide and high"},
    {"tga", 65535, false, "a Targa image is at most 65535 pixels wide and high"},
    {"webp", 16383, false, "a WebP image is at most 16383 pixels wide and high"},
};

// A choice setting turned into save flags: value v gives flags[v]. Values without an entry give
// 0, so a hand-edited config.ini cannot make up flags the format does not know.
struct ChoiceFlags {
    // Member pointer to the choice value; null marks an unused slot that yields no flag.
    std::int32_t Settings::*setting = nullptr;
    // Indexed by the setting's value; empty in an unused slot.
    std::span<const std::int32_t> flags{};
};

// How one format's settings become its save-flag word; every part that is set is ORed in.
struct SaveFlagRule {
    std::string_view extension;
    // No rule in kSaveFlagRules sets this, so every flag word starts at 0.
    std::int32_t always = 0;
    // A setting whose value is the low part of the flag word (JPEG quality, within its range).
    std::int32_t Settings::*quality = nullptr;
    // Two slots; a rule with one choice leaves the second at its default, which choiceFlag reads
    // as absent.
    std::array<ChoiceFlags, 2> choices{};
    // A flag setting that adds toggleFlag when it is on (any value but 0).
    std::int8_t Settings::*toggle = nullptr;
    std::int32_t toggleFlag = 0;
};

// Each of these arrays is indexed by a choice setting's stored value, so its order must match the
// values the settings hold; a 0 entry means that choice adds no flag.
constexpr std::array<std::int32_t, 2> kBmpCompression{0, BMP_SAVE_RLE};
constexpr std::array<std::int32_t, 5> kExrCompression{EXR_NONE, EXR_ZIP, EXR_PIZ, EXR_PXR24, EXR_B44};
constexpr std::array<std::int32_t, 4> kJpgChroma{JPEG_SUBSAMPLING_444, JPEG_SUBSAMPLING_422,
                                                 JPEG_SUBSAMPLING_420, JPEG_SUBSAMPLING_411};
// Position 0 adds no flag; 1 to 3 add JPEG_BASELINE, JPEG_OPTIMIZE and JPEG_PROGRESSIVE.
constexpr std::array<std::int32_t, 4> kJpgSaveAs{0, JPEG_BASELINE, JPEG_OPTIMIZE, JPEG_PROGRESSIVE};
constexpr std::array<std::int32_t, 4> kPngCompression{PNG_Z_NO_COMPRESSION, PNG_Z_BEST_SPEED,
                                                      PNG_Z_DEFAULT_COMPRESSION, PNG_Z_BEST_COMPRESSION};
constexpr std::array<std::int32_t, 2> kTgaCompression{0, TARGA_SAVE_RLE};
// Nine entries: a tiffCompression of 0 through 8 picks one of them, and 9 or more gives 0 in
// choiceFlag.
constexpr std::array<std::int32_t, 9> kTiffCompression{TIFF_NONE,     TIFF_CCITTFAX3, TIFF_CCITTFAX4,
                                                       TIFF_PACKBITS, TIFF_DEFLATE,   TIFF_ADOBE_DEFLATE,
                                                       TIFF_LZW,      TIFF_JPEG,      TIFF_LOGLUV};
// RGB and LAB add nothing; only CMYK needs the separated-colour tags.
constexpr std::array<std::int32_t, 2> kTiffColorModel{0, TIFF_CMYK};

// Formats without a rule save with 0.
// The quality of JNG's JPEG stream, of JPEG XR (100 is JXR_LOSSLESS) and of lossy WebP, and the
// compression rate of JPEG 2000 (16 is the encoder's own default), are the low part of the word.
constexpr std::array<SaveFlagRule, 12> kSaveFlagRules{{
    {.extension = "bmp", .choices = {{{&S::bmpCompression, kBmpCompression}}}},
    {.extension = "exr", .choices = {{{&S::exrCompression, kExrCompression}}}},
    {.extension = "jpg",
     .quality = &S::jpgQuality,
     .choices = {{{&S::jpgChroma, kJpgChroma}, {&S::jpgSaveAs, kJpgSaveAs}}}},
    {.extension = "j2k", .quality = &S::j2kRate},
    {.extension = "jng", .quality = &S::jngQuality},
    {.extension = "jp2", .quality = &S::jp2Rate},
    {.extension = "jxr", .quality = &S::jxrQuality},
    {.extension = "png",
     .choices = {{{&S::pngCompression, kPngCompression}}},
     .toggle = &S::pngInterlaced,
     .toggleFlag = PNG_INTERLACED},
    {.extension = "tga", .choices = {{{&S::tgaCompression, kTgaCompression}}}},
    {.extension = "tiff",
     .choices = {{{&S::tiffCompression, kTiffCompression}, {&S::tiffColorModel, kTiffColorModel}}}},
    // Lossless WebP ignores the quality.
    {.extension = "webp",
     .quality = &S::webpQuality,
     .toggle = &S::webpLossless,
     .toggleFlag = WEBP_LOSSLESS},
}};

// Reads the member and, when its field description carries a range, forces the value inside it, so
// a stored value above the maximum is saved as the maximum. Without a range the stored value
// passes unchanged.
std::int32_t clampedToRange(const Settings& s, std::int32_t Settings::*member) {
    const FieldInfo& f = fieldFor(member);
    if (!f.range) return s.*member;
    return std::clamp(s.*member, static_cast<std::int32_t>(f.range->min),
                      static_cast<std::int32_t>(f.range->max));
}

// An unused slot, or a value outside the array whether negative or too large, contributes 0. For
// example, tiffColorModel 1 gives TIFF_CMYK, while 2 is past the two entries and gives 0.
std::int32_t choiceFlag(const Settings& s, const ChoiceFlags& c) {
    if (c.setting == nullptr) return 0;
    const std::int32_t value = s.*c.setting;
    if (value < 0 || static_cast<std::size_t>(value) >= c.flags.size()) return 0;
    return c.flags[static_cast<std::size_t>(value)];
}

// The description shared by the generic raw extensions.
constexpr std::string_view kRawImage = "Camera RAW Image";

// Maps each extension to a format key, and several extensions share one key. Only rows whose key
// is in kInputList reach acceptedExtensions.
constexpr std::array<InputExtension, 79> kInputFormats{{
    {"bmp", "bmp", "Windows or OS/2 Bitmap"},
    {"rle", "bmp", "Windows or OS/2 Bitmap"},
    {"dib", "bmp", "Windows or OS/2 Bitmap"},
    {"dds", "dds", "DirectDraw Surface File"},
    {"emf", "emf", "Enhanced Metafile Format"},
    {"emz", "emf", "Enhanced Metafile Format"},
    {"gif", "gif", "GIF File"},
    {"hdr", "hdr", "High Dynamic Range File"},
    {"hdri", "hdr", "High Dynamic Range File"},
    {"ico", "ico", "Windows Icon"},
    {"jpg", "jpg", "JPEG File"},
    {"jpeg", "jpg", "JPEG File"},
    {"jpe", "jpg", "JPEG File"},
    {"jif", "jpg", "JPEG File"},
    {"pcd", "pcd", "Kodak PhotoCD File"},
    {"pcd1", "pcd", "Kodak PhotoCD File"},
    {"pcds", "pcd", "Kodak PhotoCD File"},
    {"ppcd", "pcd", "Kodak PhotoCD File"},
    {"pcx", "pcx", "ZSoft Paintbrush File"},
    {"pic", "pic", "Macintosh PICT"},
    {"pict", "pic", "Macintosh PICT"},
    {"pct", "pic", "Macintosh PICT"},
    {"png", "png", "Portable Network Graphics"},
    {"psd", "psd", "Adobe Photoshop File"},
    {"tga", "tga", "Truevision Targa"},
    {"targa", "tga", "Truevision Targa"},
    {"tiff", "tiff", "Tagged Image File Format"},
    {"tif", "tiff", "Tagged Image File Format"},
    {"wmf", "wmf", "Windows Metafile Format"},
    {"wmz", "wmf", "Windows Metafile Format"},
    {"apm", "wmf", "Aldus Placeable Metafile"},
    {"raw", "raw", kRawImage},
    {"raw1", "raw", kRawImage},
    {"raw2", "raw", kRawImage},
    {"3fr", "raw", "Hasselblad Camera RAW Image"},
    {"arw", "raw", "Sony Camera RAW Image"},
    {"sr2", "raw", "Sony Camera RAW Image"},
    {"srf", "raw", "Sony Camera RAW Image"},
    {"bay", "raw", "Casio Camera RAW Image"},
    {"bmq", "raw", "NuCore Camera RAW Image"},
    {"cap", "raw", "Phase One Camera RAW Image"},
    {"iiq", "raw", "Phase One Camera RAW Image"},
    {"eip", "raw", "Phase One Camera RAW Image"},
    {"cine", "raw", "Phantom Camera RAW Image"},
    {"cr2", "raw", "Canon Camera RAW Image"},
    {"crw", "raw", "Canon Camera RAW Image"},
    {"cs1", "raw", "Sinar Camera RAW Image"},
    {"dc2", "raw", "Kodak Camera RAW Image"},
    {"dcr", "raw", "Kodak Camera RAW Image"},
    {"drf", "raw", "Kodak Camera RAW Image"},
    {"dsc", "raw", "Kodak Camera RAW Image"},
    {"k25", "raw", "Kodak Camera RAW Image"},
    {"kc2", "raw", "Kodak Camera RAW Image"},
    {"kdc", "raw", "Kodak Camera RAW Image"},
    {"dcs", "raw", "Kodak Camera RAW Image"},
    {"dng", "raw", "Adobe Digital Negative Image"},
    {"erf", "raw", "Epson Camera RAW Image"},
    {"fff", "raw", "Imacon Camera RAW Image"},
    {"ia", "raw", "Sinar Camera RAW Image"},
    {"sti", "raw", "Sinar Camera RAW Image"},
    {"mdc", "raw", "Minolta Camera RAW Image"},
    {"mrw", "raw", "Minolta Camera RAW Image"},
    {"mef", "raw", "Mamiya Camera RAW Image"},
    {"mos", "raw", "Leaf Camera RAW Image"},
    {"nef", "raw", "Nikon Camera RAW Image"},
    {"nrw", "raw", "Nikon Camera RAW Image"},
    {"orf", "raw", "Olympus Camera RAW Image"},
    {"pef", "raw", "Pentax Camera RAW Image"},
    {"ptx", "raw", "Pentax Camera RAW Image"},
    {"pxn", "raw", "Logitech Camera RAW Image"},
    {"qtk", "raw", "Apple QuickTake Camera RAW Image"},
    {"raf", "raw", "Fujifilm Camera RAW Image"},
    {"rdc", "raw", "Ricoh Camera RAW Image"},
    {"rw2", "raw", "Panasonic Camera RAW Image"},
    {"rwz", "raw", "Rawzor Camera RAW Image"},
    {"x3f", "raw", "Sigma Camera RAW Image"},
    {"ari", "raw", "ARRI Camera RAW Image"},
    {"r3d", "raw", "RED Camera RAW Image"},
    {"rwl", "raw", "Leica Camera RAW Image"},
}};

// acceptedExtensions copies only the rows whose formatKey is "tga", which are "tga" and "targa".
constexpr std::array<std::string_view, 1> kInputList{"tga"};

} // namespace

std::span<const OutputFormat> outputFormatTable() { return kOutputFormats; }

// Returns a pointer into the static table, valid for the whole program; null when no row's
// extension equals the argument exactly, case included.
const OutputFormat* findOutputFormat(std::string_view extension) {
    const auto it = std::ranges::find(kOutputFormats, extension, &OutputFormat::extension);
    return it == kOutputFormats.end() ? nullptr : &*it;
}

std::span<const std::string_view> outputFormatList() { return kOutputList; }

// Checks membership in kOutputList rather than the table, comparing exactly and with case.
bool isValidConversionType(std::string_view extension) {
    return std::ranges::find(kOutputList, extension) != kOutputList.end();
}

// Gives kFifUnknown when no row matches, which deriveOutputFormat then stores for an unknown
// conversion type.
int formatIdentifier(std::string_view extension) {
    const OutputFormat* f = findOutputFormat(extension);
    return f ? f->fif : kFifUnknown;
}

std::string_view formatDescription(std::string_view extension) {
    const OutputFormat* f = findOutputFormat(extension);
    return f ? f->description : std::string_view{};
}

// Empty for an unknown extension, which makes isAllowedBpp refuse every nonzero depth for it.
std::string_view allowedBpp(std::string_view extension) {
    const OutputFormat* f = findOutputFormat(extension);
    return f ? f->allowedBpp : std::string_view{};
}

// Walks the comma list one field at a time. With "8,24" and value 24, the first field parses to 8
// and is passed over, rest becomes "24", and that field parses fully and matches. A field that
// fails to parse or has characters left after the number never matches. Zero is accepted before
// any lookup, so even an unknown extension allows it.
bool isAllowedBpp(std::string_view extension, std::int32_t value) {
    if (value == 0) return true;
    std::string_view rest = allowedBpp(extension);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        std::int32_t allowed = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), allowed);
        if (ec == std::errc{} && end == field.data() + field.size() && allowed == value) return true;
        // A missing comma means the field just read was the last one.
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return false;
}

// Null for an unknown extension, and deriveOutputFormat then uses depth 0.
std::int32_t Settings::*bppSetting(std::string_view extension) {
    const OutputFormat* f = findOutputFormat(extension);
    return f ? f->bppSetting : nullptr;
}

// Looks in the flag rules, not the format table. So gif, which has a row but no rule, gives null,
// and so does png, whose rule has no quality.
std::int32_t Settings::*qualitySetting(std::string_view extension) {
    const auto rule = std::ranges::find(kSaveFlagRules, extension, &SaveFlagRule::extension);
    return rule == kSaveFlagRules.end() ? nullptr : rule->quality;
}

// Builds the word from the rule's parts. For jpg with an in-range quality q, jpgChroma 2 and
// jpgSaveAs 3, the result is q | JPEG_SUBSAMPLING_420 | JPEG_PROGRESSIVE. For webp with
// webpLossless on, WEBP_LOSSLESS is added to the clamped quality. An extension without a rule,
// such as gif, gives 0.
std::int32_t saveFlags(const Settings& s, std::string_view extension) {
    const auto rule = std::ranges::find(kSaveFlagRules, extension, &SaveFlagRule::extension);
    if (rule == kSaveFlagRules.end()) return 0;
    std::int32_t flags = rule->always;
    // Quality shares the word with the other flags; outside its range it would set some of them.
    if (rule->quality != nullptr) flags |= clampedToRange(s, rule->quality);
    // Unused choice slots add nothing, so both slots are always visited.
    for (const ChoiceFlags& c : rule->choices)
        flags |= choiceFlag(s, c);
    // Any nonzero toggle value counts as on.
    if (rule->toggle != nullptr && s.*rule->toggle != 0) flags |= rule->toggleFlag;
    return flags;
}

// ico at 300 x 300 is refused because 300 exceeds 256. ico at 128 x 64 is within the side limit
// but is refused as not square. gif at 70000 x 10 is refused. An extension without a limit row,
// matched exactly, always fits.
std::string_view sizeRefusal(std::string_view extension, std::uint32_t width, std::uint32_t height) {
    const auto limit = std::ranges::find(kSizeLimits, extension, &SizeLimit::extension);
    if (limit == std::end(kSizeLimits)) return {};
    const bool fits =
        width <= limit->maxSide && height <= limit->maxSide && (!limit->square || width == height);
    return fits ? std::string_view{} : limit->words;
}

std::span<const InputExtension> inputFormatTable() { return kInputFormats; }

std::span<const std::string_view> inputFormatList() { return kInputList; }

std::span<const InputExtension> acceptedExtensions() {
    // Built once, on the first call; C++ runs the initialisation of a function-local static a
    // single time even when threads call together. The outer loop follows kInputList and the inner
    // loop the table, so the rows of each key keep table order.
    static const std::vector<InputExtension> accepted = [] {
        std::vector<InputExtension> rows;
        for (std::string_view format : kInputList)
            for (const InputExtension& row : kInputFormats)
                if (row.formatKey == format) rows.push_back(row);
        return rows;
    }();
    return accepted;
}

// Unlike the output lookups, this comparison ignores case, so "TGA" and "Targa" are both accepted.
bool isAcceptedExtension(std::string_view extension) {
    return std::ranges::any_of(acceptedExtensions(), [extension](const InputExtension& row) {
        return equalsIgnoreCase(row.extension, extension);
    });
}

// With an unknown conversion type, every lookup falls back: identifier kFifUnknown, depth 0, flags
// 0 and automaticDepth true. automaticDepth is read from run.bpp, so it must be set after bpp is
// stored.
void deriveOutputFormat(const Settings& s, RunState& run) {
    run.formatId = formatIdentifier(run.conversionType);
    const auto depth = bppSetting(run.conversionType);
    run.bpp = depth != nullptr ? s.*depth : 0;
    run.saveFlags = saveFlags(s, run.conversionType);
    run.automaticDepth = run.bpp == 0;
}

} // namespace quorlin
