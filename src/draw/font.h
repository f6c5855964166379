// The watermark font of a run: the face fontconfig resolves from the "Font" name, at "Font Size"
// points on 96 dots per inch, bold and italic from "Font Style", underline and strike-out from
// "Font Effect". The run makes it once before the first file and drops it after the last; the
// object is immutable, so conversions may draw with it side by side, each taking its own QFont
// copies. A name that fontconfig only answers with its default face cannot be made; neither can a
// font while no Qt application object exists (see DrawingPlatform).
#pragma once

#include "settings/settings.h"

#include <QFont>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

struct FontRequest {
    std::string name;
    std::int32_t points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// What the watermark settings ask for.
FontRequest fontRequest(const Settings& s);

// Points at 96 dots per inch in whole pixels, rounded to the nearest (a half away from zero).
std::int64_t pixelsFromPoints(std::int64_t points);

// The installed family fontconfig draws the name with, when that is the family itself or one of
// the faces the configuration binds to the name as its stand-in (such as Liberation Sans for
// Arial); nothing when the name only falls back to the default face.
std::optional<std::string> resolveFontFamily(std::string_view name);

class WatermarkFont;

// The files and folders the pixels of a text drawn in the font could depend on: fontconfig's
// configuration files, their folders and the user's configuration places (present or not), the
// font folders and the files of the font's family.
std::vector<std::string> fontSetupFiles(const WatermarkFont& font);

class WatermarkFont {
public:
    // Nothing when the font cannot be made.
    static std::shared_ptr<const WatermarkFont> create(const FontRequest& request);

    const std::string& family() const { return family_; }
    int pixelSize() const { return pixelSize_; }
    // The same face and styles at another pixel size, held to 1 and the largest size a canvas
    // can hold (a watermark that scales with the image chooses its own size).
    WatermarkFont atPixelSize(std::int64_t pixels) const;
    // A QFont of the caller's own: Qt fills a font's caches lazily for the thread that draws
    // with it, so fonts are never shared between conversions.
    // Antialiased outlines, for vector drawing.
    QFont vector() const { return make(QFont::PreferAntialias); }
    // The same face without antialiasing, for 2-D drawing.
    QFont raster() const { return make(QFont::NoAntialias); }

private:
    WatermarkFont(std::string family, int pixelSize, const FontRequest& request);
    QFont make(QFont::StyleStrategy strategy) const;

    std::string family_;
    int pixelSize_;
    FontRequest request_;
};

} // namespace quorlin
