#include "settings/settings.h"

#include "settings/product.h"
#include "settings/text.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

namespace quorlin {
namespace {

using S = Settings;
using enum Kind;

FieldInfo num(std::string_view group, std::string_view key, Kind kind, FieldPtr field, double def,
              std::string_view option = {}, int set = kNoKeywordSet, std::string_view format = {}) {
    return FieldInfo{group, key, kind, field, def, {}, Dynamic::None, option, set, format};
}

FieldInfo txt(std::string_view group, std::string_view key, Kind kind, std::string Settings::*field,
              std::string_view def, std::string_view option = {}) {
    return FieldInfo{group, key, kind, field, 0, def, Dynamic::None, option, kNoKeywordSet, {}};
}

FieldInfo dyn(std::string_view group, std::string_view key, Kind kind, FieldPtr field, Dynamic d,
              std::string_view option = {}) {
    return FieldInfo{group, key, kind, field, 0, {}, d, option, kNoKeywordSet, {}};
}

FieldInfo bpp(std::string_view key, std::int32_t Settings::*field, std::string_view option,
              std::string_view format) {
    return num("Output", key, Bpp, field, 0, option, kNoKeywordSet, format);
}

FieldInfo ranged(FieldInfo f, Range r) {
    f.range = r;
    return f;
}

constexpr std::string_view kColours = "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";

const std::vector<FieldInfo>& table() {
    static const std::vector<FieldInfo> rows = {
        num("General", "CFG", Int, &S::cfg, kConfigLayout),
        txt("General", "Language", Text, &S::language, "en"),
        num("General", "Update Range", Int, &S::updateRange, 2),
        dyn("General", "Update Date", Date, &S::updateDate, Dynamic::Now),
        num("General", "Save Window Position", Flag, &S::saveWindowPosition, 1),

        num("Window", "IsMaximized", Flag, &S::isMaximized, 0),
        num("Window", "Width", Int, &S::width, kDefaultWindowWidth),
        num("Window", "Height", Int, &S::height, kDefaultWindowHeight),
        dyn("Window", "X", Int, &S::x, Dynamic::CentreX),
        dyn("Window", "Y", Int, &S::y, Dynamic::CentreY),

        txt("Interface", "UI Theme", Text, &S::uiTheme, "handdrawn"),
        num("Interface", "UI Size", Int, &S::uiSize, 2),

        dyn("Input", "Format", Text, &S::inputFormat, Dynamic::FirstInput),
        num("Input", "DDS Load As", Choice32, &S::ddsLoadAs, 0, "--DDS-LOAD-AS", 0, "dds"),
        num("Input", "GIF Frame Loading", Choice32, &S::gifFrameLoading, 0, "--GIF-FRAME-LOADING", 2, "gif"),
        num("Input", "ICO Frame Loading", Choice32, &S::icoFrameLoading, 0, "--ICO-FRAME-LOADING", 2, "ico"),
        num("Input", "TIFF Frame Loading", Choice32, &S::tiffFrameLoading, 0, "--TIFF-FRAME-LOADING", 2,
            "tiff"),
        num("Input", "RAW Load As", Choice32, &S::rawLoadAs, 0, "--RAW-LOAD-AS", 1, "raw"),
        num("Input", "RAW Header Size", Int, &S::rawHeaderSize, 0, "--RAW-HEADER-SIZE", kNoKeywordSet, "raw"),
        num("Input", "RAW Image Width", Int, &S::rawImageWidth, 0, "--RAW-WIDTH", kNoKeywordSet, "raw"),
        num("Input", "RAW Image Height", Int, &S::rawImageHeight, 0, "--RAW-HEIGHT", kNoKeywordSet, "raw"),
        num("Input", "RAW Tone Mapping", Choice32, &S::rawToneMapping, 2, "--RAW-TONE-MAPPING", 3, "raw"),

        dyn("Output", "Format", Text, &S::outputFormat, Dynamic::FirstOutput),
        bpp("BMP BPP", &S::bmpBpp, "--BMP-BPP", "bmp"),
        num("Output", "BMP Compression", Choice32, &S::bmpCompression, 0, "--BMP-COMPRESSION", 4, "bmp"),
        num("Output", "BMP Color Table", Choice32, &S::bmpColorTable, 0, "--BMP-COLOR-TABLE", 5, "bmp"),
        bpp("DDS BPP", &S::ddsBpp, "--DDS-BPP", "dds"),
        bpp("EXR BPP", &S::exrBpp, "--EXR-BPP", "exr"),
        num("Output", "EXR Compression", Choice32, &S::exrCompression, 0, "--EXR-COMPRESSION", 4, "exr"),
        bpp("GIF BPP", &S::gifBpp, "--GIF-BPP", "gif"),
        bpp("HDR BPP", &S::hdrBpp, "--HDR-BPP", "hdr"),
        bpp("ICO BPP", &S::icoBpp, "--ICO-BPP", "ico"),
        bpp("J2K BPP", &S::j2kBpp, "--J2K-BPP", "j2k"),
        bpp("JNG BPP", &S::jngBpp, "--JNG-BPP", "jng"),
        bpp("JP2 BPP", &S::jp2Bpp, "--JP2-BPP", "jp2"),
        bpp("JPG BPP", &S::jpgBpp, "--JPG-BPP", "jpg"),
        ranged(num("Output", "JPG Quality", Int, &S::jpgQuality, 95, "--JPG-QUALITY", kNoKeywordSet, "jpg"),
               {1, 100}),
        num("Output", "JPG Chroma", Choice32, &S::jpgChroma, 0, "--JPG-CHROMA", 7, "jpg"),
        num("Output", "JPG Save As", Choice32, &S::jpgSaveAs, 0, "--JPG-SAVE-AS", 8, "jpg"),
        bpp("JXR BPP", &S::jxrBpp, "--JXR-BPP", "jxr"),
        bpp("PBM BPP", &S::pbmBpp, "--PBM-BPP", "pbm"),
        bpp("PCX BPP", &S::pcxBpp, "--PCX-BPP", "pcx"),
        bpp("PFM BPP", &S::pfmBpp, "--PFM-BPP", "pfm"),
        bpp("PGM BPP", &S::pgmBpp, "--PGM-BPP", "pgm"),
        bpp("PNG BPP", &S::pngBpp, "--PNG-BPP", "png"),
        num("Output", "PNG Compression", Choice32, &S::pngCompression, 0, "--PNG-COMPRESSION", 4, "png"),
        num("Output", "PNG Interlaced", Flag, &S::pngInterlaced, 0, "--PNG-INTERLACED", kNoKeywordSet, "png"),
        bpp("PPM BPP", &S::ppmBpp, "--PPM-BPP", "ppm"),
        bpp("PSD BPP", &S::psdBpp, "--PSD-BPP", "psd"),
        bpp("TGA BPP", &S::tgaBpp, "--TGA-BPP", "tga"),
        num("Output", "TGA Compression", Choice32, &S::tgaCompression, 0, "--TGA-COMPRESSION", 4, "tga"),
        bpp("TIFF BPP", &S::tiffBpp, "--TIFF-BPP", "tiff"),
        num("Output", "TIFF Compression", Choice32, &S::tiffCompression, 0, "--TIFF-COMPRESSION", 4, "tiff"),
        num("Output", "TIFF Color Model", Choice32, &S::tiffColorModel, 0, "--TIFF-COLOR-MODEL", 6, "tiff"),
        bpp("WBMP BPP", &S::wbmpBpp, "--WBMP-BPP", "wbmp"),
        bpp("WEBP BPP", &S::webpBpp, "--WEBP-BPP", "webp"),
        bpp("XPM BPP", &S::xpmBpp, "--XPM-BPP", "xpm"),

        num("Transform", "Do Image Rotation", Flag, &S::doRotation, 0),
        num("Transform", "Image Rotation Type", Choice8, &S::rotationType, 0, "--ROTATION-TYPE", 9),
        num("Transform", "Image Rotation", Int, &S::rotation, 0, "--ROTATION"),
        txt("Transform", "Image Rotation Back Color", Colour, &S::rotationBackColor, "000000",
            "--ROTATION-BACK-COLOR"),
        num("Transform", "Do Image Resize", Flag, &S::doResize, 0),
        num("Transform", "Image Width", Int, &S::imageWidth, 0, "--WIDTH"),
        num("Transform", "Image Width Unit", Choice8, &S::widthUnit, 0, "--WIDTH-UNIT", 10),
        num("Transform", "Image Height", Int, &S::imageHeight, 0, "--HEIGHT"),
        num("Transform", "Image Height Unit", Choice8, &S::heightUnit, 0, "--HEIGHT-UNIT", 10),
        dyn("Transform", "Keep Aspect Ratio", Flag, &S::keepAspectRatio, Dynamic::AspectByMode,
            "--KEEP-ASPECT-RATIO"),
        num("Transform", "Image Resize Type", Choice8, &S::resizeType, 0, "--RESIZE-TYPE", 11),
        num("Transform", "Image Resize Algorithm", Choice8, &S::resizeAlgorithm, 3, "--RESIZE-ALGORITHM", 12),
        num("Transform", "Do Image Flip Horizontal", Flag, &S::flipHorizontal, 0, "--FLIP-HORIZONTAL"),
        num("Transform", "Do Image Flip Vertical", Flag, &S::flipVertical, 0, "--FLIP-VERTICAL"),

        num("Adjustment", "Do Image Color Correction", Flag, &S::doColorCorrection, 0),
        ranged(num("Adjustment", "Image Brightness", Int, &S::brightness, 0, "--BRIGHTNESS"), {-100, 100}),
        ranged(num("Adjustment", "Image Contrast", Int, &S::contrast, 0, "--CONTRAST"), {-100, 100}),
        ranged(num("Adjustment", "Image Gamma", Real, &S::gamma, 1.0, "--GAMMA"), {0.01, 9.99}),
        num("Adjustment", "Image Invert", Flag, &S::invert, 0, "--INVERT"),
        num("Adjustment", "Do Image Greyscale", Flag, &S::doGreyscale, 0, "--GREYSCALE"),
        num("Adjustment", "Do Image Threshold", Flag, &S::doThreshold, 0),
        num("Adjustment", "Image Threshold", Int, &S::threshold, 0, "--THRESHOLD"),

        num("Frame", "Do Frame", Choice8, &S::doFrame, 0, {}, 13),
        num("Frame", "Solid Left", Int, &S::solidLeft, 0, "--FR-SOLID-LEFT"),
        num("Frame", "Solid Right", Int, &S::solidRight, 0, "--FR-SOLID-RIGHT"),
        num("Frame", "Solid Top", Int, &S::solidTop, 0, "--FR-SOLID-TOP"),
        num("Frame", "Solid Bottom", Int, &S::solidBottom, 0, "--FR-SOLID-BOTTOM"),
        txt("Frame", "Solid Left Color", Colour, &S::solidLeftColor, "000000", "--FR-SOLID-LEFT-COLOR"),
        txt("Frame", "Solid Right Color", Colour, &S::solidRightColor, "000000", "--FR-SOLID-RIGHT-COLOR"),
        txt("Frame", "Solid Top Color", Colour, &S::solidTopColor, "000000", "--FR-SOLID-TOP-COLOR"),
        txt("Frame", "Solid Bottom Color", Colour, &S::solidBottomColor, "000000", "--FR-SOLID-BOTTOM-COLOR"),
        num("Frame", "Solid Opacity", Int, &S::solidOpacity, 255, "--FR-SOLID-OPACITY"),

        num("Watermark", "Do Watermark", Choice8, &S::doWatermark, 0, {}, 14),
        txt("Watermark", "Text", Text, &S::wmText, product::kDefaultWatermarkText, "--WM-TEXT"),
        txt("Watermark", "Fonts", Text, &S::wmFonts, "Arial,Tahoma,Verdana"),
        txt("Watermark", "Font", Text, &S::wmFont, "Arial", "--WM-FONT"),
        num("Watermark", "Font Size", Int, &S::wmFontSize, 14, "--WM-FONT-SIZE"),
        num("Watermark", "Font Leading", Int, &S::wmFontLeading, 0, "--WM-FONT-LEADING"),
        txt("Watermark", "Font Colors", ColourList, &S::wmFontColors, kColours),
        txt("Watermark", "Font Color", Colour, &S::wmFontColor, "FFFFFF", "--WM-FONT-COLOR"),
        num("Watermark", "Font Style", Choice8, &S::wmFontStyle, 0, "--WM-FONT-STYLE", 15),
        num("Watermark", "Font Effect", Choice8, &S::wmFontEffect, 0, "--WM-FONT-EFFECT", 16),
        num("Watermark", "Text Antialiasing", Flag, &S::wmTextAntialiasing, 0, "--WM-TEXT-ANTIALIASING"),
        num("Watermark", "Text Alignment", Choice8, &S::wmTextAlignment, 0, "--WM-TEXT-ALIGNMENT", 17),
        num("Watermark", "Text Padding", Int, &S::wmTextPadding, 0, "--WM-TEXT-PADDING"),
        num("Watermark", "Text Opacity", Int, &S::wmTextOpacity, 255, "--WM-TEXT-OPACITY"),
        txt("Watermark", "Back Colors", ColourList, &S::wmBackColors, kColours),
        txt("Watermark", "Back Color", Colour, &S::wmBackColor, "000000", "--WM-BACK-COLOR"),
        num("Watermark", "Back Opacity", Int, &S::wmBackOpacity, 1, "--WM-BACK-OPACITY"),
        num("Watermark", "Text Boundary", Choice8, &S::wmTextBoundary, 0, "--WM-TEXT-BOUNDARY", 18),
        num("Watermark", "Text Position", Choice8, &S::wmTextPosition, 8, "--WM-TEXT-POSITION", 19),
        num("Watermark", "Text X Offset", Int, &S::wmTextXOffset, 10, "--WM-TEXT-X-OFFSET"),
        num("Watermark", "Text Y Offset", Int, &S::wmTextYOffset, 10, "--WM-TEXT-Y-OFFSET"),
        num("Watermark", "Text Rotation", Int, &S::wmTextRotation, 0, "--WM-TEXT-ROTATION"),
        num("Watermark", "Text Size", Choice8, &S::wmTextSize, 0, "--WM-TEXT-SIZE", 20),
        num("Watermark", "Text Scale", Int, &S::wmTextScale, 10),
        txt("Watermark", "Image", Text, &S::wmImage, "", "--WM-IMAGE"),
        num("Watermark", "Image Greyscale", Flag, &S::wmImageGreyscale, 0, "--WM-IMAGE-GREYSCALE"),
        num("Watermark", "Image Opacity", Int, &S::wmImageOpacity, 255, "--WM-IMAGE-OPACITY"),
        num("Watermark", "Image Boundary", Choice8, &S::wmImageBoundary, 0, "--WM-IMAGE-BOUNDARY", 18),
        num("Watermark", "Image Position", Choice8, &S::wmImagePosition, 8, "--WM-IMAGE-POSITION", 19),
        num("Watermark", "Image X Offset", Int, &S::wmImageXOffset, 10, "--WM-IMAGE-X-OFFSET"),
        num("Watermark", "Image Y Offset", Int, &S::wmImageYOffset, 10, "--WM-IMAGE-Y-OFFSET"),
        num("Watermark", "Image Rotation", Int, &S::wmImageRotation, 0, "--WM-IMAGE-ROTATION"),
        num("Watermark", "Image Size", Choice8, &S::wmImageSize, 0, "--WM-IMAGE-SIZE", 20),
        num("Watermark", "Image Scale", Int, &S::wmImageScale, 10),

        txt("Advanced", "Filename Mask", Text, &S::filenameMask, "%filename%.%ext%", "--FILENAME-MASK"),
        num("Advanced", "File Timestamp", Choice8, &S::fileTimestamp, 0, "--FILE-TIMESTAMP", 21),
        dyn("Advanced", "Custom Timestamp", Date, &S::customTimestamp, Dynamic::Now,
            "--FILE-TIMESTAMP-CUSTOM"),
        num("Advanced", "Out Folders History", Choice8, &S::outFoldersHistory, 1),
        num("Advanced", "Out Folders Number", Int8, &S::outFoldersNumber, 5),
        num("Advanced", "Keep Subfolders", Flag, &S::keepSubfolders, 1),

        txt("File", "Recent Out Folders", Text, &S::recentOutFolders, ""),
        txt("File", "Recent Files", Text, &S::recentFiles, ""),

        num("Privacy", "Clean Recent Files", Flag, &S::cleanRecentFiles, 0),
    };
    return rows;
}

} // namespace

std::span<const FieldInfo> settingsTable() { return table(); }

const FieldInfo* findField(std::string_view group, std::string_view key) {
    for (const FieldInfo& f : table())
        if (equalsIgnoreCase(f.group, group) && equalsIgnoreCase(f.key, key)) return &f;
    return nullptr;
}

const FieldInfo& fieldFor(FieldPtr member) {
    for (const FieldInfo& f : table())
        if (f.field == member) return f;
    static const FieldInfo none{};
    return none;
}

bool inRange(const FieldInfo& f, double value) {
    if (!f.range) return true;
    // Compared at the width the record stores: a gamma of 9.99 read into a float is in range.
    if (f.kind == Real)
        return static_cast<float>(value) >= static_cast<float>(f.range->min) &&
               static_cast<float>(value) <= static_cast<float>(f.range->max);
    return value >= f.range->min && value <= f.range->max;
}

bool isTextKind(Kind k) { return k == Text || k == Colour || k == ColourList; }

double numericValue(const Settings& s, const FieldInfo& f) {
    return std::visit(
        [&](auto member) -> double {
            if constexpr (std::is_same_v<decltype(member), std::string Settings::*>)
                return 0;
            else
                return static_cast<double>(s.*member);
        },
        f.field);
}

void setNumeric(Settings& s, const FieldInfo& f, std::int64_t value) {
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<M, std::string>)
                return;
            else if constexpr (std::is_same_v<M, float>)
                s.*member = static_cast<float>(value);
            else
                // Stored in the field's width: the low bits, as the record's fixed layout keeps them.
                s.*member = static_cast<M>(static_cast<std::uint64_t>(value));
        },
        f.field);
}

void setReal(Settings& s, const FieldInfo& f, float value) {
    if (auto* member = std::get_if<float Settings::*>(&f.field)) s.** member = value;
}

std::string& textField(Settings& s, const FieldInfo& f) {
    return s.*std::get<std::string Settings::*>(f.field);
}

const std::string& textField(const Settings& s, const FieldInfo& f) {
    return s.*std::get<std::string Settings::*>(f.field);
}

int centreCoordinate(int size, int desktop, int fallback) {
    return size < desktop ? (desktop - size) / 2 : fallback;
}

std::int32_t localNowDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The six fields of the local time, read back as if they were UTC.
    return static_cast<std::int32_t>(timegm(&local));
}

void resetToDefaults(Settings& s, bool consoleMode, DesktopSize desktop) {
    const std::int32_t now = localNowDate();
    for (const FieldInfo& f : table()) {
        switch (f.dynamic) {
        case Dynamic::None:
            if (isTextKind(f.kind))
                textField(s, f) = std::string(f.text);
            else if (f.kind == Real)
                setReal(s, f, static_cast<float>(f.number));
            else
                setNumeric(s, f, static_cast<std::int64_t>(f.number));
            break;
        case Dynamic::Now: setNumeric(s, f, now); break;
        case Dynamic::CentreX:
            setNumeric(s, f, centreCoordinate(kDefaultWindowWidth, desktop.width, kCentreFallback));
            break;
        case Dynamic::CentreY:
            setNumeric(s, f, centreCoordinate(kDefaultWindowHeight, desktop.height, kCentreFallback));
            break;
        case Dynamic::FirstInput: textField(s, f) = "tga"; break;
        case Dynamic::FirstOutput: textField(s, f) = "jpg"; break;
        case Dynamic::AspectByMode: setNumeric(s, f, consoleMode ? 0 : 1); break;
        }
    }
    s.cfg = kConfigLayout;
}

bool needsDrawing(const Settings& s) { return s.doFrame == 1 || s.doWatermark == 1 || s.doWatermark == 2; }

} // namespace quorlin
