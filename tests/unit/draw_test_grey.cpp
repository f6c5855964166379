// Drawing on 8-bit images whose output is 8-bit grey: only the areas drawn on pass through 24
// bits, and the result must be what the whole-image path gives (both steps on the image brought
// to 24 bits, then FreeImage's conversion to 8 bits), kept here as the oracle: pixels, palette,
// colour type, transparency and resolution alike, for grey and colour-mapped inputs.
#include "draw/drawing_layer.h"
#include "draw/font.h"
#include "draw/watermark.h"
#include "engine/depth.h"
#include "engine/drawing_steps.h"
#include "engine/pipeline.h"
#include "paint/frame.h"
#include "paint/grey_drawing.h"
#include "paint/paint_steps.h"
#include "persist/layer_cache.h"
#include "settings/formats.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace quorlin {
namespace {

using test::quadrants;
using test::samePixels;

// The grey drawing of the drawing layer: the frame, the watermark and the conversion to grey.
Bitmap drawOnGrey(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return draw::drawingSteps().drawOnGrey(std::move(img), s, run, width, height);
}

Bitmap copyOf(FIBITMAP* dib) { return Bitmap(FreeImage_Clone(dib)); }

// Soft gradients in colour over the four quadrants, so that a quantized palette uses every entry.
Bitmap photoLike(int width, int height) {
    Bitmap rgb = quadrants(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(rgb.get(), y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[FI_RGBA_RED] = static_cast<BYTE>(p[FI_RGBA_RED] / 2 + x * 120 / width);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(p[FI_RGBA_GREEN] / 2 + y * 120 / height);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(p[FI_RGBA_BLUE] / 2 + (x + y) * 60 / (width + height));
        }
    }
    return rgb;
}

enum class Input { Grey, ColourMapped, ColourMappedWithTransparency };

// An 8-bit image, grey with a ramp or colour-mapped, with a resolution and a comment; the last
// kind also carries what the conversions to 24 bits and back leave behind.
Bitmap eightBitImage(Input kind, int width, int height) {
    const Bitmap rgb = photoLike(width, height);
    Bitmap img(kind == Input::Grey ? FreeImage_ConvertTo8Bits(rgb.get())
                                   : FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
    if (!img) return img;
    FreeImage_SetDotsPerMeterX(img.get(), 2835);
    FreeImage_SetDotsPerMeterY(img.get(), 3780);
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, img.get(), "Comment", "kept");
    if (kind == Input::ColourMappedWithTransparency) {
        std::array<BYTE, 256> alpha;
        alpha.fill(255);
        alpha[3] = 0;
        alpha[7] = 128;
        FreeImage_SetTransparencyTable(img.get(), alpha.data(), static_cast<int>(alpha.size()));
        RGBQUAD background{1, 2, 3, 0};
        FreeImage_SetBackgroundColor(img.get(), &background);
        std::array<char, 64> profile{};
        FreeImage_CreateICCProfile(img.get(), profile.data(), static_cast<long>(profile.size()));
        const Bitmap thumbnail(FreeImage_Allocate(4, 3, 24));
        FreeImage_SetThumbnail(img.get(), thumbnail.get());
    }
    return img;
}

const char* inputName(Input kind) {
    switch (kind) {
    case Input::Grey: return "grey";
    case Input::ColourMapped: return "colour-mapped";
    case Input::ColourMappedWithTransparency: return "colour-mapped with transparency";
    }
    return "";
}

// Everything of an 8-bit result the JPEG writer reads.
void expectSameGreyImage(FIBITMAP* got, FIBITMAP* want, const std::string& what) {
    ASSERT_TRUE(got != nullptr && want != nullptr) << what;
    EXPECT_EQ(FreeImage_GetBPP(got), 8u) << what;
    EXPECT_EQ(FreeImage_GetImageType(got), FreeImage_GetImageType(want)) << what;
    EXPECT_EQ(FreeImage_GetColorType(got), FreeImage_GetColorType(want)) << what;
    EXPECT_TRUE(samePixels(got, want)) << what;
    EXPECT_EQ(std::memcmp(FreeImage_GetPalette(got), FreeImage_GetPalette(want), 256 * sizeof(RGBQUAD)), 0)
        << what;
    EXPECT_EQ(FreeImage_IsTransparent(got), FreeImage_IsTransparent(want)) << what;
    EXPECT_EQ(FreeImage_GetTransparencyCount(got), FreeImage_GetTransparencyCount(want)) << what;
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(got), FreeImage_GetDotsPerMeterX(want)) << what;
    EXPECT_EQ(FreeImage_GetDotsPerMeterY(got), FreeImage_GetDotsPerMeterY(want)) << what;
    EXPECT_EQ(FreeImage_HasBackgroundColor(got), FreeImage_HasBackgroundColor(want)) << what;
    EXPECT_EQ(FreeImage_GetICCProfile(got)->size, FreeImage_GetICCProfile(want)->size) << what;
    EXPECT_EQ(FreeImage_GetThumbnail(got) != nullptr, FreeImage_GetThumbnail(want) != nullptr) << what;
    EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, got), FreeImage_GetMetadataCount(FIMD_COMMENTS, want))
        << what;
}

// The whole-image path: both steps on the image brought to 24 bits, then the output depth.
Bitmap wholeImageGrey(FIBITMAP* img, const Settings& s, const RunState& run, int width, int height) {
    Bitmap drawn = watermark(frame(copyOf(img), s, width, height), s, run, width, height);
    return convertColourDepth(std::move(drawn), 8, "jpg");
}

Settings drawingSettings() {
    Settings s;
    resetToDefaults(s, true);
    s.doFrame = 1;
    s.solidLeft = s.solidRight = s.solidTop = s.solidBottom = 20;
    s.solidTopColor = "FFFFFF";
    s.doWatermark = 1;
    s.wmText = "Velmoran Tarvelin (c) %yyyy% %filename%";
    return s;
}

struct GreyCase {
    const char* name;
    void (*change)(Settings&);
};

// Frames and text boxes of every kind: opaque and see-through, overlapping each other and the
// whole image, turned, cut, off, and a frame that only converts.
const GreyCase kGreyCases[] = {
    {"frame and text", [](Settings&) {}},
    {"frame only", [](Settings& s) { s.doWatermark = 0; }},
    {"text only", [](Settings& s) { s.doFrame = 0; }},
    {"thin uneven bands at low opacity",
     [](Settings& s) {
         s.solidLeft = 1, s.solidRight = 3, s.solidTop = 7, s.solidBottom = 2;
         s.solidOpacity = 77;
         s.solidLeftColor = "FF00FF";
     }},
    {"text box over the corner of the frame",
     [](Settings& s) {
         s.wmTextPosition = 0;
         s.wmTextXOffset = 5, s.wmTextYOffset = 3;
         s.wmBackColor = "00FF00";
         s.wmBackOpacity = 200;
     }},
    {"antialiased turned text, half-transparent box",
     [](Settings& s) {
         s.wmTextAntialiasing = 1;
         s.wmTextRotation = 20;
         s.wmBackOpacity = 128;
         s.wmTextPosition = 4;
     }},
    {"text inside the frame, cut to the room",
     [](Settings& s) {
         s.wmTextBoundary = 1;
         s.wmFontSize = 40;
         s.wmText = "A long line that does not fit";
     }},
    {"bands that overlap", [](Settings& s) { s.solidLeft = 150, s.solidRight = 90, s.solidOpacity = 180; }},
    {"frame that only converts", [](Settings& s) { s.doFrame = 2, s.doWatermark = 0; }},
    {"text that falls outside", [](Settings& s) { s.wmTextXOffset = 5000; }},
};

class GreyDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(font);
        run.watermarkFont = font;
        run.inputPath = "/pictures/photo.tga";
    }

    std::shared_ptr<const WatermarkFont> font = WatermarkFont::create(fontRequest(drawingSettings()));
    RunState run;
};

TEST_F(GreyDrawingTest, EqualsTheWholeImagePath) {
    constexpr int kWidth = 211, kHeight = 157;
    for (Input kind : {Input::Grey, Input::ColourMapped, Input::ColourMappedWithTransparency}) {
        const Bitmap img = eightBitImage(kind, kWidth, kHeight);
        ASSERT_TRUE(img);
        for (const GreyCase& c : kGreyCases) {
            Settings s = drawingSettings();
            c.change(s);
            const std::string what = std::string(inputName(kind)) + ", " + c.name;
            const Bitmap want = wholeImageGrey(img.get(), s, run, kWidth, kHeight);
            const Bitmap got = drawOnGrey(copyOf(img.get()), s, run, kWidth, kHeight);
            expectSameGreyImage(got.get(), want.get(), what);
        }
    }
}

TEST_F(GreyDrawingTest, FailuresAreTheWholeImagePaths) {
    const Bitmap img = eightBitImage(Input::ColourMapped, 64, 48);
    const Settings s = drawingSettings();
    // Laid out on another size: no drawing can be blended.
    EXPECT_FALSE(drawOnGrey(copyOf(img.get()), s, run, 65, 48));
    EXPECT_FALSE(wholeImageGrey(img.get(), s, run, 65, 48));
    EXPECT_FALSE(drawOnGrey(nullptr, s, run, 64, 48));
    // A layer that reaches outside the image or is not 32 bits is refused, as a blend refuses it.
    const draw::PlacedBitmap outside{Bitmap(FreeImage_Allocate(10, 10, 32)), 60, 0};
    const draw::PlacedBitmap noAlpha{Bitmap(FreeImage_Allocate(10, 10, 24)), 0, 0};
    for (const draw::PlacedBitmap* layer : {&outside, &noAlpha})
        EXPECT_FALSE(blendIntoGrey(copyOf(img.get()), std::span(&layer, 1)));
    EXPECT_FALSE(blendIntoGrey(Bitmap(FreeImage_Allocate(64, 48, 24)), {}));
    // Without layers, just the grey of every index.
    expectSameGreyImage(blendIntoGrey(copyOf(img.get()), {}).get(),
                        convertColourDepth(Bitmap(FreeImage_ConvertTo24Bits(img.get())), 8, "jpg").get(),
                        "no layers");
}

// The pipeline sends an 8-bit image to the grey drawing only when the output depth makes it 8-bit
// grey; everything else goes through the steps. The oracle's table draws as the steps always did.
Bitmap stepsOnly(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return watermark(frame(std::move(img), s, width, height), s, run, width, height);
}

std::shared_ptr<const WatermarkFont> noFont(const Settings&) { return nullptr; }
std::shared_ptr<const WatermarkPicture> noPicture(const Settings&, const RunState&) { return nullptr; }
std::shared_ptr<const LayerPixels> noTextLayer(const Settings&, const RunState&) { return nullptr; }

constexpr DrawingSteps kWholeImageSteps{frame, watermark, stepsOnly, noFont, noPicture, noTextLayer};
const DrawingSteps& kSteps = draw::drawingSteps();

TEST_F(GreyDrawingTest, PipelineGivesTheWholeImagePathsPixels) {
    const struct {
        const char* type;
        int bpp; // 0 automatic
    } outputs[] = {{"jpg", 0}, {"jpg", 8}, {"jpg", 24}, {"png", 8}, {"tga", 0}, {"bmp", 8}};
    for (Input kind : {Input::Grey, Input::ColourMapped}) {
        const Bitmap img = eightBitImage(kind, 120, 90);
        for (const auto& output : outputs) {
            for (const GreyCase& c : {kGreyCases[0], kGreyCases[4], kGreyCases[8]}) {
                Settings s = drawingSettings();
                c.change(s);
                auto convert = [&](const DrawingSteps* steps) {
                    RunState r = run;
                    r.conversionType = output.type;
                    deriveOutputFormat(s, r);
                    r.bpp = output.bpp;
                    r.automaticDepth = output.bpp == 0;
                    r.drawing = steps;
                    return processImage(copyOf(img.get()), s, r);
                };
                const Bitmap want = convert(&kWholeImageSteps);
                const Bitmap got = convert(&kSteps);
                const std::string what = std::string(inputName(kind)) + " to " + output.type + " " +
                                         std::to_string(output.bpp) + ", " + c.name;
                ASSERT_TRUE(want && got) << what;
                EXPECT_TRUE(samePixels(got.get(), want.get())) << what;
                EXPECT_EQ(FreeImage_GetColorType(got.get()), FreeImage_GetColorType(want.get())) << what;
            }
        }
    }
}

// A text without placeholders is drawn once by a console run and stored; a later run stamps that
// layer with the painting layer alone. Its outputs are those of a run that draws the text on
// every file, for 8-bit and 24-bit images and every kind of text box.
TEST_F(GreyDrawingTest, StoredTextGivesTheDrawnTextsPixels) {
    // The runs' cache is the test's own.
    const test::TempFolder cache;
    struct CacheHome {
        explicit CacheHome(const char* folder) { ::setenv("XDG_CACHE_HOME", folder, 1); }
        ~CacheHome() { ::unsetenv("XDG_CACHE_HOME"); }
    } const cacheHome(cache.path().c_str());
    const Bitmap rgb(FreeImage_ConvertTo24Bits(eightBitImage(Input::ColourMapped, 120, 90).get()));
    const struct {
        const char* name;
        Bitmap image;
    } inputs[] = {{"grey", eightBitImage(Input::Grey, 120, 90)},
                  {"colour-mapped", eightBitImage(Input::ColourMapped, 120, 90)},
                  {"24-bit", copyOf(rgb.get())}};
    for (const auto& input : inputs) {
        for (const char* type : {"jpg", "png"}) {
            for (const GreyCase& c : kGreyCases) {
                Settings s = drawingSettings();
                s.wmText = "Velmoran Tarvelin (c) 2026";
                c.change(s);
                if (s.doWatermark != 1) continue;
                const std::string what = std::string(input.name) + " to " + type + ", " + c.name;
                RunState r = run;
                r.conversionType = type;
                deriveOutputFormat(s, r);
                r.drawing = &kSteps;
                const Bitmap want = processImage(copyOf(input.image.get()), s, r);

                r.consoleRun = true;
                const std::shared_ptr<const LayerPixels> stored = kSteps.textLayer(s, r);
                ASSERT_TRUE(stored) << what;
                RunState later = r;
                later.watermarkFont.reset();
                std::optional<LayerPixels> loaded = loadLayer(layerCacheFolder(), textLayerKey(s));
                ASSERT_TRUE(loaded) << what;
                later.textLayer = std::make_shared<const LayerPixels>(std::move(*loaded));
                EXPECT_EQ(later.textLayer->pixels, stored->pixels) << what;
                later.drawing = &paint::paintSteps();
                const Bitmap got = processImage(copyOf(input.image.get()), s, later);
                ASSERT_TRUE(want && got) << what;
                EXPECT_TRUE(samePixels(got.get(), want.get())) << what;
                EXPECT_EQ(FreeImage_GetColorType(got.get()), FreeImage_GetColorType(want.get())) << what;
            }
        }
    }
}

} // namespace
} // namespace quorlin
