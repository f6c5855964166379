// The frame step on real bitmaps: band colours, mitred corners, opacity, the 24-bit conversion,
// that drawing and blending only the strips along the edges gives the pixels of a drawing of the
// whole image, and that the frame is painted, without a toolkit, to the very pixels Qt's
// antialiased painter gives the same shapes (which drew the frame before).
#include "draw/drawing.h"
#include "paint/frame.h"
#include "support/images.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>

namespace quorlin {
namespace {

using test::near;
using test::pixelAt;
using test::quadrants;
using test::Rgb;
using test::samePixels;
using test::solid;

constexpr Rgb kTop{255, 0, 0}, kRight{0, 255, 0}, kBottom{0, 0, 255}, kLeft{255, 255, 0};
constexpr Rgb kGrey{128, 128, 128};

// Builds settings for a solid frame (doFrame 1) on top of the defaults, with each side's width
// given in the order left, right, top, bottom. Each side gets the colour of the matching constant
// above, so any probed pixel shows which band covers it. An opacity of 255 is fully opaque.
Settings frameSettings(int left, int right, int top, int bottom, int opacity = 255) {
    Settings s;
    resetToDefaults(s, true);
    s.doFrame = 1;
    s.solidLeft = left;
    s.solidRight = right;
    s.solidTop = top;
    s.solidBottom = bottom;
    s.solidTopColor = "FF0000";
    s.solidRightColor = "00FF00";
    s.solidBottomColor = "0000FF";
    s.solidLeftColor = "FFFF00";
    s.solidOpacity = opacity;
    return s;
}

// frame takes its bitmap by value and consumes it, so tests hand it a clone and keep the original
// for the expected result.
Bitmap copyOf(FIBITMAP* dib) { return Bitmap(FreeImage_Clone(dib)); }

// The frame as Qt's antialiased painter draws it over a window of a width by height image: the
// four corner rectangles, then the four mitred bands, each in its side's colour.
QImage qtFrame(const Settings& s, int width, int height, const QRect& window) {
    // Takes the band widths from frameBands rather than from the raw settings, so the Qt drawing
    // and the frame code start from the same widths. The canvas covers only the window, not the
    // whole image.
    QImage canvas = draw::makeCanvas(window.width(), window.height());
    const FrameBands b = frameBands(s, width, height);
    const double W = width, H = height, L = b.left, R = b.right, T = b.top, B = b.bottom;
    auto colour = [](const std::string& hex) {
        const Colour c = parseColour(hex);
        return QColor(c.red, c.green, c.blue);
    };
    const QColor top = colour(s.solidTopColor), right = colour(s.solidRightColor);
    const QColor bottom = colour(s.solidBottomColor), left = colour(s.solidLeftColor);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Shifting by the window origin lets the shapes below be given in whole-image coordinates;
        // anything outside the window falls off the canvas.
        painter.translate(-window.x(), -window.y());
        auto rect = [&](double x, double y, double w, double h, const QColor& c) {
            QPainterPath path;
            path.addRect(x, y, w, h);
            painter.fillPath(path, c);
        };
        auto polygon = [&](std::initializer_list<QPointF> points, const QColor& c) {
            QPainterPath path(*points.begin());
            for (auto p = points.begin() + 1; p != points.end(); ++p)
                path.lineTo(*p);
            path.closeSubpath();
            painter.fillPath(path, c);
        };
        // The corner rectangles are painted first, under the polygons. Pixels on a mitre diagonal
        // are only partly covered by each of the two polygons that meet there, so they blend over
        // a filled corner rather than an empty one.
        rect(0, 0, L, T, top);
        rect(W - R, 0, R, T, right);
        rect(W - R, H - B, R, B, bottom);
        rect(0, H - B, L, B, left);
        // Each band is a trapezoid from its image edge to the inner rectangle. With the 200 by 100
        // example and L 10, R 20, T 30, the top band runs (0,0), (200,0), (180,30), (10,30), so it
        // meets the left band on the line from (0,0) to (10,30).
        polygon({{0, 0}, {W, 0}, {W - R, T}, {L, T}}, top);
        polygon({{W, 0}, {W, H}, {W - R, H - B}, {W - R, T}}, right);
        polygon({{W, H}, {0, H}, {L, H - B}, {W - R, H - B}}, bottom);
        polygon({{0, H}, {0, 0}, {L, T}, {L, H - B}}, left);
    }
    // The whole opaque drawing is laid onto a blank canvas once at solidOpacity. Where bands
    // overlap, the pixels therefore fade the same as anywhere else, instead of each shape adding
    // its own translucency.
    if (s.solidOpacity >= 255) return canvas;
    QImage layer = draw::makeCanvas(window.width(), window.height());
    draw::drawOver(layer, canvas, s.solidOpacity);
    return layer;
}

paint::Rect rectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

TEST(Frame, BandsCoverTheirEdges) {
    // On a 200 by 100 image with bands 10, 20, 30, 40, the inner grey area spans x 10 to 179 and y
    // 30 to 59: the right band starts at 200 - 20 = 180 and the bottom band at 100 - 40 = 60. The
    // probes below sit on both sides of each of those boundaries.
    const Bitmap out = frame(solid(200, 100, kGrey), frameSettings(10, 20, 30, 40), 200, 100);
    ASSERT_TRUE(out);
    EXPECT_EQ(FreeImage_GetWidth(out.get()), 200u);
    EXPECT_EQ(FreeImage_GetHeight(out.get()), 100u);
    const struct {
        int x, y;
        Rgb colour;
    } probes[] = {
        {5, 50, kLeft},
        {195, 50, kRight},
        {100, 10, kTop},
        {100, 80, kBottom},
        {100, 50, kGrey},
        // The last pixel of each band and the first one inside the frame.
        {9, 50, kLeft},
        {10, 50, kGrey},
        {179, 50, kGrey},
        {180, 50, kRight},
        {100, 29, kTop},
        {100, 30, kGrey},
        {100, 59, kGrey},
        {100, 60, kBottom},
    };
    for (const auto& p : probes)
        EXPECT_EQ(pixelAt(out.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(Frame, CornersSplitAlongTheirDiagonals) {
    constexpr int W = 200, H = 100, L = 10, R = 20, T = 30, B = 40;
    const Bitmap out = frame(solid(W, H, kGrey), frameSettings(L, R, T, B), W, H);
    ASSERT_TRUE(out);
    // Each corner square, its diagonal from the image corner inwards, and the band colour on
    // either side of it (the sign of the cross product of the diagonal and the pixel's centre).
    const struct Corner {
        const char* name;
        int x0, y0, width, height;
        double fromX, fromY, toX, toY;
        Rgb negative, positive;
    } corners[] = {
        {"top left", 0, 0, L, T, 0, 0, L, T, kTop, kLeft},
        {"top right", W - R, 0, R, T, W, 0, W - R, T, kRight, kTop},
        {"bottom right", W - R, H - B, R, B, W, H, W - R, H - B, kBottom, kRight},
        {"bottom left", 0, H - B, L, B, 0, H, L, H - B, kLeft, kBottom},
    };
    for (const Corner& c : corners) {
        // The cross product of the diagonal with a pixel's centre, divided by the diagonal's
        // length, is the signed distance of that centre from the diagonal. In the top-left corner,
        // from (0,0) to (10,30), pixel (8,2) gives 10*2.5 - 30*8.5 = -230, about 7.3 pixels on the
        // negative side, so it is top. Pixel (1,25) gives +210, so it is left.
        const double dx = c.toX - c.fromX, dy = c.toY - c.fromY, length = std::hypot(dx, dy);
        int negatives = 0, positives = 0;
        for (int y = c.y0; y < c.y0 + c.height; ++y) {
            for (int x = c.x0; x < c.x0 + c.width; ++x) {
                const double cross = dx * (y + 0.5 - c.fromY) - dy * (x + 0.5 - c.fromX);
                // Pixels the antialiased diagonal passes through blend the two colours.
                if (std::abs(cross) / length < 1.0) continue;
                const Rgb expected = cross < 0 ? c.negative : c.positive;
                (cross < 0 ? negatives : positives)++;
                EXPECT_EQ(pixelAt(out.get(), x, y), expected) << c.name << " " << x << "," << y;
            }
        }
        // At least 20 decided pixels on each side, so the test cannot pass by skipping almost
        // every pixel of a corner.
        EXPECT_GT(negatives, 20) << c.name;
        EXPECT_GT(positives, 20) << c.name;
    }
}

TEST(Frame, OpacityBlendsHalfWay) {
    const Bitmap out = frame(solid(200, 100, kGrey), frameSettings(10, 20, 30, 40, 128), 200, 100);
    ASSERT_TRUE(out);
    // The exact midpoint, rounded up. The tolerance of 2 absorbs the difference between an opacity
    // of 128/255 and one half. For the left band, (255,255,0) over grey expects (192,192,64).
    auto halfWay = [](Rgb a, Rgb b) {
        return Rgb{static_cast<std::uint8_t>((a.r + b.r + 1) / 2),
                   static_cast<std::uint8_t>((a.g + b.g + 1) / 2),
                   static_cast<std::uint8_t>((a.b + b.b + 1) / 2)};
    };
    EXPECT_TRUE(near(pixelAt(out.get(), 5, 50), halfWay(kLeft, kGrey), 2));
    EXPECT_TRUE(near(pixelAt(out.get(), 195, 50), halfWay(kRight, kGrey), 2));
    EXPECT_TRUE(near(pixelAt(out.get(), 100, 10), halfWay(kTop, kGrey), 2));
    EXPECT_TRUE(near(pixelAt(out.get(), 100, 80), halfWay(kBottom, kGrey), 2));
    // The inside of the frame must stay exactly grey, untouched by the blend.
    EXPECT_EQ(pixelAt(out.get(), 100, 50), kGrey);
}

TEST(Frame, AnyFrameSettingBringsTheImageTo24Bits) {
    // Every frame setting other than off must equal FreeImage's own conversion to 24 bits,
    // whatever the input depth. doFrame 2 converts without drawing, and a solid frame whose widths
    // are all zero draws nothing but still converts.
    for (int bpp : {8, 24, 32}) {
        const Bitmap original = quadrants(64, 48, bpp);
        const Bitmap as24(FreeImage_ConvertTo24Bits(original.get()));
        const struct {
            const char* name;
            int doFrame;
            Settings settings;
        } cases[] = {
            {"convert only", 2, frameSettings(5, 5, 5, 5)},
            {"solid, no widths", 1, frameSettings(0, 0, 0, 0)},
        };
        for (const auto& c : cases) {
            Settings s = c.settings;
            // doFrame is stored as an 8-bit integer, hence the cast from the table's int.
            s.doFrame = static_cast<std::int8_t>(c.doFrame);
            const Bitmap out = frame(copyOf(original.get()), s, 64, 48);
            ASSERT_TRUE(out) << c.name << " " << bpp;
            EXPECT_TRUE(samePixels(out.get(), as24.get())) << c.name << " " << bpp;
        }
    }
    // Off: the very same bitmap, depth kept; a null bitmap passes either way.
    Bitmap grey = quadrants(64, 48, 8);
    // The pointer is taken before the move so the test can check that doFrame 0 hands back the
    // very same bitmap, not a copy.
    FIBITMAP* const raw = grey.get();
    Settings off = frameSettings(5, 5, 5, 5);
    off.doFrame = 0;
    EXPECT_EQ(frame(std::move(grey), off, 64, 48).get(), raw);
    EXPECT_FALSE(frame(nullptr, frameSettings(5, 5, 5, 5), 64, 48));
}

TEST(Frame, StripsGiveThePixelsOfTheWholeDrawing) {
    const struct Case {
        const char* name;
        int width, height;
        Settings settings;
    } cases[] = {
        {"example", 200, 100, frameSettings(10, 20, 30, 40)},
        {"odd size, thin bands, opacity", 97, 61, frameSettings(1, 3, 7, 2, 77)},
        {"two sides only", 120, 80, frameSettings(0, 15, 9, 0, 200)},
        {"bands meet", 60, 40, frameSettings(30, 30, 20, 20)},
        {"bands overlap", 60, 40, frameSettings(45, 30, 5, 50, 180)},
        {"negative and huge widths", 50, 30, frameSettings(-4, 2000000000, 3, -1)},
    };
    for (const Case& c : cases) {
        const Bitmap image = quadrants(c.width, c.height, 24);
        // The reference is the frame layer for the whole image, blended with FreeImage_Composite.
        // frame itself draws and blends only the edge strips, and the two must agree pixel for
        // pixel, including for negative widths and widths far beyond the image.
        const Bitmap layer = frameLayer(c.settings, c.width, c.height, {0, 0, c.width, c.height});
        ASSERT_TRUE(layer) << c.name;
        const Bitmap whole(FreeImage_Composite(layer.get(), FALSE, nullptr, image.get()));
        const Bitmap strips = frame(copyOf(image.get()), c.settings, c.width, c.height);
        ASSERT_TRUE(whole && strips) << c.name;
        EXPECT_TRUE(samePixels(strips.get(), whole.get())) << c.name;
    }
}

TEST(Frame, LayersKeptForTheNextFileFollowEverySetting) {
    // One after another on this thread, each a change of one thing the drawing depends on, so a
    // layer kept from the file before would show.
    const struct Case {
        const char* name;
        void (*change)(Settings&);
        int width, height;
    } cases[] = {
        {"first", [](Settings&) {}, 90, 60},
        {"same again", [](Settings&) {}, 90, 60},
        {"top colour", [](Settings& s) { s.solidTopColor = "00FFFF"; }, 90, 60},
        {"right colour", [](Settings& s) { s.solidRightColor = "00FFFF"; }, 90, 60},
        {"bottom colour", [](Settings& s) { s.solidBottomColor = "00FFFF"; }, 90, 60},
        {"left colour", [](Settings& s) { s.solidLeftColor = "00FFFF"; }, 90, 60},
        {"left width", [](Settings& s) { s.solidLeft = 9; }, 90, 60},
        {"right width", [](Settings& s) { s.solidRight = 9; }, 90, 60},
        {"top width", [](Settings& s) { s.solidTop = 9; }, 90, 60},
        {"bottom width", [](Settings& s) { s.solidBottom = 9; }, 90, 60},
        {"opacity", [](Settings& s) { s.solidOpacity = 100; }, 90, 60},
        {"width", [](Settings&) {}, 91, 60},
        {"height", [](Settings&) {}, 91, 61},
        {"bands over a whole large image, not kept", [](Settings& s) { s.solidLeft = s.solidRight = 1500; },
         2100, 2100},
        {"the same again", [](Settings& s) { s.solidLeft = s.solidRight = 1500; }, 2100, 2100},
        {"back to the first", [](Settings&) {}, 90, 60},
    };
    // The cases run in table order, and each differs from the one before it in a single input, so
    // a layer reused from the previous case would give wrong pixels. Reordering the table, or
    // running a case alone, weakens what this checks. Every case starts from bands 5, 6, 7, 8.
    for (const Case& c : cases) {
        Settings s = frameSettings(5, 6, 7, 8);
        c.change(s);
        const Bitmap image = quadrants(c.width, c.height, 24);
        const Bitmap layer = frameLayer(s, c.width, c.height, {0, 0, c.width, c.height});
        const Bitmap whole(FreeImage_Composite(layer.get(), FALSE, nullptr, image.get()));
        const Bitmap strips = frame(copyOf(image.get()), s, c.width, c.height);
        ASSERT_TRUE(whole && strips) << c.name;
        EXPECT_TRUE(samePixels(strips.get(), whole.get())) << c.name;
    }
}

TEST(Frame, DirectHandOverEqualsThePngRoundTrip) {
    // Partly transparent pixels of every kind: antialiased diagonals at a low opacity.
    const QImage canvas = qtFrame(frameSettings(13, 7, 21, 9, 90), 80, 50, QRect(0, 0, 80, 50));
    ASSERT_FALSE(canvas.isNull());
    QByteArray png;
    // png is declared before the FreeImage memory handle, so it is destroyed after it; the handle
    // reads png's bytes in place.
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && canvas.save(&buffer, "PNG"));
    const std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size())),
        FreeImage_CloseMemory);
    const Bitmap decoded(FreeImage_LoadFromMemory(FIF_PNG, memory.get(), 0));
    // The direct conversion must be 32 bits, keeping alpha, and must decode to the same pixels
    // that PNG encoding and FreeImage decoding give.
    const Bitmap direct = draw::toBitmap(canvas);
    ASSERT_TRUE(decoded && direct);
    EXPECT_EQ(FreeImage_GetBPP(direct.get()), 32u);
    EXPECT_TRUE(samePixels(direct.get(), decoded.get()));
}

TEST(Frame, WindowsAreTheEdgeStrips) {
    using Rects = std::vector<paint::Rect>;
    // Widths are given left, right, top, bottom. The top and bottom strips span the full width,
    // and the side strips fill the height between them: 100 - 30 - 40 = 30 rows starting at y 30,
    // with the right strip at x 200 - 20 = 180.
    EXPECT_EQ(frameWindows({10, 20, 30, 40}, 200, 100),
              (Rects{{0, 0, 200, 30}, {0, 60, 200, 40}, {0, 30, 10, 30}, {180, 30, 20, 30}}));
    EXPECT_EQ(frameWindows({0, 5, 0, 0}, 50, 20), (Rects{{45, 0, 5, 20}}));
    EXPECT_EQ(frameWindows({0, 0, 0, 0}, 50, 20), Rects{});
    // When the left and right widths together, 60, exceed the width of 50, a single window covers
    // the whole image.
    EXPECT_EQ(frameWindows({30, 30, 0, 0}, 50, 20), (Rects{{0, 0, 50, 20}}));
}

// Every pixel of the frame's layer is the one Qt's painter gives: antialiased diagonals of every
// slope, bands that meet or overlap (where the bands cross themselves), windows that cut the
// drawing anywhere, and opacity.
TEST(Frame, PaintedAsQtPaintsIt) {
    struct Case {
        const char* name;
        int width, height;
        Settings settings;
        QRect window;
    };
    std::vector<Case> cases = {
        {"example", 200, 100, frameSettings(10, 20, 30, 40), {0, 0, 200, 100}},
        {"equal bands, 45 degrees", 640, 480, frameSettings(20, 20, 20, 20), {0, 0, 640, 480}},
        {"steep and flat diagonals", 300, 200, frameSettings(1, 97, 150, 2, 200), {0, 0, 300, 200}},
        {"bands overlap", 60, 40, frameSettings(45, 30, 5, 50, 180), {0, 0, 60, 40}},
        {"bands cross", 50, 30, frameSettings(40, 40, 25, 25), {0, 0, 50, 30}},
        {"a window inside", 200, 100, frameSettings(33, 17, 41, 9), {5, 20, 90, 70}},
        {"one pixel", 1, 1, frameSettings(1, 0, 0, 1), {0, 0, 1, 1}},
    };
    // And a few hundred drawn at random: sizes, band widths up to and past the image's, windows.
    std::mt19937 random(2026);
    // Returns a value from 0 to n - 1; n must be positive. The fixed seed makes every run draw the
    // same cases.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 300; ++i) {
        // Every tenth width and every seventh height can reach the large range, and the added 1
        // keeps every size at least one pixel.
        const int w = 1 + below(i % 10 == 0 ? 900 : 120), h = 1 + below(i % 7 == 0 ? 700 : 120);
        auto band = [&](int side) {
            // A quarter of the bands are zero. Of the rest, one in three may be as wide as the
            // whole side, so opposite bands can meet or overlap; the others stay within half the
            // side.
            return below(4) == 0 ? 0 : below(below(3) == 0 ? side + 1 : side / 2 + 1);
        };
        // One case in three takes a random opacity, possibly zero; the rest are opaque.
        Settings s = frameSettings(band(w), band(w), band(h), band(h), below(3) == 0 ? below(256) : 255);
        for (std::string* hex :
             {&s.solidTopColor, &s.solidRightColor, &s.solidBottomColor, &s.solidLeftColor}) {
            char text[8];
            // Six hex digits plus the terminating NUL fit the eight-byte buffer.
            std::snprintf(text, sizeof text, "%06X", below(0x1000000));
            *hex = text;
        }
        QRect window(0, 0, w, h);
        if (below(2) == 0) {
            const int x = below(w), y = below(h);
            // Half the cases use a window with a random origin inside the image. Its width is at
            // most w - x and its height at most h - y, so it never reaches past the image.
            window = QRect(x, y, 1 + below(w - x), 1 + below(h - y));
        }
        cases.push_back({"random", w, h, s, window});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The comparison is exact, not within a tolerance. The failure message carries the index,
        // size and bands so a random case can be found again.
        const Bitmap want = draw::toBitmap(qtFrame(c.settings, c.width, c.height, c.window));
        const Bitmap got = frameLayer(c.settings, c.width, c.height, rectOf(c.window));
        ASSERT_TRUE(want && got) << c.name << " " << i;
        EXPECT_TRUE(samePixels(got.get(), want.get()))
            << c.name << " " << i << ": " << c.width << "x" << c.height << " bands " << c.settings.solidLeft
            << "," << c.settings.solidRight << "," << c.settings.solidTop << "," << c.settings.solidBottom;
    }
}

} // namespace
} // namespace quorlin
