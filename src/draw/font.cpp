/*
 * Turns the watermark settings into a WatermarkFont by way of fontconfig and Qt. fontRequest
 * decodes the style and effect codes. create converts points to pixels and accepts the family only
 * when resolveFontFamily finds that fontconfig draws the name with that family itself or with a
 * strongly bound family; make then builds a fresh QFont for each caller. fontSetupFiles lists the
 * paths whose change could alter the font's pixels. The unique_ptr aliases tie fontconfig objects
 * to their destroy functions, so every early return frees them.
 */
#include "draw/font.h"

#include "draw/drawing.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorlin {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
struct ObjectSetDeleter {
    void operator()(FcObjectSet* p) const noexcept { FcObjectSetDestroy(p); }
};
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;
struct FontSetDeleter {
    void operator()(FcFontSet* p) const noexcept { FcFontSetDestroy(p); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// fontconfig strings are unsigned bytes; the cast reuses s's buffer, so s must outlive the call.
const FcChar8* fcText(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

// Family names compare as fontconfig compares them: letter case and blanks do not count.
bool sameFamily(const FcChar8* a, const FcChar8* b) {
    // The lambda skips blanks and yields one character, lowercased in ASCII only. Once it reaches
    // the terminator it stays there, so the shorter name keeps yielding 0. For example,
    // "Liberation Sans" and "liberationsans" compare equal.
    auto next = [](const FcChar8*& p) {
        while (*p == ' ')
            ++p;
        const FcChar8 c = *p;
        if (c != 0) ++p;
        return c >= 'A' && c <= 'Z' ? static_cast<FcChar8>(c - 'A' + 'a') : c;
    };
    for (;;) {
        const FcChar8 ca = next(a), cb = next(b);
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Adds the strings of a fontconfig list and frees it.
void addAll(std::vector<std::string>& out, FcStrList* list) {
    // A null list adds nothing.
    if (list == nullptr) return;
    while (const FcChar8* s = FcStrListNext(list))
        out.emplace_back(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
}

std::string environmentPath(const char* name, const char* belowHome) {
    // Only an absolute value is used. A relative or empty value falls back to HOME plus belowHome,
    // and with HOME unset that is belowHome alone, such as "/.config".
    if (const char* value = std::getenv(name); value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + belowHome;
}

// The font's pixel size must fit a canvas; a larger one could draw nothing whole.
constexpr std::int64_t kMaxPixelSize = draw::kMaxCanvasSide;

} // namespace

FontRequest fontRequest(const Settings& s) {
    return {s.wmFont,
            s.wmFontSize,
            s.wmFontStyle == 1 || s.wmFontStyle == 3,
            s.wmFontStyle == 2 || s.wmFontStyle == 3,
            s.wmFontEffect == 1,
            s.wmFontEffect == 2};
}

std::int64_t pixelsFromPoints(std::int64_t points) {
    const std::int64_t scaled = points * 96;
    // Integer rounding adds half the divisor: 11 points is 1056 / 72 = 14.67 pixels, and (1056 +
    // 36) / 72 = 15; -11 mirrors to -15. The int32 points times 96 cannot overflow int64.
    return scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
}

std::optional<std::string> resolveFontFamily(std::string_view name) {
    const std::string family(name);
    // An empty name or one with an embedded NUL is refused, since fontconfig reads a
    // NUL-terminated string and would see a different name.
    if (family.empty() || family.find('\0') != std::string::npos) return std::nullopt;
    const Pattern request(FcPatternCreate());
    if (!request || !FcPatternAddString(request.get(), FC_FAMILY, fcText(family))) return std::nullopt;
    // Substitution runs on the request itself, so afterwards its family list holds the configured
    // bound families and fallbacks that the loop below reads.
    if (!FcConfigSubstitute(nullptr, request.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    // For an unknown name the match can be the default face; the loop below decides whether the
    // match answers the name.
    const Pattern match(FcFontMatch(nullptr, request.get(), &result));
    FcChar8* matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch)
        return std::nullopt;

    // The configuration puts the name first, followed by the faces it binds strongly to it (its
    // metric-compatible stand-ins); everything after them, bound weakly, is the generic fallback.
    FcPatternIter it;
    if (!FcPatternFindIter(request.get(), &it, FC_FAMILY)) return std::nullopt;
    const int count = FcPatternIterValueCount(request.get(), &it);
    for (int i = 0; i < count; ++i) {
        FcValue value{};
        FcValueBinding binding = FcValueBindingWeak;
        if (FcPatternIterGetValue(request.get(), &it, i, &value, &binding) != FcResultMatch) break;
        // A weak binding or a non-string value ends the strong part of the list, so a match found
        // only among the fallbacks is refused.
        if (value.type != FcTypeString || binding == FcValueBindingWeak) break;
        // The family comes back in fontconfig's spelling, not the caller's, since sameFamily
        // ignores case and blanks.
        if (sameFamily(value.u.s, matched)) return std::string(reinterpret_cast<const char*>(matched));
    }
    return std::nullopt;
}

std::vector<std::string> fontSetupFiles(const WatermarkFont& font) {
    std::vector<std::string> files;
    FcConfig* config = FcConfigGetCurrent();
    addAll(files, FcConfigGetConfigFiles(config));
    // A file added to a folder of them changes the folder.
    std::vector<std::string> folders;
    for (const std::string& file : files)
        folders.push_back(file.substr(0, file.rfind('/')));
    std::sort(folders.begin(), folders.end());
    // The folders are sorted first so that unique removes every duplicate, not just adjacent ones.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    files.insert(files.end(), folders.begin(), folders.end());
    // Where a user's own configuration and fonts go, which need not exist yet.
    const std::string configHome = environmentPath("XDG_CONFIG_HOME", "/.config");
    const std::string dataHome = environmentPath("XDG_DATA_HOME", "/.local/share");
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home != nullptr ? home : "";
    for (const std::string& place :
         {configHome + "/fontconfig", configHome + "/fontconfig/fonts.conf",
          configHome + "/fontconfig/conf.d", dataHome + "/fonts", homeFolder + "/.fonts",
          homeFolder + "/.fonts.conf", homeFolder + "/.fonts.conf.d"})
        files.push_back(place);
    addAll(files, FcConfigGetConfigDirs(config));
    addAll(files, FcConfigGetFontDirs(config));

    // This lists every installed face of the resolved family, for their files. If either the
    // pattern or the object set fails to build, faces is null and no file is added.
    const Pattern family(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, fcText(font.family()), nullptr));
    const ObjectSet objects(FcObjectSetBuild(FC_FILE, nullptr));
    const FontSet faces(family && objects ? FcFontList(config, family.get(), objects.get()) : nullptr);
    for (int i = 0; faces && i < faces->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}

WatermarkFont::WatermarkFont(std::string family, int pixelSize, const FontRequest& request)
    : family_(std::move(family)), pixelSize_(pixelSize), request_(request) {}

WatermarkFont WatermarkFont::atPixelSize(std::int64_t pixels) const {
    // The value is clamped before the int cast, so an extreme request cannot wrap: 0 becomes 1,
    // and anything above kMaxPixelSize becomes kMaxPixelSize.
    return WatermarkFont(family_, static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kMaxPixelSize)),
                         request_);
}

QFont WatermarkFont::make(QFont::StyleStrategy strategy) const {
    // Each call builds a new QFont and none is cached, so each conversion draws with its own copy.
    QFont font(QString::fromStdString(family_));
    font.setPixelSize(pixelSize_);
    font.setBold(request_.bold);
    font.setItalic(request_.italic);
    font.setUnderline(request_.underline);
    font.setStrikeOut(request_.strikeOut);
    font.setStyleStrategy(strategy);
    return font;
}

std::shared_ptr<const WatermarkFont> WatermarkFont::create(const FontRequest& request) {
    // QFont needs the Qt application object; without it no font can be drawn with.
    if (!draw::DrawingPlatform::ready()) return nullptr;
    const std::int64_t pixels = pixelsFromPoints(request.points);
    // 0 points gives 0 pixels and no font; so does any size wider than a canvas side.
    if (pixels < 1 || pixels > kMaxPixelSize) return nullptr;
    const std::optional<std::string> family = resolveFontFamily(request.name);
    if (!family) return nullptr;
    return std::shared_ptr<const WatermarkFont>(
        new WatermarkFont(*family, static_cast<int>(pixels), request));
}

} // namespace quorlin
