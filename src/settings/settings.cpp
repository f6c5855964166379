/*
 * Holds the one constant table that describes every stored setting: its profile group and key, its
 * kind, a member pointer into Settings, its static or computed default, and, where a row has them,
 * its option name, keyword set, format and allowed range. Lookups find a row by group and key or
 * by member pointer. The accessors read or write a field through a row's member pointer, whatever
 * its stored type. resetToDefaults walks the table in order to fill a whole record. drawsWatermark
 * and needsDrawing read only the frame and watermark switches to say whether a run draws.
 */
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

using Words = KeywordSet;

// Nine comma-separated entries of six hexadecimal digits, used as the default of both the Font
// Colors and Back Colors lists below. Rows leave unnamed members at whatever FieldInfo gives them
// when not named. Two rows share the key Format and two share Image Rotation, so a row is told
// apart only by its group and key together.
constexpr std::string_view kColours = "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";

// clang-format off
constexpr FieldInfo kTable[] = {
    {.group = "General", .key = "CFG", .kind = Int, .field = &S::cfg, .number = kConfigLayout},
    {.group = "General", .key = "Language", .kind = Text, .field = &S::language, .text = "en"},
    {.group = "General", .key = "Update Range", .kind = Int, .field = &S::updateRange, .number = 2},
    {.group = "General", .key = "Update Date", .kind = Date, .field = &S::updateDate, .dynamic = Dynamic::Now},
    {.group = "General", .key = "Save Window Position", .kind = Flag, .field = &S::saveWindowPosition, .number = 1},

    {.group = "Window", .key = "IsMaximized", .kind = Flag, .field = &S::isMaximized},
    {.group = "Window", .key = "Width", .kind = Int, .field = &S::width, .number = kDefaultWindowWidth},
    {.group = "Window", .key = "Height", .kind = Int, .field = &S::height, .number = kDefaultWindowHeight},
    {.group = "Window", .key = "X", .kind = Int, .field = &S::x, .dynamic = Dynamic::CentreX},
    {.group = "Window", .key = "Y", .kind = Int, .field = &S::y, .dynamic = Dynamic::CentreY},

    {.group = "Interface", .key = "UI Theme", .kind = Text, .field = &S::uiTheme, .text = "handdrawn"},
    {.group = "Interface", .key = "UI Size", .kind = Int, .field = &S::uiSize, .number = 2},

    {.group = "Input", .key = "Format", .kind = Text, .field = &S::inputFormat, .dynamic = Dynamic::FirstInput},
    {.group = "Input", .key = "DDS Load As", .kind = Choice32, .field = &S::ddsLoadAs, .option = "--DDS-LOAD-AS", .keywords = Words::DdsLoadAs, .format = "dds"},
    {.group = "Input", .key = "GIF Frame Loading", .kind = Choice32, .field = &S::gifFrameLoading, .option = "--GIF-FRAME-LOADING", .keywords = Words::FrameLoading, .format = "gif"},
    {.group = "Input", .key = "ICO Frame Loading", .kind = Choice32, .field = &S::icoFrameLoading, .option = "--ICO-FRAME-LOADING", .keywords = Words::FrameLoading, .format = "ico"},
    {.group = "Input", .key = "TIFF Frame Loading", .kind = Choice32, .field = &S::tiffFrameLoading, .option = "--TIFF-FRAME-LOADING", .keywords = Words::FrameLoading, .format = "tiff"},
    {.group = "Input", .key = "RAW Load As", .kind = Choice32, .field = &S::rawLoadAs, .option = "--RAW-LOAD-AS", .keywords = Words::RawLoadAs, .format = "raw"},
    {.group = "Input", .key = "RAW Header Size", .kind = Int, .field = &S::rawHeaderSize, .option = "--RAW-HEADER-SIZE", .format = "raw"},
    {.group = "Input", .key = "RAW Image Width", .kind = Int, .field = &S::rawImageWidth, .option = "--RAW-WIDTH", .format = "raw"},
    {.group = "Input", .key = "RAW Image Height", .kind = Int, .field = &S::rawImageHeight, .option = "--RAW-HEIGHT", .format = "raw"},
    {.group = "Input", .key = "RAW Tone Mapping", .kind = Choice32, .field = &S::rawToneMapping, .number = 2, .option = "--RAW-TONE-MAPPING", .keywords = Words::ToneMapping, .format = "raw"},

    {.group = "Output", .key = "Format", .kind = Text, .field = &S::outputFormat, .dynamic = Dynamic::FirstOutput},
    {.group = "Output", .key = "BMP BPP", .kind = Bpp, .field = &S::bmpBpp, .option = "--BMP-BPP", .format = "bmp"},
    {.group = "Output", .key = "BMP Compression", .kind = Choice32, .field = &S::bmpCompression, .option = "--BMP-COMPRESSION", .keywords = Words::Compression, .format = "bmp"},
    {.group = "Output", .key = "BMP Color Table", .kind = Choice32, .field = &S::bmpColorTable, .option = "--BMP-COLOR-TABLE", .keywords = Words::ColorTable, .format = "bmp"},
    {.group = "Output", .key = "DDS BPP", .kind = Bpp, .field = &S::ddsBpp, .option = "--DDS-BPP", .format = "dds"},
    {.group = "Output", .key = "EXR BPP", .kind = Bpp, .field = &S::exrBpp, .option = "--EXR-BPP", .format = "exr"},
    {.group = "Output", .key = "EXR Compression", .kind = Choice32, .field = &S::exrCompression, .option = "--EXR-COMPRESSION", .keywords = Words::Compression, .format = "exr"},
    {.group = "Output", .key = "GIF BPP", .kind = Bpp, .field = &S::gifBpp, .option = "--GIF-BPP", .format = "gif"},
    {.group = "Output", .key = "HDR BPP", .kind = Bpp, .field = &S::hdrBpp, .option = "--HDR-BPP", .format = "hdr"},
    {.group = "Output", .key = "ICO BPP", .kind = Bpp, .field = &S::icoBpp, .option = "--ICO-BPP", .format = "ico"},
    {.group = "Output", .key = "J2K BPP", .kind = Bpp, .field = &S::j2kBpp, .option = "--J2K-BPP", .format = "j2k"},
    {.group = "Output", .key = "J2K Rate", .kind = Int, .field = &S::j2kRate, .number = 16, .option = "--J2K-RATE", .format = "j2k", .range = Range{1, 512}},
    {.group = "Output", .key = "JNG BPP", .kind = Bpp, .field = &S::jngBpp, .option = "--JNG-BPP", .format = "jng"},
    {.group = "Output", .key = "JNG Quality", .kind = Int, .field = &S::jngQuality, .number = 75, .option = "--JNG-QUALITY", .format = "jng", .range = Range{1, 100}},
    {.group = "Output", .key = "JP2 BPP", .kind = Bpp, .field = &S::jp2Bpp, .option = "--JP2-BPP", .format = "jp2"},
    {.group = "Output", .key = "JP2 Rate", .kind = Int, .field = &S::jp2Rate, .number = 16, .option = "--JP2-RATE", .format = "jp2", .range = Range{1, 512}},
    {.group = "Output", .key = "JPG BPP", .kind = Bpp, .field = &S::jpgBpp, .option = "--JPG-BPP", .format = "jpg"},
    {.group = "Output", .key = "JPG Quality", .kind = Int, .field = &S::jpgQuality, .number = 95, .option = "--JPG-QUALITY", .format = "jpg", .range = Range{1, 100}},
    {.group = "Output", .key = "JPG Chroma", .kind = Choice32, .field = &S::jpgChroma, .option = "--JPG-CHROMA", .keywords = Words::Chroma, .format = "jpg"},
    {.group = "Output", .key = "JPG Save As", .kind = Choice32, .field = &S::jpgSaveAs, .option = "--JPG-SAVE-AS", .keywords = Words::JpgSaveAs, .format = "jpg"},
    {.group = "Output", .key = "JXR BPP", .kind = Bpp, .field = &S::jxrBpp, .option = "--JXR-BPP", .format = "jxr"},
    {.group = "Output", .key = "JXR Quality", .kind = Int, .field = &S::jxrQuality, .number = 100, .option = "--JXR-QUALITY", .format = "jxr", .range = Range{1, 100}},
    {.group = "Output", .key = "PBM BPP", .kind = Bpp, .field = &S::pbmBpp, .option = "--PBM-BPP", .format = "pbm"},
    {.group = "Output", .key = "PCX BPP", .kind = Bpp, .field = &S::pcxBpp, .option = "--PCX-BPP", .format = "pcx"},
    {.group = "Output", .key = "PFM BPP", .kind = Bpp, .field = &S::pfmBpp, .option = "--PFM-BPP", .format = "pfm"},
    {.group = "Output", .key = "PGM BPP", .kind = Bpp, .field = &S::pgmBpp, .option = "--PGM-BPP", .format = "pgm"},
    {.group = "Output", .key = "PNG BPP", .kind = Bpp, .field = &S::pngBpp, .option = "--PNG-BPP", .format = "png"},
    {.group = "Output", .key = "PNG Compression", .kind = Choice32, .field = &S::pngCompression, .option = "--PNG-COMPRESSION", .keywords = Words::Compression, .format = "png"},
    {.group = "Output", .key = "PNG Interlaced", .kind = Flag, .field = &S::pngInterlaced, .option = "--PNG-INTERLACED", .format = "png"},
    {.group = "Output", .key = "PPM BPP", .kind = Bpp, .field = &S::ppmBpp, .option = "--PPM-BPP", .format = "ppm"},
    {.group = "Output", .key = "PSD BPP", .kind = Bpp, .field = &S::psdBpp, .option = "--PSD-BPP", .format = "psd"},
    {.group = "Output", .key = "TGA BPP", .kind = Bpp, .field = &S::tgaBpp, .option = "--TGA-BPP", .format = "tga"},
    {.group = "Output", .key = "TGA Compression", .kind = Choice32, .field = &S::tgaCompression, .option = "--TGA-COMPRESSION", .keywords = Words::Compression, .format = "tga"},
    {.group = "Output", .key = "TIFF BPP", .kind = Bpp, .field = &S::tiffBpp, .option = "--TIFF-BPP", .format = "tiff"},
    {.group = "Output", .key = "TIFF Compression", .kind = Choice32, .field = &S::tiffCompression, .option = "--TIFF-COMPRESSION", .keywords = Words::Compression, .format = "tiff"},
    {.group = "Output", .key = "TIFF Color Model", .kind = Choice32, .field = &S::tiffColorModel, .option = "--TIFF-COLOR-MODEL", .keywords = Words::ColorModel, .format = "tiff"},
    {.group = "Output", .key = "WBMP BPP", .kind = Bpp, .field = &S::wbmpBpp, .option = "--WBMP-BPP", .format = "wbmp"},
    {.group = "Output", .key = "WEBP BPP", .kind = Bpp, .field = &S::webpBpp, .option = "--WEBP-BPP", .format = "webp"},
    {.group = "Output", .key = "WEBP Quality", .kind = Int, .field = &S::webpQuality, .number = 90, .option = "--WEBP-QUALITY", .format = "webp", .range = Range{1, 100}},
    {.group = "Output", .key = "WEBP Lossless", .kind = Flag, .field = &S::webpLossless, .number = 1, .option = "--WEBP-LOSSLESS", .format = "webp"},
    {.group = "Output", .key = "XPM BPP", .kind = Bpp, .field = &S::xpmBpp, .option = "--XPM-BPP", .format = "xpm"},
    {.group = "Output", .key = "Alpha Background", .kind = Text, .field = &S::alphaBackground, .text = "none", .option = "--ALPHA-BACKGROUND"},
    {.group = "Output", .key = "On Existing Output", .kind = Text, .field = &S::onExistingOutput, .text = "Ask"},

    {.group = "Transform", .key = "Do Image Rotation", .kind = Flag, .field = &S::doRotation},
    {.group = "Transform", .key = "Image Rotation Type", .kind = Choice8, .field = &S::rotationType, .option = "--ROTATION-TYPE", .keywords = Words::RotationType},
    {.group = "Transform", .key = "Image Rotation", .kind = Int, .field = &S::rotation, .option = "--ROTATION", .range = Range{0, 360}},
    {.group = "Transform", .key = "Image Rotation Back Color", .kind = Colour, .field = &S::rotationBackColor, .text = "000000", .option = "--ROTATION-BACK-COLOR"},
    {.group = "Transform", .key = "Do Image Resize", .kind = Flag, .field = &S::doResize},
    {.group = "Transform", .key = "Image Width", .kind = Int, .field = &S::imageWidth, .option = "--WIDTH"},
    {.group = "Transform", .key = "Image Width Unit", .kind = Choice8, .field = &S::widthUnit, .option = "--WIDTH-UNIT", .keywords = Words::SizeUnit},
    {.group = "Transform", .key = "Image Height", .kind = Int, .field = &S::imageHeight, .option = "--HEIGHT"},
    {.group = "Transform", .key = "Image Height Unit", .kind = Choice8, .field = &S::heightUnit, .option = "--HEIGHT-UNIT", .keywords = Words::SizeUnit},
    {.group = "Transform", .key = "Keep Aspect Ratio", .kind = Flag, .field = &S::keepAspectRatio, .dynamic = Dynamic::AspectByMode, .option = "--KEEP-ASPECT-RATIO"},
    {.group = "Transform", .key = "Image Resize Type", .kind = Choice8, .field = &S::resizeType, .option = "--RESIZE-TYPE", .keywords = Words::ResizeType},
    {.group = "Transform", .key = "Image Resize Algorithm", .kind = Choice8, .field = &S::resizeAlgorithm, .number = 3, .option = "--RESIZE-ALGORITHM", .keywords = Words::ResizeAlgorithm},
    {.group = "Transform", .key = "Do Image Flip Horizontal", .kind = Flag, .field = &S::flipHorizontal, .option = "--FLIP-HORIZONTAL"},
    {.group = "Transform", .key = "Do Image Flip Vertical", .kind = Flag, .field = &S::flipVertical, .option = "--FLIP-VERTICAL"},

    {.group = "Adjustment", .key = "Do Image Color Correction", .kind = Flag, .field = &S::doColorCorrection},
    {.group = "Adjustment", .key = "Image Brightness", .kind = Int, .field = &S::brightness, .option = "--BRIGHTNESS", .range = Range{-100, 100}},
    {.group = "Adjustment", .key = "Image Contrast", .kind = Int, .field = &S::contrast, .option = "--CONTRAST", .range = Range{-100, 100}},
    {.group = "Adjustment", .key = "Image Gamma", .kind = Real, .field = &S::gamma, .number = 1.0, .option = "--GAMMA", .range = Range{0.01, 9.99}},
    {.group = "Adjustment", .key = "Image Invert", .kind = Flag, .field = &S::invert, .option = "--INVERT"},
    {.group = "Adjustment", .key = "Do Image Greyscale", .kind = Flag, .field = &S::doGreyscale, .option = "--GREYSCALE"},
    {.group = "Adjustment", .key = "Do Image Threshold", .kind = Flag, .field = &S::doThreshold},
    {.group = "Adjustment", .key = "Image Threshold", .kind = Int, .field = &S::threshold, .option = "--THRESHOLD", .range = Range{0, 255}},

    {.group = "Frame", .key = "Do Frame", .kind = Choice8, .field = &S::doFrame, .keywords = Words::FrameType},
    {.group = "Frame", .key = "Solid Left", .kind = Int, .field = &S::solidLeft, .option = "--FR-SOLID-LEFT"},
    {.group = "Frame", .key = "Solid Right", .kind = Int, .field = &S::solidRight, .option = "--FR-SOLID-RIGHT"},
    {.group = "Frame", .key = "Solid Top", .kind = Int, .field = &S::solidTop, .option = "--FR-SOLID-TOP"},
    {.group = "Frame", .key = "Solid Bottom", .kind = Int, .field = &S::solidBottom, .option = "--FR-SOLID-BOTTOM"},
    {.group = "Frame", .key = "Solid Left Color", .kind = Colour, .field = &S::solidLeftColor, .text = "000000", .option = "--FR-SOLID-LEFT-COLOR"},
    {.group = "Frame", .key = "Solid Right Color", .kind = Colour, .field = &S::solidRightColor, .text = "000000", .option = "--FR-SOLID-RIGHT-COLOR"},
    {.group = "Frame", .key = "Solid Top Color", .kind = Colour, .field = &S::solidTopColor, .text = "000000", .option = "--FR-SOLID-TOP-COLOR"},
    {.group = "Frame", .key = "Solid Bottom Color", .kind = Colour, .field = &S::solidBottomColor, .text = "000000", .option = "--FR-SOLID-BOTTOM-COLOR"},
    {.group = "Frame", .key = "Solid Opacity", .kind = Int, .field = &S::solidOpacity, .number = 255, .option = "--FR-SOLID-OPACITY", .range = Range{1, 255}},

    {.group = "Watermark", .key = "Do Watermark", .kind = Choice8, .field = &S::doWatermark, .keywords = Words::WatermarkType},
    {.group = "Watermark", .key = "Text", .kind = Text, .field = &S::wmText, .text = product::kDefaultWatermarkText, .option = "--WM-TEXT"},
    {.group = "Watermark", .key = "Fonts", .kind = Text, .field = &S::wmFonts, .text = "Arial,Tahoma,Verdana"},
    {.group = "Watermark", .key = "Font", .kind = Text, .field = &S::wmFont, .text = "Arial", .option = "--WM-FONT"},
    {.group = "Watermark", .key = "Font Size", .kind = Int, .field = &S::wmFontSize, .number = 14, .option = "--WM-FONT-SIZE"},
    {.group = "Watermark", .key = "Font Leading", .kind = Int, .field = &S::wmFontLeading, .option = "--WM-FONT-LEADING"},
    {.group = "Watermark", .key = "Font Colors", .kind = ColourList, .field = &S::wmFontColors, .text = kColours},
    {.group = "Watermark", .key = "Font Color", .kind = Colour, .field = &S::wmFontColor, .text = "FFFFFF", .option = "--WM-FONT-COLOR"},
    {.group = "Watermark", .key = "Font Style", .kind = Choice8, .field = &S::wmFontStyle, .option = "--WM-FONT-STYLE", .keywords = Words::FontStyle},
    {.group = "Watermark", .key = "Font Effect", .kind = Choice8, .field = &S::wmFontEffect, .option = "--WM-FONT-EFFECT", .keywords = Words::FontEffect},
    {.group = "Watermark", .key = "Text Antialiasing", .kind = Flag, .field = &S::wmTextAntialiasing, .option = "--WM-TEXT-ANTIALIASING"},
    {.group = "Watermark", .key = "Text Alignment", .kind = Choice8, .field = &S::wmTextAlignment, .option = "--WM-TEXT-ALIGNMENT", .keywords = Words::TextAlignment},
    {.group = "Watermark", .key = "Text Padding", .kind = Int, .field = &S::wmTextPadding, .option = "--WM-TEXT-PADDING"},
    {.group = "Watermark", .key = "Text Opacity", .kind = Int, .field = &S::wmTextOpacity, .number = 255, .option = "--WM-TEXT-OPACITY", .range = Range{1, 255}},
    {.group = "Watermark", .key = "Back Colors", .kind = ColourList, .field = &S::wmBackColors, .text = kColours},
    {.group = "Watermark", .key = "Back Color", .kind = Colour, .field = &S::wmBackColor, .text = "000000", .option = "--WM-BACK-COLOR"},
    {.group = "Watermark", .key = "Back Opacity", .kind = Int, .field = &S::wmBackOpacity, .number = 1, .option = "--WM-BACK-OPACITY", .range = Range{1, 255}},
    {.group = "Watermark", .key = "Text Boundary", .kind = Choice8, .field = &S::wmTextBoundary, .option = "--WM-TEXT-BOUNDARY", .keywords = Words::Boundary},
    {.group = "Watermark", .key = "Text Position", .kind = Choice8, .field = &S::wmTextPosition, .number = 8, .option = "--WM-TEXT-POSITION", .keywords = Words::Position},
    {.group = "Watermark", .key = "Text X Offset", .kind = Int, .field = &S::wmTextXOffset, .number = 10, .option = "--WM-TEXT-X-OFFSET"},
    {.group = "Watermark", .key = "Text Y Offset", .kind = Int, .field = &S::wmTextYOffset, .number = 10, .option = "--WM-TEXT-Y-OFFSET"},
    {.group = "Watermark", .key = "Text Rotation", .kind = Int, .field = &S::wmTextRotation, .option = "--WM-TEXT-ROTATION", .range = Range{0, 360}},
    {.group = "Watermark", .key = "Text Size", .kind = Choice8, .field = &S::wmTextSize, .option = "--WM-TEXT-SIZE", .keywords = Words::SizeMode},
    {.group = "Watermark", .key = "Text Scale", .kind = Int, .field = &S::wmTextScale, .number = 10, .option = "--WM-TEXT-SCALE", .range = Range{1, 200}},
    {.group = "Watermark", .key = "Image", .kind = Text, .field = &S::wmImage, .text = "", .option = "--WM-IMAGE"},
    {.group = "Watermark", .key = "Image Greyscale", .kind = Flag, .field = &S::wmImageGreyscale, .option = "--WM-IMAGE-GREYSCALE"},
    {.group = "Watermark", .key = "Image Opacity", .kind = Int, .field = &S::wmImageOpacity, .number = 255, .option = "--WM-IMAGE-OPACITY", .range = Range{1, 255}},
    {.group = "Watermark", .key = "Image Boundary", .kind = Choice8, .field = &S::wmImageBoundary, .option = "--WM-IMAGE-BOUNDARY", .keywords = Words::Boundary},
    {.group = "Watermark", .key = "Image Position", .kind = Choice8, .field = &S::wmImagePosition, .number = 8, .option = "--WM-IMAGE-POSITION", .keywords = Words::Position},
    {.group = "Watermark", .key = "Image X Offset", .kind = Int, .field = &S::wmImageXOffset, .number = 10, .option = "--WM-IMAGE-X-OFFSET"},
    {.group = "Watermark", .key = "Image Y Offset", .kind = Int, .field = &S::wmImageYOffset, .number = 10, .option = "--WM-IMAGE-Y-OFFSET"},
    {.group = "Watermark", .key = "Image Rotation", .kind = Int, .field = &S::wmImageRotation, .option = "--WM-IMAGE-ROTATION", .range = Range{0, 360}},
    {.group = "Watermark", .key = "Image Size", .kind = Choice8, .field = &S::wmImageSize, .option = "--WM-IMAGE-SIZE", .keywords = Words::SizeMode},
    {.group = "Watermark", .key = "Image Scale", .kind = Int, .field = &S::wmImageScale, .number = 10, .option = "--WM-IMAGE-SCALE", .range = Range{1, 200}},

    {.group = "Advanced", .key = "Filename Mask", .kind = Text, .field = &S::filenameMask, .text = "%filename%.%ext%", .option = "--FILENAME-MASK"},
    {.group = "Advanced", .key = "File Timestamp", .kind = Choice8, .field = &S::fileTimestamp, .option = "--FILE-TIMESTAMP", .keywords = Words::Timestamp},
    {.group = "Advanced", .key = "Custom Timestamp", .kind = Date, .field = &S::customTimestamp, .dynamic = Dynamic::Now, .option = "--FILE-TIMESTAMP-CUSTOM"},
    {.group = "Advanced", .key = "Out Folders History", .kind = Choice8, .field = &S::outFoldersHistory, .number = 1},
    {.group = "Advanced", .key = "Out Folders Number", .kind = Int8, .field = &S::outFoldersNumber, .number = 5, .range = Range{1, 50}},
    {.group = "Advanced", .key = "Keep Subfolders", .kind = Flag, .field = &S::keepSubfolders, .number = 1},

    {.group = "File", .key = "Recent Out Folders", .kind = Text, .field = &S::recentOutFolders, .text = ""},
    {.group = "File", .key = "Recent Files", .kind = Text, .field = &S::recentFiles, .text = ""},

    {.group = "Privacy", .key = "Clean Recent Files", .kind = Flag, .field = &S::cleanRecentFiles},

};
// clang-format on

} // namespace

// Exposes the table read-only, with its rows in declared order, which is the same order
// resetToDefaults writes them in.
std::span<const FieldInfo> settingsTable() { return kTable; }

// Linear scan that compares both group and key with equalsIgnoreCase and returns the first match.
// Both parts are needed: ("output", "format") reaches the Output Format row, while a match on the
// key alone would stop first at Input Format.
const FieldInfo* findField(std::string_view group, std::string_view key) {
    for (const FieldInfo& f : kTable)
        if (equalsIgnoreCase(f.group, group) && equalsIgnoreCase(f.key, key)) return &f;
    // Null means the pair names no row; callers must check before using the result.
    return nullptr;
}

// Finds the row whose member pointer equals the given one. Variant equality holds only when both
// sides hold the same pointer type and the same member.
const FieldInfo& fieldFor(FieldPtr member) {
    // The same whole-table scan as findField, returning the first row with that member.
    for (const FieldInfo& f : kTable)
        if (f.field == member) return f;
    // An unknown member never gives null. Every such call returns this one shared default-built
    // row, created on first use, so the result can always be dereferenced.
    static const FieldInfo none{};
    return none;
}

// Rows without a range accept any value; ranges that exist are inclusive at both ends. For Real
// rows both sides are narrowed to float: 9.99 stored as a float is about 9.99000072, which as a
// double lies above the double 9.99, but equals the bound once that bound is narrowed the same
// way.
bool inRange(const FieldInfo& f, double value) {
    if (!f.range) return true;
    // Compared at the width the record stores: a gamma of 9.99 read into a float is in range.
    if (f.kind == Real)
        return static_cast<float>(value) >= static_cast<float>(f.range->min) &&
               static_cast<float>(value) <= static_cast<float>(f.range->max);
    // Integer kinds compare the double as it is: a brightness of -100 passes, -101 fails.
    return value >= f.range->min && value <= f.range->max;
}

// These are the three kinds whose member is a std::string. resetToDefaults relies on this test to
// copy the row's text rather than its number, so a new string kind must be added here too.
bool isTextKind(Kind k) { return k == Text || k == Colour || k == ColourList; }

// Reads any field as a double through its member pointer. String fields read as 0, while float and
// integer fields are widened; a double holds every 32-bit integer exactly.
double numericValue(const Settings& s, const FieldInfo& f) {
    return std::visit(
        [&](auto member) -> double {
            // The branch is chosen at compile time per member type, so the string case never
            // attempts a conversion of std::string to double.
            if constexpr (std::is_same_v<decltype(member), std::string Settings::*>)
                return 0;
            else
                return static_cast<double>(s.*member);
        },
        f.field);
}

// Writes an integer into a numeric field and leaves string fields untouched. Float fields take the
// converted integer, so fractional values must go through setReal instead.
void setNumeric(Settings& s, const FieldInfo& f, std::int64_t value) {
    // For an 8-bit integer field, 300 is stored as 44, its low eight bits. Since C++20, conversion
    // into a signed type wraps the same way rather than being implementation-defined.
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(s.*member)>;
            // Text never passes through the numeric path: string fields are skipped here, and
            // numericValue reads them as 0.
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

// Writes only when the row's member is a float. For any other row the call does nothing and
// reports nothing.
void setReal(Settings& s, const FieldInfo& f, float value) {
    // s.** member parses as s.*(*member), because get_if returns a pointer to the stored member
    // pointer.
    if (auto* member = std::get_if<float Settings::*>(&f.field)) s.** member = value;
}

// Returns a reference to a string field, for reading or assigning in place. std::get throws
// std::bad_variant_access when the row holds another member type, which is why callers test
// isTextKind first.
std::string& textField(Settings& s, const FieldInfo& f) {
    return s.*std::get<std::string Settings::*>(f.field);
}

// Read-only twin for a const record, with the same throw on a non-string row.
const std::string& textField(const Settings& s, const FieldInfo& f) {
    return s.*std::get<std::string Settings::*>(f.field);
}

// Gives the left or top edge that centres a window of the given size: half the spare room. For
// example, size 800 on a 1920-wide desktop gives 560. A window as large as the desktop, or larger,
// gets the fallback, because the test is strict.
int centreCoordinate(int size, int desktop, int fallback) {
    return size < desktop ? (desktop - size) / 2 : fallback;
}

// Returns the current local wall-clock time as a count of seconds. localtime_r splits the time in
// the local zone and timegm reads those fields back as UTC. So at two hours east of UTC, a local
// 14:00 yields the value of 14:00 UTC, two hours more than time() returned.
std::int32_t localNowDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so concurrent callers do not share the static buffer
    // that std::localtime uses.
    localtime_r(&now, &local);
    // The six fields of the local time, read back as if they were UTC.
    return static_cast<std::int32_t>(timegm(&local));
}

// Walks the table in order. A row with no dynamic rule gets its static default; any other row gets
// a value computed here. consoleMode affects only Keep Aspect Ratio, and desktop affects only the
// window X and Y.
void resetToDefaults(Settings& s, bool consoleMode, DesktopSize desktop) {
    // The clock is read once, so Update Date and Custom Timestamp get the same value even if the
    // walk crosses a second boundary.
    const std::int32_t now = localNowDate();
    for (const FieldInfo& f : kTable) {
        switch (f.dynamic) {
        // Rows with no computed rule: the row's kind decides where its static default comes from.
        case Dynamic::None:
            // Text kinds copy the row's text, so Colour defaults such as "000000" stay text. Real
            // goes through setReal because setNumeric would pass the value through an integer
            // first: a default of 0.5 would become 0. Every other kind takes number truncated
            // toward zero.
            if (isTextKind(f.kind))
                textField(s, f) = std::string(f.text);
            else if (f.kind == Real)
                setReal(s, f, static_cast<float>(f.number));
            else
                setNumeric(s, f, static_cast<std::int64_t>(f.number));
            break;
        // Date fields hold the seconds value from localNowDate, narrowed by setNumeric to the
        // field's width.
        case Dynamic::Now: setNumeric(s, f, now); break;
        case Dynamic::CentreX:
            // Centred from the default window size rather than the record's Width and Height,
            // which this same walk sets to those defaults anyway. kCentreFallback applies when the
            // desktop is not wider than that default.
            setNumeric(s, f, centreCoordinate(kDefaultWindowWidth, desktop.width, kCentreFallback));
            break;
        // Same rule vertically, against the desktop height.
        case Dynamic::CentreY:
            setNumeric(s, f, centreCoordinate(kDefaultWindowHeight, desktop.height, kCentreFallback));
            break;
        // The starting input and output formats are fixed extensions, since these rows carry no
        // text default of their own.
        case Dynamic::FirstInput: textField(s, f) = "tga"; break;
        case Dynamic::FirstOutput: textField(s, f) = "jpg"; break;
        // Console runs start with Keep Aspect Ratio off, and windowed runs start with it on.
        case Dynamic::AspectByMode: setNumeric(s, f, consoleMode ? 0 : 1); break;
        }
    }
    // Assigned directly after the loop, so the record always ends with kConfigLayout in cfg,
    // whatever the CFG row's own write produced.
    s.cfg = kConfigLayout;
}

// Only switch values 1 and 2 count as drawing a watermark; any other value, including out-of-range
// ones, means none is drawn.
bool drawsWatermark(const Settings& s) { return s.doWatermark == 1 || s.doWatermark == 2; }
// True when a frame of type 1 or a watermark is asked for. A run for which this is false can leave
// RunState::drawing null.
bool needsDrawing(const Settings& s) { return s.doFrame == 1 || drawsWatermark(s); }

} // namespace quorlin
