// The drawing layer of the frame and the watermarks: the few 2-D operations they need, over Qt
// Gui. A canvas is a QImage in Format_ARGB32: straight (not premultiplied) alpha, each pixel the
// bytes B, G, R, A, which is also the layout of a 32-bit FreeImage bitmap. Qt rasterises shapes
// and glyphs; writing and blending whole canvases is done here on straight alpha, so colours
// written "as given" keep their exact values (the arithmetic is the painting layer's). Every canvas, painter
// and font belongs to the step or the run that made it; nothing here is process-wide except the Qt
// application object that DrawingPlatform starts. Failure is a value: a null canvas, a null Bitmap or false.
#pragma once

#include "engine/bitmap.h"
#include "engine/colour.h"
#include "paint/layer.h"
#include "settings/settings.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class QGuiApplication;

namespace quorlin::draw {

// Colours, pixels, placed layers and their blending are the painting layer's (paint/layer.h).
using paint::compositeAt;
using paint::isOpaque;
using paint::PlacedBitmap;
using paint::Rgba;
using paint::withAlpha;

// The largest canvas: a side of at most 32767 pixels and at most 64 Mi pixels (256 MiB).
inline constexpr std::int64_t kMaxCanvasSide = paint::kMaxLayerSide;
inline constexpr std::int64_t kMaxCanvasPixels = paint::kMaxLayerPixels;

// A width by height canvas of one colour (transparent unless told). Null when a side is not
// positive, the size is beyond the bounds above, or memory runs out.
QImage makeCanvas(std::int64_t width, std::int64_t height, Rgba fill = {});

// Vector drawing: antialiased fills and text on a canvas. The canvas may show only a window of
// a larger drawing: origin is where its top-left pixel lies in that drawing's coordinates, and
// every coordinate given is in the drawing's coordinates (with origin (0, 0), the canvas's own).
class VectorPainter {
public:
    explicit VectorPainter(QImage& canvas, QPoint origin = {});
    VectorPainter(const VectorPainter&) = delete;
    VectorPainter& operator=(const VectorPainter&) = delete;

    bool active() const { return painter_.isActive(); }
    void fillRect(double x, double y, double width, double height, Rgba c);
    void fillPolygon(std::span<const QPointF> points, Rgba c);
    void fillAll(Rgba c);
    // The width of a text in the font, in fractions of a pixel.
    static double textWidth(const QString& text, const QFont& font);
    // Draws a text whose top-left corner is at (x, y).
    void drawText(double x, double y, const QString& text, const QFont& font, Rgba c);

private:
    QPainter painter_;
};

// 2-D drawing with a font: text without antialiasing, and colours (alpha included) written into
// the canvas as they are given, never blended with what is there.
class RasterPainter {
public:
    RasterPainter(QImage& canvas, const QFont& font);

    // Width and height of a text in the font; an empty text measures 0 by 0.
    static QSize measure(const QString& text, const QFont& font);
    // Fills the area of the seed pixel's colour, which on a uniform canvas is all of it; a seed
    // outside the canvas fills nothing.
    void fillFrom(QPoint seed, Rgba c);
    // Draws a text with its top-left corner at (x, y): its cell (the measured size) in back, the
    // letters in front.
    void drawText(int x, int y, const QString& text, Rgba front, Rgba back);

private:
    QImage& canvas_;
    QFont font_;
};

// Draws src at (0, 0) over dst in the default mode: src's alpha times alpha / 255, blended over
// what dst holds.
void drawOver(QImage& dst, const QImage& src, std::int64_t alpha);

// A function that computes a written pixel from the source pixel.
using PixelFilter = Rgba (*)(Rgba);

// Draws src at (0, 0) into dst with colour and alpha written as given: each pixel of dst
// becomes src's pixel (through the filter when there is one) with its alpha times alpha / 255.
void drawCopy(QImage& dst, const QImage& src, std::int64_t alpha, PixelFilter filter = nullptr);

// A picture file read by Qt's image readers (PNG, BMP and JPEG at least) as a canvas.
struct Picture {
    QImage canvas;         // null when the file could not be read
    bool hasAlpha = false; // the file carries an alpha channel
};
Picture loadPicture(const std::string& path);

// The canvas as a 32-bit FreeImage bitmap with straight alpha, the same size and pixels.
Bitmap toBitmap(const QImage& canvas);

// The Qt application object that fonts and text need, on the offscreen platform so that no
// display is needed. Makes one when the process has none and ends it with this object; where
// one exists already (the window face, tests) it does nothing. Qt's own warnings are kept off
// the console while it lives, and the C locale is left as it was.
class DrawingPlatform {
public:
    DrawingPlatform();
    ~DrawingPlatform();
    DrawingPlatform(const DrawingPlatform&) = delete;
    DrawingPlatform& operator=(const DrawingPlatform&) = delete;

    // A Qt application object able to draw text exists.
    static bool ready();

private:
    // QGuiApplication keeps references to its argument count and vector.
    std::array<char, 8> program_{"quorlin"};
    std::array<char, 10> platformOption_{"-platform"};
    std::array<char, 10> platformName_{"offscreen"};
    std::array<char*, 4> argv_{program_.data(), platformOption_.data(), platformName_.data(), nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace quorlin::draw
