// The watermark step on real bitmaps: fonts, the text layer (measuring, lines, alignment, the
// two drawing paths), the picture layer, and the shared placement (room, cut, anchors, rotation,
// refused pastes) with its blend of only the rectangle under the layer.
#include "draw/drawing.h"
#include "draw/font.h"
#include "draw/image_watermark.h"
#include "draw/preview_render.h"
#include "draw/text_watermark.h"
#include "draw/watermark.h"
#include "persist/layer_cache.h"
#include "support/images.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace quorlin {
namespace {

using test::alphaAt;
using test::near;
using test::pixelAt;
using test::quadrants;
using test::Rgb;
using test::samePixels;
using test::solid;
using test::TempFolder;

// Text needs the Qt application object; the tests start it as a run does.
class DrawingEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform_ = std::make_unique<draw::DrawingPlatform>(); }
    void TearDown() override { platform_.reset(); }

private:
    std::unique_ptr<draw::DrawingPlatform> platform_;
};
[[maybe_unused]] const auto* const kDrawingEnvironment =
    ::testing::AddGlobalTestEnvironment(new DrawingEnvironment);

constexpr Rgb kGrey{128, 128, 128};

Settings watermarkSettings(int kind) {
    Settings s;
    resetToDefaults(s, true);
    s.doWatermark = static_cast<std::int8_t>(kind);
    return s;
}

Bitmap copyOf(FIBITMAP* dib) { return Bitmap(FreeImage_Clone(dib)); }

// The RGBA of a 32-bit layer at (x, y) from the top-left corner.
draw::Rgba rgbaAt(FIBITMAP* layer, int x, int y) {
    const Rgb c = pixelAt(layer, x, y);
    return {c.r, c.g, c.b, static_cast<std::uint8_t>(alphaAt(layer, x, y))};
}

// A 32-bit layer whose pixels take every kind of alpha.
Bitmap noisyLayer(int width, int height, unsigned seed) {
    Bitmap dib(FreeImage_Allocate(width, height, 32));
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib.get(), y);
        for (int i = 0; i < width * 4; ++i)
            p[i] = static_cast<BYTE>(random());
    }
    return dib;
}

// The placement as written out in full: a transparent bitmap of the image's size with the layer
// pasted at alpha 255, blended over the whole image.
Bitmap fullSizeBlend(FIBITMAP* image, FIBITMAP* layer, int x, int y) {
    const Bitmap full(FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(FreeImage_GetWidth(image)),
                                          static_cast<int>(FreeImage_GetHeight(image)), 32));
    FreeImage_Paste(full.get(), layer, x, y, 255);
    return Bitmap(FreeImage_Composite(full.get(), FALSE, nullptr, image));
}

// ---- fonts ---------------------------------------------------------------------------------

TEST(WatermarkFont, NamesResolveToInstalledFacesOrNothing) {
    const struct {
        const char* name;
        std::optional<std::string> family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"dejavusans", "DejaVu Sans"},
        {"NoSuchFont", std::nullopt},
        {"Tahoma", std::nullopt}, // only similar faces, no metric-compatible one
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveFontFamily(c.name), c.family) << c.name;
}

TEST(WatermarkFont, SizeAndStylesFromTheSettings) {
    const struct {
        std::int64_t points, pixels;
    } sizes[] = {{14, 19}, {12, 16}, {10, 13}, {1, 1}, {0, 0}, {-14, -19}};
    for (const auto& c : sizes)
        EXPECT_EQ(pixelsFromPoints(c.points), c.pixels) << c.points;

    Settings s = watermarkSettings(1);
    s.wmFontStyle = 3;
    s.wmFontEffect = 2;
    const auto font = WatermarkFont::create(fontRequest(s));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), "Liberation Sans");
    EXPECT_EQ(font->pixelSize(), 19);
    EXPECT_TRUE(font->vector().bold() && font->vector().italic() && font->vector().strikeOut());
    EXPECT_FALSE(font->vector().underline());
    EXPECT_EQ(font->raster().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    for (const auto& [name, points] :
         {std::pair{"Arial", 0}, {"Arial", -3}, {"Arial", 100000}, {"NoSuchFont", 14}}) {
        s.wmFont = name;
        s.wmFontSize = points;
        EXPECT_FALSE(WatermarkFont::create(fontRequest(s))) << name << " " << points;
    }
}

// ---- text ----------------------------------------------------------------------------------

TEST(WatermarkText, PlaceholdersAndLines) {
    RunState run;
    run.inputPath = "/in/Photo%n%.TGA";
    run.conversionType = "jpg";
    run.fileCounter = 7;
    run.outputWidth = 320;
    run.outputHeight = 240;
    const NamingContext ctx{run, {}};
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"100% mine", "100% mine"},
        {"(c) %FILENAME% Of Mine", "(c) Photo%n% Of Mine"}, // an inserted %n% stays
        {"%width%x%HEIGHT% %n%", "320x240 00007"},
        {"%Unknown% 50%", "%Unknown% 50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandWatermarkText(c.text, ctx), c.expanded) << c.text;

    // Only a text without placeholders may be drawn once for a whole run.
    for (const auto& c : cases)
        EXPECT_EQ(isSameForEveryFile(c.text), std::string_view(c.text) == c.expanded) << c.text;
    EXPECT_TRUE(isSameForEveryFile("one%eol%two"));
    EXPECT_FALSE(isSameForEveryFile("(c) %YYYY% 100%"));

    EXPECT_EQ(watermarkLines("one%EOL%two%eol%%EoL%"), (std::vector<std::string>{"one", "two", "", ""}));
    EXPECT_EQ(watermarkLines("no break %eo l%"), std::vector<std::string>{"no break %eo l%"});
}

TEST(WatermarkText, LineX) {
    const struct {
        std::int64_t line, box;
        int alignment;
        std::int64_t padding, x;
    } cases[] = {
        {30, 50, 0, 4, 4},  {30, 50, 1, 4, 10}, {31, 50, 1, 4, 10}, // 9.5 rounds away from zero
        {30, 50, 2, 4, 16}, {30, 50, 7, 4, 0},  {53, 50, 1, 0, -2}, // -1.5 rounds away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineX(c.line, c.box, c.alignment, c.padding), c.x)
            << c.line << " in " << c.box << " alignment " << c.alignment;
}

class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font); }
    QFontMetrics metrics() const { return QFontMetrics(font->raster()); }

    Settings s = watermarkSettings(1);
    std::shared_ptr<const WatermarkFont> font = WatermarkFont::create(fontRequest(s));
};

TEST_F(TextLayerTest, BoxSizes) {
    const int h = metrics().height();
    auto width = [&](const char* text) { return metrics().horizontalAdvance(text); };
    const struct {
        const char* text;
        int padding, leading;
        int width, height;
    } cases[] = {
        {"Hi", 0, 0, width("Hi"), h},
        {"i", 0, 0, width("i"), h}, // exactly measured, narrower than 10
        {"Hi", 3, 0, width("Hi") + 6, h + 6},
        {"%eol%", 0, 0, 10, 20}, // empty lines still count 10 by 10
        {"%EOL%%eol%", 2, 5, 14, 10 + 2 * 15 + 4},
        {"Hi%eol%Hello", 0, 4, width("Hello"), h + (h + 4)},
    };
    for (const auto& c : cases) {
        s.wmTextPadding = c.padding;
        s.wmFontLeading = c.leading;
        const Bitmap layer = makeTextLayer(s, font.get(), c.text);
        ASSERT_TRUE(layer) << c.text;
        EXPECT_EQ(FreeImage_GetBPP(layer.get()), 32u);
        EXPECT_EQ(FreeImage_GetWidth(layer.get()), static_cast<unsigned>(c.width)) << c.text;
        EXPECT_EQ(FreeImage_GetHeight(layer.get()), static_cast<unsigned>(c.height)) << c.text;
    }
    // Nothing to draw: an empty one-line text, or a padding that leaves no room.
    s.wmTextPadding = 0;
    EXPECT_FALSE(makeTextLayer(s, font.get(), ""));
    s.wmTextPadding = -20;
    EXPECT_FALSE(makeTextLayer(s, font.get(), "Hi"));
    EXPECT_FALSE(makeTextLayer(watermarkSettings(1), nullptr, "Hi"));
}

// The layer's size and pixels, or "none".
std::string layerBytes(FIBITMAP* layer) {
    const auto pixels = layerPixels(layer);
    return pixels ? std::to_string(pixels->width) + "x" + std::to_string(pixels->height) + ":" +
                        std::string(pixels->pixels.begin(), pixels->pixels.end())
                  : std::string("none");
}

// A layer stored for later runs is found by its key, so a setting that changes the layer must
// change the key: every setting of the table is turned to another value, and where the key stays
// the same, so must the layer.
template <typename Key, typename Layer>
void checkEverySettingThatChangesTheLayerChangesItsKey(const Settings& base, Key key, Layer layer,
                                                       const std::string& what) {
    const std::string baseKey = key(base);
    const std::string baseLayer = layer(base);
    ASSERT_NE(baseLayer, "none") << what;
    for (const FieldInfo& f : settingsTable()) {
        Settings changed = base;
        if (isTextKind(f.kind)) {
            std::string& text = textField(changed, f);
            text = f.kind == Kind::Text ? text + "x" : (text == "00FF00" ? "FF0000" : "00FF00");
        } else {
            const double now = numericValue(base, f);
            double other = now + 1;
            if (f.range) other = now != f.range->max ? f.range->max : f.range->min;
            if (f.kind == Kind::Real)
                setReal(changed, f, static_cast<float>(other));
            else
                setNumeric(changed, f, static_cast<std::int64_t>(other));
        }
        if (key(changed) == baseKey) {
            EXPECT_EQ(layer(changed), baseLayer) << f.group << "/" << f.key << " " << what;
        }
    }
}

// Both drawing paths.
TEST_F(TextLayerTest, EverySettingThatChangesTheLayerChangesItsCacheKey) {
    auto layer = [](const Settings& settings) {
        const std::shared_ptr<const WatermarkFont> f = WatermarkFont::create(fontRequest(settings));
        return layerBytes(makeTextLayer(settings, f.get(), settings.wmText).get());
    };
    for (const int antialiasing : {0, 1}) {
        Settings base = s;
        base.wmText = "Hi%eol%there";
        base.wmTextPadding = 3;
        base.wmBackOpacity = 100;
        base.wmTextAntialiasing = static_cast<std::int8_t>(antialiasing);
        checkEverySettingThatChangesTheLayerChangesItsKey(base, textLayerKey, layer,
                                                          "antialiasing " + std::to_string(antialiasing));
    }
}

// A run that holds no layer (the window's) draws a text without placeholders once per thread and
// keeps it; what it stamps is what drawing anew gives, for the run's font and settings at hand.
TEST_F(TextLayerTest, AKeptFixedTextFollowsTheRunsFontAndSettings) {
    RunState run;
    run.watermarkFont = font;
    auto drawn = [&](const Settings& settings) {
        return layerBytes(makeTextLayer(settings, run.watermarkFont.get(), settings.wmText).get());
    };
    auto stamped = [&](const Settings& settings) {
        return layerBytes(makeWatermarkLayer(settings, run, 640).layer.get());
    };
    s.wmText = "Kept%eol%twice";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(stamped(s), drawn(s)) << i;
    Settings red = s;
    red.wmFontColor = "FF0000";
    ASSERT_NE(drawn(red), drawn(s));
    EXPECT_EQ(stamped(red), drawn(red));
    // Another run's font with the same settings.
    run.watermarkFont = std::make_shared<const WatermarkFont>(font->atPixelSize(font->pixelSize() * 2));
    EXPECT_EQ(stamped(red), drawn(red));
    run.watermarkFont = nullptr;
    EXPECT_EQ(stamped(red), "none");
}

TEST_F(TextLayerTest, RasterTextWritesItsColoursAsGiven) {
    s.wmFontColor = "FF8000";
    s.wmTextOpacity = 200;
    s.wmBackColor = "102030";
    s.wmBackOpacity = 60;
    s.wmTextPadding = 2;
    const Bitmap layer = makeTextLayer(s, font.get(), "Hi%eol%there");
    ASSERT_TRUE(layer);
    const draw::Rgba front{255, 128, 0, 200}, back{16, 32, 48, 60};
    int letters = 0;
    for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(layer.get())); ++y) {
        for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(layer.get())); ++x) {
            const draw::Rgba p = rgbaAt(layer.get(), x, y);
            ASSERT_TRUE(p == front || p == back) << x << "," << y;
            letters += p == front;
        }
    }
    EXPECT_GT(letters, 50);
    EXPECT_EQ(rgbaAt(layer.get(), 0, 0), back);
}

TEST_F(TextLayerTest, AntialiasedTextBlendsOverItsBox) {
    s.wmTextAntialiasing = 1;
    s.wmFontColor = "FFFFFF";
    s.wmTextOpacity = 255;
    s.wmBackColor = "0000FF";
    s.wmBackOpacity = 100;
    s.wmFontSize = 40;
    const auto big = WatermarkFont::create(fontRequest(s));
    const Bitmap layer = makeTextLayer(s, big.get(), "HI");
    ASSERT_TRUE(layer);
    std::set<int> alphas;
    for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(layer.get())); ++y)
        for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(layer.get())); ++x)
            alphas.insert(alphaAt(layer.get(), x, y));
    EXPECT_GT(alphas.size(), 5u); // smooth letter edges
    EXPECT_EQ(*alphas.begin(), 100);
    EXPECT_EQ(*alphas.rbegin(), 255);
    EXPECT_EQ(rgbaAt(layer.get(), 0, 0), (draw::Rgba{0, 0, 255, 100}));
    // The middle of the H's left stem.
    const int stem = QFontMetrics(big->vector()).leftBearing('H') + 2;
    EXPECT_EQ(rgbaAt(layer.get(), stem, QFontMetrics(big->vector()).ascent() - 5),
              (draw::Rgba{255, 255, 255, 255}));
}

TEST_F(TextLayerTest, LinesAlignInTheirBox) {
    // Each line of an aligned layer is the left-aligned line moved right by its Line x.
    const char* text = "Line one%EOL%Line two";
    s.wmTextPadding = 3;
    s.wmFontLeading = 2;
    s.wmBackOpacity = 0;
    const int widths[] = {metrics().horizontalAdvance("Line one"), metrics().horizontalAdvance("Line two")};
    const int box = std::max(widths[0], widths[1]) + 6;
    const int h = metrics().height(), step = h + 2;
    s.wmTextAlignment = 0;
    const Bitmap left = makeTextLayer(s, font.get(), text);
    ASSERT_TRUE(left);
    EXPECT_EQ(FreeImage_GetWidth(left.get()), static_cast<unsigned>(box));
    EXPECT_EQ(FreeImage_GetHeight(left.get()), static_cast<unsigned>(h + step + 6));
    for (int alignment : {1, 2}) {
        s.wmTextAlignment = static_cast<std::int8_t>(alignment);
        const Bitmap aligned = makeTextLayer(s, font.get(), text);
        ASSERT_TRUE(aligned);
        for (int line = 0; line < 2; ++line) {
            const int shift = static_cast<int>(lineX(widths[line], box, alignment, 3)) - 3;
            if (widths[line] < widths[1 - line]) {
                EXPECT_GT(shift, 0);
            } else {
                EXPECT_EQ(shift, 0);
            }
            int inked = 0;
            for (int y = 3 + line * step; y < 3 + line * step + h; ++y) {
                for (int x = 0; x < box; ++x) {
                    const int from = x - shift;
                    const int expected = from >= 0 && from < box ? alphaAt(left.get(), from, y) : 0;
                    ASSERT_EQ(alphaAt(aligned.get(), x, y), expected)
                        << "alignment " << alignment << " line " << line << " at " << x << "," << y;
                    inked += expected > 0;
                }
            }
            EXPECT_GT(inked, 20);
        }
    }
}

TEST_F(TextLayerTest, ConversionsDrawWithTheRunsFontSideBySide) {
    const char* text = "Side%eol%by side";
    for (int antialiasing : {0, 1}) {
        s.wmTextAntialiasing = static_cast<std::int8_t>(antialiasing);
        const Bitmap reference = makeTextLayer(s, font.get(), text);
        ASSERT_TRUE(reference);
        std::vector<Bitmap> layers(4);
        {
            std::vector<std::jthread> threads;
            for (Bitmap& layer : layers)
                threads.emplace_back([this, &layer, text] {
                    for (int i = 0; i < 20; ++i)
                        layer = makeTextLayer(s, font.get(), text);
                });
        }
        for (const Bitmap& layer : layers)
            EXPECT_TRUE(layer && samePixels(layer.get(), reference.get())) << "antialiasing " << antialiasing;
    }
}

TEST_F(TextLayerTest, DefaultWatermarkSitsTenPixelsFromTheBottomRight) {
    RunState run;
    run.watermarkFont = font;
    s.wmText = "Hi";
    const Bitmap layer = makeTextLayer(s, font.get(), "Hi");
    ASSERT_TRUE(layer);
    const int w = static_cast<int>(FreeImage_GetWidth(layer.get())),
              h = static_cast<int>(FreeImage_GetHeight(layer.get()));
    const QRect box(300 - 10 - w, 100 - 10 - h, w, h);

    // Default: white letters on an almost transparent black box.
    const Bitmap out = watermark(solid(300, 100, kGrey), s, run, 300, 100);
    ASSERT_TRUE(out);
    int letters = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            const Rgb p = pixelAt(out.get(), x, y);
            if (!box.contains(x, y)) {
                ASSERT_EQ(p, kGrey) << x << "," << y;
            } else if (p.r > 200) {
                ++letters;
            } else {
                ASSERT_TRUE(near(p, kGrey, 1)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(letters, 20);

    // An opaque box shows its corners exactly there.
    s.wmBackOpacity = 255;
    const Bitmap opaque = watermark(solid(300, 100, kGrey), s, run, 300, 100);
    ASSERT_TRUE(opaque);
    for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        EXPECT_TRUE(near(pixelAt(opaque.get(), corner.x(), corner.y()), {0, 0, 0}, 1));
        EXPECT_EQ(pixelAt(opaque.get(), corner.x() + (corner.x() == box.left() ? -1 : 1), corner.y()), kGrey);
        EXPECT_EQ(pixelAt(opaque.get(), corner.x(), corner.y() + (corner.y() == box.top() ? -1 : 1)), kGrey);
    }
}

// ---- placement -----------------------------------------------------------------------------

TEST(WatermarkPlacement, Anchors) {
    // Room 200 by 100, layer 50 by 21, offsets 10 and 7.
    const struct {
        int position;
        Position at;
    } cases[] = {
        {0, {10, 7}},  {1, {75, 7}},  {2, {140, 7}},  {3, {10, 39}}, {4, {75, 39}}, {5, {140, 39}},
        {6, {10, 72}}, {7, {75, 72}}, {8, {140, 72}}, {9, {0, 0}},   {-1, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchorPosition(c.position, 200, 100, 50, 21, 10, 7), c.at) << c.position;
    // Halves round toward zero, below zero too.
    EXPECT_EQ(anchorPosition(4, 40, 30, 45, 33, 0, 0), (Position{-2, -1}));
}

TEST(WatermarkPlacement, RoomCutAndRotation) {
    struct Case {
        const char* name;
        int layerWidth, layerHeight;
        void (*adjust)(Settings&);
        std::optional<std::pair<QSize, Position>> expected; // nothing: no watermark
    };
    const Case cases[] = {
        {"inside the frame",
         40,
         20,
         [](Settings& s) {
             s.doFrame = 1;
             s.solidLeft = s.solidRight = s.solidTop = s.solidBottom = 20;
             s.wmTextBoundary = 1;
             s.wmTextPosition = 0;
         },
         {{QSize(40, 20), Position{30, 30}}}},
        {"frame boundary without a frame",
         40,
         20,
         [](Settings& s) {
             s.solidLeft = s.solidTop = 20;
             s.wmTextBoundary = 1;
             s.wmTextPosition = 0;
         },
         {{QSize(40, 20), Position{10, 10}}}},
        {"wider than its room, top right",
         250,
         20,
         [](Settings& s) { s.wmTextPosition = 2; },
         {{QSize(190, 20), Position{0, 10}}}},
        {"centred: offsets do not move but still cut",
         195,
         20,
         [](Settings& s) { s.wmTextPosition = 4; },
         {{QSize(190, 20), Position{5, 40}}}},
        {"higher than its room", 40, 150, [](Settings&) {}, {{QSize(40, 90), Position{150, 0}}}},
        {"cut to nothing", 40, 20, [](Settings& s) { s.wmTextXOffset = 200; }, std::nullopt},
        {"turned a quarter",
         40,
         20,
         [](Settings& s) { s.wmTextRotation = 90; },
         {{QSize(20, 40), Position{170, 50}}}},
        {"360 does not turn",
         40,
         20,
         [](Settings& s) { s.wmTextRotation = 360; },
         {{QSize(40, 20), Position{150, 70}}}},
        {"unknown anchor",
         40,
         20,
         [](Settings& s) { s.wmTextPosition = 12; },
         {{QSize(40, 20), Position{0, 0}}}},
    };
    for (const Case& c : cases) {
        Settings s = watermarkSettings(1);
        c.adjust(s);
        const PlacedLayer placed =
            placeLayer(solid(c.layerWidth, c.layerHeight, {9, 9, 9}, 32), s, textPlacement(s), 200, 100);
        if (!c.expected) {
            EXPECT_FALSE(placed.layer) << c.name;
            continue;
        }
        ASSERT_TRUE(placed.layer) << c.name;
        EXPECT_EQ(QSize(static_cast<int>(FreeImage_GetWidth(placed.layer.get())),
                        static_cast<int>(FreeImage_GetHeight(placed.layer.get()))),
                  c.expected->first)
            << c.name;
        EXPECT_EQ(placed.at, c.expected->second) << c.name;
    }
}

TEST(WatermarkPlacement, BlendingTheRectangleEqualsTheFullSizeBlend) {
    const Bitmap image = quadrants(120, 80, 24);
    const Bitmap layer = noisyLayer(37, 23, 5);
    // Inside, against the far edges, cut, turned, and at a negative position or reaching
    // outside the image (both refused: the image stays as it is).
    const struct {
        int position, x, y, rotation;
        bool refused;
    } cases[] = {
        {0, 10, 10, 0, false}, {0, 83, 57, 0, false}, {0, 0, 0, 0, false},  {0, 90, 60, 0, false},
        {4, 0, 0, 30, false},  {0, -1, 5, 0, true},   {8, -4, 10, 0, true}, {2, 10, -3, 0, true},
    };
    for (const auto& c : cases) {
        Settings s = watermarkSettings(1);
        s.wmTextPosition = static_cast<std::int8_t>(c.position);
        s.wmTextXOffset = c.x;
        s.wmTextYOffset = c.y;
        s.wmTextRotation = c.rotation;
        // What the placement hands to the blend, and the blend of the whole image with it.
        const PlacedLayer placed = placeLayer(copyOf(layer.get()), s, textPlacement(s), 120, 80);
        ASSERT_TRUE(placed.layer);
        const Bitmap expected = fullSizeBlend(image.get(), placed.layer.get(), static_cast<int>(placed.at.x),
                                              static_cast<int>(placed.at.y));
        const Bitmap out =
            placeWatermark(copyOf(image.get()), copyOf(layer.get()), s, textPlacement(s), 120, 80);
        ASSERT_TRUE(expected && out);
        EXPECT_TRUE(samePixels(out.get(), expected.get())) << c.x << "," << c.y << " turned " << c.rotation;
        EXPECT_EQ(samePixels(out.get(), image.get()), c.refused) << c.x << "," << c.y;
    }
}

TEST(WatermarkPlacement, StepSwitchesAndDepth) {
    RunState run;
    // Off: the very same bitmap. A kind that is neither text nor picture only converts.
    Bitmap grey = quadrants(40, 30, 8);
    FIBITMAP* const raw = grey.get();
    EXPECT_EQ(watermark(std::move(grey), watermarkSettings(0), run, 40, 30).get(), raw);
    const Bitmap original = quadrants(40, 30, 32);
    const Bitmap as24(FreeImage_ConvertTo24Bits(original.get()));
    for (int kind : {1, 2, 3}) {
        // No font for the text and no file for the picture: nothing is drawn.
        const Bitmap out = watermark(copyOf(original.get()), watermarkSettings(kind), run, 40, 30);
        ASSERT_TRUE(out) << kind;
        EXPECT_TRUE(samePixels(out.get(), as24.get())) << kind;
    }
    EXPECT_FALSE(watermark(nullptr, watermarkSettings(1), run, 40, 30));
}

// ---- pictures ------------------------------------------------------------------------------

class PictureTest : public ::testing::Test {
protected:
    // A 100 by 50 picture: a red 40 by 20 square in the middle of a blue background, which is
    // transparent in the PNG and opaque in the 24-bit BMP.
    void SetUp() override {
        Bitmap rgba(FreeImage_Allocate(100, 50, 32));
        for (int y = 0; y < 50; ++y) {
            BYTE* p = FreeImage_GetScanLine(rgba.get(), y);
            for (int x = 0; x < 100; ++x, p += 4) {
                const bool square = x >= 30 && x < 70 && y >= 15 && y < 35;
                p[FI_RGBA_RED] = square ? 255 : 0;
                p[FI_RGBA_GREEN] = 0;
                p[FI_RGBA_BLUE] = square ? 0 : 255;
                p[FI_RGBA_ALPHA] = square ? 255 : 0;
            }
        }
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, rgba.get(), (dir / "mark.png").c_str(), 0));
        const Bitmap rgb(FreeImage_ConvertTo24Bits(rgba.get()));
        ASSERT_TRUE(FreeImage_Save(FIF_BMP, rgb.get(), (dir / "mark.bmp").c_str(), 0));
    }
    Settings picture(const std::string& name) const {
        Settings s = watermarkSettings(2);
        s.wmImage = (dir / name).string();
        return s;
    }
    // The step as a run carries it out: the picture read once before the first file.
    Bitmap stamp(Bitmap img, const Settings& s, int width, int height) const {
        RunState run;
        run.watermarkPicture = runPicture(s, RunState{});
        return watermark(std::move(img), s, run, width, height);
    }

    TempFolder dir;
};

TEST_F(PictureTest, EverySettingThatChangesTheLayerChangesItsCacheKey) {
    auto layer = [](const Settings& settings) { return layerBytes(makeImageLayer(settings).get()); };
    Settings base = picture("mark.png");
    base.wmImageOpacity = 200;
    checkEverySettingThatChangesTheLayerChangesItsKey(base, pictureLayerKey, layer, "picture");
}

TEST_F(PictureTest, TransparentPixelsLeaveTheImageAndOpaqueOnesCoverIt) {
    const Bitmap image = quadrants(300, 200, 24);
    // The default placement: 10 pixels from the right and the bottom.
    const QRect area(300 - 10 - 100, 200 - 10 - 50, 100, 50);
    const QRect square(area.x() + 30, area.y() + 15, 40, 20);
    const struct {
        const char* file;
        Rgb background; // under the picture's background; the image's own colour when transparent
    } cases[] = {{"mark.png", {0, 0, 0}}, {"mark.bmp", {0, 0, 255}}};
    for (const auto& c : cases) {
        const Bitmap out = stamp(copyOf(image.get()), picture(c.file), 300, 200);
        ASSERT_TRUE(out) << c.file;
        const bool transparent = std::string(c.file).ends_with(".png");
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const Rgb was = pixelAt(image.get(), x, y), now = pixelAt(out.get(), x, y);
                if (square.contains(x, y)) {
                    // FreeImage's paste and blend weigh in 256ths: opaque pixels come out a
                    // few levels short of their colour.
                    ASSERT_TRUE(near(now, {255, 0, 0}, 3)) << c.file << " " << x << "," << y;
                } else if (area.contains(x, y) && !transparent) {
                    ASSERT_TRUE(near(now, c.background, 3)) << c.file << " " << x << "," << y;
                } else {
                    ASSERT_EQ(now, was) << c.file << " " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(PictureTest, OpacityAndGrey) {
    const struct {
        const char* colour;
        bool grey;
        int opacity;
        Rgb expected;
    } cases[] = {
        {"FF0000", true, 255, {76, 76, 76}},    {"00FF00", true, 255, {149, 149, 149}},
        {"0000FF", true, 255, {28, 28, 28}},    {"FFFFFF", true, 255, {255, 255, 255}},
        {"FF0000", false, 128, {191, 63, 63}},  // half-way over the grey image
        {"FFFFFF", true, 128, {191, 191, 191}}, // the opacity scales the grey pixels' alpha
    };
    for (const auto& c : cases) {
        const Colour colour = parseColour(c.colour);
        const Bitmap flat = solid(20, 10, {colour.red, colour.green, colour.blue}, 24);
        ASSERT_TRUE(FreeImage_Save(FIF_BMP, flat.get(), (dir / "flat.bmp").c_str(), 0));
        Settings s = picture("flat.bmp");
        s.wmImageGreyscale = c.grey ? 1 : 0;
        s.wmImageOpacity = c.opacity;
        const Bitmap layer = makeImageLayer(s);
        ASSERT_TRUE(layer) << c.colour;
        if (c.opacity == 255) {
            EXPECT_EQ(pixelAt(layer.get(), 5, 5), c.expected) << c.colour;
        }
        EXPECT_EQ(alphaAt(layer.get(), 5, 5), c.opacity) << c.colour;
        s.wmImagePosition = 0;
        const Bitmap out = stamp(solid(60, 40, kGrey), s, 60, 40);
        ASSERT_TRUE(out);
        EXPECT_TRUE(near(pixelAt(out.get(), 15, 15), c.expected, 3)) << c.colour << " " << c.opacity;
    }
    EXPECT_EQ(greyFilter({255, 0, 0, 17}), (draw::Rgba{76, 76, 76, 17}));
}

TEST_F(PictureTest, LargerThanTheImageAndUnreadable) {
    // Cut to the room minus the offsets (50 by 30 of the 60 by 40 image), then placed by its new
    // size: at the bottom right it covers all but a band on the right and the bottom; at the top
    // right it starts at x = 0.
    const struct {
        int position;
        QRect covered;
    } cases[] = {{8, {0, 0, 50, 30}}, {2, {0, 10, 50, 30}}};
    for (const auto& c : cases) {
        Settings s = picture("mark.bmp");
        s.wmImagePosition = static_cast<std::int8_t>(c.position);
        const Bitmap out = stamp(solid(60, 40, kGrey), s, 60, 40);
        ASSERT_TRUE(out);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(pixelAt(out.get(), x, y) != kGrey, c.covered.contains(x, y))
                    << "position " << c.position << " at " << x << "," << y;
        EXPECT_TRUE(near(pixelAt(out.get(), c.covered.x(), c.covered.y()), {0, 0, 255}, 3));
    }

    std::ofstream(dir / "junk.png") << "not a picture";
    std::filesystem::create_directory(dir / "folder.png");
    for (const char* name : {"junk.png", "folder.png", "missing.png"}) {
        const Bitmap same = stamp(quadrants(60, 40, 32), picture(name), 60, 40);
        ASSERT_TRUE(same) << name;
        EXPECT_EQ(FreeImage_GetBPP(same.get()), 24u);
        const Bitmap as24(FreeImage_ConvertTo24Bits(quadrants(60, 40, 32).get()));
        EXPECT_TRUE(samePixels(same.get(), as24.get())) << name;
    }
}

// ---- marks that scale with the image -------------------------------------------------------

// "Size" Scale: the same settings give a mark of the same share of an 800- and an 8000-pixel wide
// image, text (the letters sized to it) and picture (resized) alike; Fixed keeps the mark's own
// size, pixel for pixel.
TEST_F(PictureTest, ScaledMarksCoverTheSameShareOfEveryWidth) {
    struct Case {
        const char* name;
        int kind;
        const char* file; // of a picture
        void (*adjust)(Settings&);
        double tolerance; // of the wanted width
    };
    const Case cases[] = {
        {"one line", 1, "", [](Settings& s) { s.wmText = "Quorlin"; }, 0.03},
        {"lines, padded, antialiased", 1, "",
         [](Settings& s) {
             s.wmText = "Line one%eol%the second line";
             s.wmTextPadding = 6;
             s.wmTextAntialiasing = 1;
         },
         0.03},
        {"transparent picture", 2, "mark.png", [](Settings&) {}, 0.0},
        {"opaque picture", 2, "mark.bmp", [](Settings&) {}, 0.0},
    };
    for (const Case& c : cases) {
        Settings s = c.kind == 1 ? watermarkSettings(1) : picture(c.file);
        c.adjust(s);
        RunState run;
        run.watermarkFont = WatermarkFont::create(fontRequest(s));
        run.watermarkPicture = runPicture(s, RunState{});
        ASSERT_TRUE(c.kind == 1 ? run.watermarkFont != nullptr : run.watermarkPicture != nullptr) << c.name;
        const Bitmap fixed = makeWatermarkLayer(s, run, 800).layer;
        ASSERT_TRUE(fixed) << c.name;

        s.wmTextSize = s.wmImageSize = 1;
        s.wmTextScale = s.wmImageScale = 25;
        std::vector<unsigned> heights;
        for (const int imageWidth : {800, 8000}) {
            const Bitmap layer = makeWatermarkLayer(s, run, imageWidth).layer;
            ASSERT_TRUE(layer) << c.name << " " << imageWidth;
            const double wanted = imageWidth / 4.0;
            const double width = FreeImage_GetWidth(layer.get());
            EXPECT_LE(std::abs(width - wanted), std::max(1.0, c.tolerance * wanted))
                << c.name << ": " << width << " of " << imageWidth;
            heights.push_back(FreeImage_GetHeight(layer.get()));
        }
        if (c.kind == 2) {
            EXPECT_EQ(heights, (std::vector<unsigned>{100, 1000})) << c.name; // in proportion
        } else {
            EXPECT_GT(heights[1], 6 * heights[0]) << c.name; // the letters grew with the box
        }

        // Fixed draws what it always drew, whatever the width and the scale.
        s.wmTextSize = s.wmImageSize = 0;
        const Bitmap same = makeWatermarkLayer(s, run, 8000).layer;
        ASSERT_TRUE(same) << c.name;
        EXPECT_TRUE(samePixels(same.get(), fixed.get())) << c.name;
    }
}

TEST_F(PictureTest, AResizedPictureKeepsItsColoursAndIsMadePerPictureAndWidth) {
    Settings s = picture("mark.png");
    s.wmImageSize = 1;
    s.wmImageScale = 50;
    const auto png = runPicture(s, RunState{});
    Settings opaque = picture("mark.bmp");
    opaque.wmImageSize = 1;
    opaque.wmImageScale = 50;
    const auto bmp = runPicture(opaque, RunState{});
    ASSERT_TRUE(png && bmp);

    // Enlarged three times and shrunk to a fifth: what shows of the transparent picture is the
    // red square, its edges only fading out, never turning towards the blue under transparent
    // pixels; the opaque picture stays opaque and its corners blue.
    for (const int imageWidth : {600, 40}) {
        const Bitmap layer = png->layer(s, imageWidth);
        ASSERT_TRUE(layer);
        const int w = static_cast<int>(FreeImage_GetWidth(layer.get())),
                  h = static_cast<int>(FreeImage_GetHeight(layer.get()));
        EXPECT_EQ(w, imageWidth / 2);
        int shown = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const draw::Rgba p = rgbaAt(layer.get(), x, y);
                if (p.a == 0) continue;
                ++shown;
                ASSERT_TRUE(p.r >= 250 && p.b <= 5) << imageWidth << " at " << x << "," << y;
            }
        }
        EXPECT_GT(shown, w * h / 8) << imageWidth;
        EXPECT_EQ(alphaAt(layer.get(), 0, 0), 0);
        const draw::Rgba middle = rgbaAt(layer.get(), w / 2, h / 2);
        EXPECT_TRUE(middle.r == 255 && middle.a >= 200) << imageWidth;

        const Bitmap other = bmp->layer(opaque, imageWidth);
        ASSERT_TRUE(other);
        EXPECT_TRUE(draw::isOpaque(other.get())) << imageWidth;
        EXPECT_EQ(rgbaAt(other.get(), 0, 0), (draw::Rgba{0, 0, 255, 255}));
        // Made again for the same picture and width: the same pixels.
        EXPECT_TRUE(samePixels(png->layer(s, imageWidth).get(), layer.get())) << imageWidth;
    }

    // Through the step: on an 800 by 300 image the opaque picture covers 400 by 200 pixels at
    // the bottom right, 10 pixels from the edges.
    RunState run;
    run.watermarkPicture = bmp;
    const Bitmap out = watermark(solid(800, 300, kGrey), opaque, run, 800, 300);
    ASSERT_TRUE(out);
    const QRect area(800 - 10 - 400, 300 - 10 - 200, 400, 200);
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 800; x += 3)
            ASSERT_EQ(pixelAt(out.get(), x, y) != kGrey, area.contains(x, y)) << x << "," << y;

    // The preview converts with the same steps, so the picture follows the output's width: on
    // the 320 by 240 sample halved it is 80 by 40. Only the picture is bright without any green.
    opaque.outputFormat = "png";
    opaque.doResize = 1;
    opaque.imageWidth = opaque.imageHeight = 50;
    opaque.widthUnit = opaque.heightUnit = 1;
    const Bitmap sample = draw::previewSample();
    const draw::PreviewResult preview = draw::renderPreview(sample.get(), opaque, {});
    ASSERT_EQ(preview.converted.size(), QSize(160, 120));
    QRect mark;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (const QRgb p = preview.converted.pixel(x, y); qGreen(p) == 0 && qRed(p) + qBlue(p) > 200)
                mark |= QRect(x, y, 1, 1);
    EXPECT_EQ(mark, QRect(160 - 10 - 80, 120 - 10 - 40, 80, 40));
}

} // namespace
} // namespace quorlin
