// The conversion settings record: every option of the program in one plain struct, and the
// table that describes each field once (group, key, kind, default, option, keyword set, range).
// config.ini, profile files, the command line and the preferences all read that table.
// The record owns only values; nothing here fails.
#pragma once

#include "settings/keywords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorlin {

struct Settings {
    // General
    std::int32_t cfg = 0;
    std::string language;
    std::int32_t updateRange = 0;
    std::int32_t updateDate = 0;
    std::int8_t saveWindowPosition = 0;
    // Window
    std::int8_t isMaximized = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Interface
    std::string uiTheme;
    std::int32_t uiSize = 0;
    // Input
    std::string inputFormat;
    std::int32_t ddsLoadAs = 0;
    std::int32_t gifFrameLoading = 0;
    std::int32_t icoFrameLoading = 0;
    std::int32_t tiffFrameLoading = 0;
    std::int32_t rawLoadAs = 0;
    std::int32_t rawHeaderSize = 0;
    std::int32_t rawImageWidth = 0;
    std::int32_t rawImageHeight = 0;
    std::int32_t rawToneMapping = 0;
    // Output
    std::string outputFormat;
    std::int32_t bmpBpp = 0;
    std::int32_t bmpCompression = 0;
    std::int32_t bmpColorTable = 0;
    std::int32_t ddsBpp = 0;
    std::int32_t exrBpp = 0;
    std::int32_t exrCompression = 0;
    std::int32_t gifBpp = 0;
    std::int32_t hdrBpp = 0;
    std::int32_t icoBpp = 0;
    std::int32_t j2kBpp = 0;
    std::int32_t j2kRate = 0;
    std::int32_t jngBpp = 0;
    std::int32_t jngQuality = 0;
    std::int32_t jp2Bpp = 0;
    std::int32_t jp2Rate = 0;
    std::int32_t jpgBpp = 0;
    std::int32_t jpgQuality = 0;
    std::int32_t jpgChroma = 0;
    std::int32_t jpgSaveAs = 0;
    std::int32_t jxrBpp = 0;
    std::int32_t jxrQuality = 0;
    std::int32_t pbmBpp = 0;
    std::int32_t pcxBpp = 0;
    std::int32_t pfmBpp = 0;
    std::int32_t pgmBpp = 0;
    std::int32_t pngBpp = 0;
    std::int32_t pngCompression = 0;
    std::int8_t pngInterlaced = 0;
    std::int32_t ppmBpp = 0;
    std::int32_t psdBpp = 0;
    std::int32_t tgaBpp = 0;
    std::int32_t tgaCompression = 0;
    std::int32_t tiffBpp = 0;
    std::int32_t tiffCompression = 0;
    std::int32_t tiffColorModel = 0;
    std::int32_t wbmpBpp = 0;
    std::int32_t webpBpp = 0;
    std::int32_t webpQuality = 0;
    std::int8_t webpLossless = 0;
    std::int32_t xpmBpp = 0;
    // "none", or the colour RRGGBB a picture with transparency is laid on when its output keeps
    // no alpha channel.
    std::string alphaBackground;
    std::string onExistingOutput; // the window's remembered answer for taken output names
    // Transform
    std::int8_t doRotation = 0;
    std::int8_t rotationType = 0;
    std::int32_t rotation = 0;
    std::string rotationBackColor;
    std::int8_t doResize = 0;
    std::int32_t imageWidth = 0;
    std::int8_t widthUnit = 0;
    std::int32_t imageHeight = 0;
    std::int8_t heightUnit = 0;
    std::int8_t keepAspectRatio = 0;
    std::int8_t resizeType = 0;
    std::int8_t resizeAlgorithm = 0;
    std::int8_t flipHorizontal = 0;
    std::int8_t flipVertical = 0;
    // Adjustment
    std::int8_t doColorCorrection = 0;
    std::int32_t brightness = 0;
    std::int32_t contrast = 0;
    float gamma = 0.0f;
    std::int8_t invert = 0;
    std::int8_t doGreyscale = 0;
    std::int8_t doThreshold = 0;
    std::int32_t threshold = 0;
    // Frame
    std::int8_t doFrame = 0;
    std::int32_t solidLeft = 0;
    std::int32_t solidRight = 0;
    std::int32_t solidTop = 0;
    std::int32_t solidBottom = 0;
    std::string solidLeftColor;
    std::string solidRightColor;
    std::string solidTopColor;
    std::string solidBottomColor;
    std::int32_t solidOpacity = 0;
    // Watermark
    std::int8_t doWatermark = 0;
    std::string wmText;
    std::string wmFonts;
    std::string wmFont;
    std::int32_t wmFontSize = 0;
    std::int32_t wmFontLeading = 0;
    std::string wmFontColors;
    std::string wmFontColor;
    std::int8_t wmFontStyle = 0;
    std::int8_t wmFontEffect = 0;
    std::int8_t wmTextAntialiasing = 0;
    std::int8_t wmTextAlignment = 0;
    std::int32_t wmTextPadding = 0;
    std::int32_t wmTextOpacity = 0;
    std::string wmBackColors;
    std::string wmBackColor;
    std::int32_t wmBackOpacity = 0;
    std::int8_t wmTextBoundary = 0;
    std::int8_t wmTextPosition = 0;
    std::int32_t wmTextXOffset = 0;
    std::int32_t wmTextYOffset = 0;
    std::int32_t wmTextRotation = 0;
    std::int8_t wmTextSize = 0;
    std::int32_t wmTextScale = 0;
    std::string wmImage;
    std::int8_t wmImageGreyscale = 0;
    std::int32_t wmImageOpacity = 0;
    std::int8_t wmImageBoundary = 0;
    std::int8_t wmImagePosition = 0;
    std::int32_t wmImageXOffset = 0;
    std::int32_t wmImageYOffset = 0;
    std::int32_t wmImageRotation = 0;
    std::int8_t wmImageSize = 0;
    std::int32_t wmImageScale = 0;
    // Advanced
    std::string filenameMask;
    std::int8_t fileTimestamp = 0;
    std::int32_t customTimestamp = 0;
    std::int8_t outFoldersHistory = 0;
    std::int8_t outFoldersNumber = 0;
    std::int8_t keepSubfolders = 0;
    // File
    std::string recentOutFolders;
    std::string recentFiles;
    // Privacy
    std::int8_t cleanRecentFiles = 0;

    bool operator==(const Settings&) const = default;
};

// How a field is stored and how its text is read.
enum class Kind : std::uint8_t {
    Flag,
    Choice8,
    Choice32,
    Int,
    Int8,
    Real,
    Date,
    Text,
    Colour,
    ColourList,
    Bpp
};

using FieldPtr = std::variant<std::int8_t Settings::*, std::int32_t Settings::*, float Settings::*,
                              std::string Settings::*>;

// Defaults that are not constants.
enum class Dynamic : std::uint8_t {
    None,
    Now,     // date fields: the current local wall-clock time
    CentreX, // window position: centred on the desktop
    CentreY,
    FirstInput,   // first entry of the input format list
    FirstOutput,  // first entry of the output format list
    AspectByMode, // "Keep Aspect Ratio": 0 in console mode, 1 in window mode
};

// The values a numeric setting may take, both ends included; the window's sliders and spin boxes
// offer exactly these.
struct Range {
    double min = 0;
    double max = 0;
};

// One row per setting, in the order config.ini writes them.
struct FieldInfo {
    std::string_view group;
    std::string_view key;
    Kind kind;
    FieldPtr field;
    double number = 0;       // constant default of a numeric field
    std::string_view text{}; // constant default of a text field
    Dynamic dynamic = Dynamic::None;
    std::string_view option{};              // command-line option / profile key, "" when none
    KeywordSet keywords = KeywordSet::None; // the words of a choice setting
    // The format a per-format field belongs to ("jpg", "raw", ...); config.ini writes such a
    // field only when its format is offered by this build.
    std::string_view format{};
    // The values the setting may take; none when any value of its kind will do.
    std::optional<Range> range{};
};

std::span<const FieldInfo> settingsTable();
const FieldInfo* findField(std::string_view group, std::string_view key);
// The row of a member of the record; every member has one.
const FieldInfo& fieldFor(FieldPtr member);
// Whether a value lies in the field's range: always for a field without one, never for NaN.
bool inRange(const FieldInfo& f, double value);

// Numeric value of a field (any non-text kind), and the setter that stores into its width.
double numericValue(const Settings& s, const FieldInfo& f);
void setNumeric(Settings& s, const FieldInfo& f, std::int64_t value);
void setReal(Settings& s, const FieldInfo& f, float value);
std::string& textField(Settings& s, const FieldInfo& f);
const std::string& textField(const Settings& s, const FieldInfo& f);
bool isTextKind(Kind k);

// The desktop size the window is centred on.
struct DesktopSize {
    int width = 0;
    int height = 0;
};

// (desktop − size) / 2 when size is smaller than the desktop, otherwise the fallback.
int centreCoordinate(int size, int desktop, int fallback);

// The current local wall-clock time as a date value (seconds from 1970 as if local were UTC).
std::int32_t localNowDate();

// Sets every field to its default. consoleMode clears "Keep Aspect Ratio".
void resetToDefaults(Settings& s, bool consoleMode, DesktopSize desktop = {});

// Whether a run with these settings draws on its images: a solid frame or a watermark. Only such
// a run needs the painting layer.
bool needsDrawing(const Settings& s);

// Whether a run with these settings stamps a text or picture watermark: only such a run needs the
// drawing layer, and with it the toolkit (a frame is painted without it).
bool drawsWatermark(const Settings& s);

inline constexpr std::int32_t kConfigLayout = 17;
inline constexpr int kDefaultWindowWidth = 510;
inline constexpr int kDefaultWindowHeight = 330;
inline constexpr int kCentreFallback = 100;

} // namespace quorlin
