/*
 * Carries out the drawing layer's operations on Format_ARGB32 canvases. makeCanvas sizes and
 * allocates canvases within the header's bounds. VectorPainter hands shapes and antialiased text
 * to a QPainter. RasterPainter, drawOver and drawCopy (both through forEachOverlap) write pixels
 * directly through scan lines. loadPicture brings a file in as such a canvas and toBitmap hands
 * one to FreeImage with its rows flipped. Text and fonts need the QGuiApplication that
 * DrawingPlatform starts.
 */
#include "draw/drawing.h"
#include "persist/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainterPath>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace quorlin::draw {
namespace {

// These converters copy the painting layer's Rgba to and from Qt's types field by field, so
// straight alpha stays straight and no premultiplication enters.
QRgb toQRgb(Rgba c) { return qRgba(c.r, c.g, c.b, c.a); }
Rgba fromQRgb(QRgb p) {
    return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
            static_cast<std::uint8_t>(qBlue(p)), static_cast<std::uint8_t>(qAlpha(p))};
}
QColor toQColor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

using paint::blendOver;
using paint::clampByte;
using paint::mul255;

// Qt's warnings (a missing runtime folder and the like) are no business of the console.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only critical and fatal messages reach stderr; debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

QImage makeCanvas(std::int64_t width, std::int64_t height, Rgba fill) {
    // The sides are checked before the product, so width * height cannot overflow int64. With the
    // header's bounds (32767 per side, 64 Mi pixels), 10000 by 10000 passes the side test, but its
    // 100,000,000 pixels fail the second test.
    if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide ||
        width * height > kMaxCanvasPixels)
        return {};
    QImage canvas(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    // A failed allocation leaves the canvas null, and that null canvas is returned unfilled as the
    // failure value.
    if (!canvas.isNull()) canvas.fill(toQRgb(fill));
    return canvas;
}

VectorPainter::VectorPainter(QImage& canvas, QPoint origin) {
    // On a null canvas or a failed begin the painter stays inactive, and every drawing method
    // returns at its active() check.
    if (canvas.isNull() || !painter_.begin(&canvas)) return;
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter_.setPen(Qt::NoPen);
    // Shifting by -origin maps drawing coordinates onto the canvas: with origin (100, 50), a point
    // at (100, 50) lands on canvas pixel (0, 0), and anything left of x 100 falls off it.
    painter_.translate(-origin.x(), -origin.y());
}

void VectorPainter::fillRect(double x, double y, double width, double height, Rgba c) {
    if (!active()) return;
    QPainterPath path;
    path.addRect(x, y, width, height);
    painter_.fillPath(path, toQColor(c));
}

void VectorPainter::fillPolygon(std::span<const QPointF> points, Rgba c) {
    if (!active() || points.empty()) return;
    // The first point starts the path and closeSubpath joins the last point back to it, so callers
    // need not repeat the first point.
    QPainterPath path(points.front());
    for (const QPointF& p : points.subspan(1))
        path.lineTo(p);
    path.closeSubpath();
    painter_.fillPath(path, toQColor(c));
}

void VectorPainter::fillAll(Rgba c) {
    if (!active()) return;
    // save and restore bracket the transform and mode changes, so later fills keep the origin
    // shift and normal blending.
    painter_.save();
    // With the origin shift dropped, the rectangle covers the whole device, whatever window of the
    // drawing the canvas shows.
    painter_.resetTransform();
    // Source mode writes the colour, alpha included, in place of each pixel instead of blending it
    // over the pixel.
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.fillRect(QRect(0, 0, painter_.device()->width(), painter_.device()->height()), toQColor(c));
    painter_.restore();
}

double VectorPainter::textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void VectorPainter::drawText(double x, double y, const QString& text, const QFont& font, Rgba c) {
    if (!active() || text.isEmpty()) return;
    painter_.setFont(font);
    painter_.setPen(toQColor(c));
    // (x, y) names the top-left corner, while QPainter places text by its baseline, hence the
    // ascent added to y.
    painter_.drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
    painter_.setPen(Qt::NoPen);
}

RasterPainter::RasterPainter(QImage& canvas, const QFont& font) : canvas_(canvas), font_(font) {}

QSize RasterPainter::measure(const QString& text, const QFont& font) {
    if (text.isEmpty()) return {0, 0};
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void RasterPainter::fillFrom(QPoint seed, Rgba c) {
    // valid() is false for a seed outside the canvas and for any point of a null canvas, so
    // neither writes anything.
    if (!canvas_.valid(seed)) return;
    const QRgb area = canvas_.pixel(seed);
    const QRgb value = toQRgb(c);
    for (int y = 0; y < canvas_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
        // Every pixel anywhere on the canvas that equals the seed's exact value is replaced,
        // whether or not it touches the seed.
        std::replace(line, line + canvas_.width(), area, value);
    }
}

void RasterPainter::drawText(int x, int y, const QString& text, Rgba front, Rgba back) {
    if (canvas_.isNull() || text.isEmpty()) return;
    const QSize cell = measure(text, font_);
    // The cell is clipped to the canvas, so a text running past an edge gets its back only on the
    // visible part; an empty intersection runs the loop zero times.
    const QRect area = QRect(QPoint(x, y), cell).intersected(canvas_.rect());
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(row));
        // QRect::right() is inclusive and std::fill's end is exclusive, hence the + 1.
        std::fill(line + area.left(), line + area.right() + 1, toQRgb(back));
    }
    // The letters' pixels: drawn without antialiasing on a scratch canvas, then written.
    QImage ink = makeCanvas(canvas_.width(), canvas_.height());
    // When the scratch canvas cannot be made, the back is already painted but no letters are
    // drawn.
    if (ink.isNull()) return;
    {
        // The inner scope ends this QPainter before ink is read, so all of its drawing has reached
        // the image.
        QPainter painter(&ink);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font_);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QPoint(x, y + QFontMetrics(font_).ascent()), text);
    }
    const QRgb letter = toQRgb(front);
    // A pixel counts as ink where the unantialiased glyph left an alpha of at least 128 on the
    // transparent scratch canvas. Only those pixels take front, so the letters overwrite the back
    // without blending.
    for (int row = 0; row < canvas_.height(); ++row) {
        const auto* mark = reinterpret_cast<const QRgb*>(ink.constScanLine(row));
        auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(row));
        for (int col = 0; col < canvas_.width(); ++col)
            if (qAlpha(mark[col]) >= 128) line[col] = letter;
    }
}

namespace {

// Calls paint(from, to) for every pixel where the two images overlap from their top-left corners.
template <typename Paint> void forEachOverlap(QImage& dst, const QImage& src, Paint paint) {
    if (dst.isNull() || src.isNull()) return;
    // Only the overlap from both top-left corners is visited: a 100 by 50 source on a 60 by 80
    // destination touches 60 by 50 pixels.
    const int width = std::min(dst.width(), src.width());
    const int height = std::min(dst.height(), src.height());
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < width; ++x)
            paint(from[x], to[x]);
    }
}

} // namespace

void drawOver(QImage& dst, const QImage& src, std::int64_t alpha) {
    // The constant alpha is first held to a byte by clampByte, and then it scales each source
    // pixel's alpha.
    const int constant = clampByte(alpha);
    forEachOverlap(dst, src, [constant](QRgb from, QRgb& to) {
        // The source's own alpha, times constant / 255 through mul255, is the coverage with which
        // blendOver mixes the pixel into what dst holds.
        to = blendOver(from, mul255(qAlpha(from), constant), to);
    });
}

void drawCopy(QImage& dst, const QImage& src, std::int64_t alpha, PixelFilter filter) {
    const int constant = clampByte(alpha);
    forEachOverlap(dst, src, [constant, filter](QRgb from, QRgb& to) {
        Rgba p = fromQRgb(from);
        // The filter sees the unscaled pixel. The constant alpha is applied after it, and the
        // result replaces dst's pixel outright.
        if (filter != nullptr) p = filter(p);
        p.a = static_cast<std::uint8_t>(mul255(p.a, constant));
        to = toQRgb(p);
    });
}

Picture loadPicture(const std::string& path) {
    // Opened by its bytes, so that any file name works; only a regular file is read.
    const FileDescriptor fd = openRegularFile(path);
    // When openRegularFile yields no descriptor, the Picture comes back with a null canvas.
    if (!fd) return {};
    QFile file;
    // DontCloseHandle leaves closing to fd, which owns the descriptor; QFile only reads through
    // it.
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // hasAlpha is taken from the image as decoded. The ARGB32 conversion always has an alpha
    // channel and would report true.
    return {image.convertToFormat(QImage::Format_ARGB32), image.hasAlphaChannel()};
}

Bitmap toBitmap(const QImage& canvas) {
    // Only Format_ARGB32 is accepted, because its rows are copied byte for byte as FreeImage's
    // 32-bit B, G, R, A layout.
    if (canvas.isNull() || canvas.format() != QImage::Format_ARGB32) return {};
    const int width = canvas.width();
    const int height = canvas.height();
    Bitmap dib = adoptBitmap(
        FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    // A failed allocation returns the null bitmap.
    if (!dib) return dib;
    // FreeImage keeps its rows bottom-up.
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(dib.get(), height - 1 - y), canvas.constScanLine(y),
                    static_cast<std::size_t>(width) * 4);
    return dib;
}

DrawingPlatform::DrawingPlatform() {
    // When an application object already exists, app_ stays empty: neither the handler nor the
    // locale is touched, and the destructor does nothing.
    if (QCoreApplication::instance() != nullptr) return;
    // The handler is installed before the application starts, so messages from its start-up are
    // already filtered.
    previousHandler_ = qInstallMessageHandler(quietMessages);
    // Qt sets the C locale from the environment; the console's numbers stay as they were.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
    std::setlocale(LC_ALL, locale.c_str());
}

DrawingPlatform::~DrawingPlatform() {
    if (!app_) return;
    // The application ends while the quiet handler is still installed, so teardown messages stay
    // filtered; only after that is the previous handler put back.
    app_.reset();
    qInstallMessageHandler(previousHandler_);
}

bool DrawingPlatform::ready() {
    // qobject_cast fails for a plain QCoreApplication, so only a GUI application, which fonts
    // need, counts as ready.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace quorlin::draw
