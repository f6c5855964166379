/*
 * Draws every built-in picture as vector paths on a 24-unit grid, using a style's colours, outline
 * width and optional wobble. Each drawing function paints through a Pen, which holds the painter,
 * the style and a seed for the wobble. The name table kPictures maps image names to those
 * functions. builtinPicture wraps a found picture in an icon engine that renders at whatever pixel
 * size Qt asks for, adding a halo on dark palettes and greying disabled icons. paintPicture,
 * paintAppIcon and paintBanner draw straight into a caller's painter, and builtinBanner renders
 * the banner into a pixmap sized for the screen's pixel ratio.
 */
#include "theme/theme_pictures.h"

#include "settings/product.h"

#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace quorlin::gui {

namespace {

// onGrid divides the box size by this, so in a 48-pixel box one grid unit is two pixels.
constexpr double kGrid = 24.0; // every picture is drawn on a 24 by 24 grid

// Draws paths with the style's outline, applying the hand-drawn wobble when the style has one.
class Pen {
public:
    // Keeps references to the painter and the style, so both must outlive the Pen. The seed fixes
    // the wobble's phase, so a picture wobbles the same way every time it is drawn.
    Pen(QPainter& painter, const PictureStyle& style, double seed) : p_(painter), s_(style), seed_(seed) {}

    const PictureStyle& style() const { return s_; }

    // A closed shape: filled, then outlined in ink.
    void shape(const QPainterPath& path, const QColor& fill) { shape(path, fill, s_.ink, s_.stroke); }
    // The path is wobbled once and that same path is used for both the fill and the outline. A
    // width of zero skips the outline; dot and the fill-only arrows rely on this.
    void shape(const QPainterPath& path, const QColor& fill, const QColor& outline, double width) {
        const QPainterPath drawn = wobbled(path);
        p_.setPen(Qt::NoPen);
        p_.setBrush(fill);
        // A sketch's colour does not quite meet its lines.
        p_.drawPath(s_.wobble > 0 ? drawn.translated(0.35, 0.3) : drawn);
        if (width > 0) {
            p_.setBrush(Qt::NoBrush);
            p_.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p_.drawPath(drawn);
        }
    }
    // An open line.
    void line(const QPainterPath& path, const QColor& colour, double width,
              Qt::PenStyle penStyle = Qt::SolidLine) {
        // Clearing the brush keeps closed paths drawn as lines hollow, such as the dashed frame in
        // drawSelectAll and the meridian ellipse in drawWeb.
        p_.setBrush(Qt::NoBrush);
        QPen pen(colour, width, penStyle, Qt::RoundCap, Qt::RoundJoin);
        // Qt measures dash patterns in pen widths, so this gives dashes 1.2 widths long with gaps
        // of 1.6 widths.
        if (penStyle == Qt::DashLine) pen.setDashPattern({1.2, 1.6});
        p_.setPen(pen);
        p_.drawPath(wobbled(path));
    }
    void line(QPointF a, QPointF b, const QColor& colour, double width) {
        QPainterPath path(a);
        path.lineTo(b);
        line(path, colour, width);
    }
    // Fill and outline get the same colour with width zero, so a dot has no separate rim.
    void dot(QPointF centre, double radius, const QColor& colour) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        shape(path, colour, colour, 0);
    }

private:
    // The path resampled about every unit and pushed sideways by a smooth, repeatable wave.
    QPainterPath wobbled(const QPainterPath& path) const {
        // Styles without wobble skip the resampling entirely and draw the exact path.
        if (s_.wobble <= 0) return path;
        QPainterPath out;
        out.setFillRule(path.fillRule());
        int index = 0;
        // toSubpathPolygons flattens curves into polygons. Each subpath gets its own index, and
        // therefore its own phase, so neighbouring parts do not wobble in step.
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            if (poly.size() < 2) continue;
            const bool closed = poly.isClosed();
            QPolygonF dense;
            double along = 0;
            for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
                const QPointF a = poly[i], b = poly[i + 1];
                const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
                // Each segment is cut into pieces of about 0.9 units, with at least one piece. A
                // segment 9 units long gives 10 pieces, and one 0.5 units long gives 1.
                const int steps = std::max(1, int(length / 0.9));
                for (int k = 0; k < steps; ++k) {
                    const double t = double(k) / steps;
                    const QPointF q = a + (b - a) * t;
                    // u is the distance along the whole subpath, so the wave runs on smoothly
                    // across corners instead of restarting at each segment.
                    const double u = along + length * t;
                    const double phase = seed_ + index * 1.7;
                    // Each sum of a sine and half a sine stays within plus or minus 1.5. Dividing
                    // by 1.5 therefore caps the shift on each axis at wobble: with 0.4, no point
                    // moves more than 0.4 units in x or in y.
                    const double dx = std::sin(u * 0.55 + phase) + 0.5 * std::sin(u * 1.3 + phase * 2.1);
                    const double dy = std::cos(u * 0.47 + phase * 1.3) + 0.5 * std::sin(u * 1.1 + phase);
                    dense << q + QPointF(dx, dy) * (s_.wobble / 1.5);
                }
                along += length;
            }
            // The loop emits only the start points of segments. An open line gets its true end
            // point back here. A closed one instead joins its last wobbled point to its first
            // through closeSubpath.
            if (!closed) dense << poly.last();
            out.addPolygon(dense);
            if (closed) out.closeSubpath();
            // Subpaths skipped for having fewer than two points do not use up an index.
            ++index;
        }
        return out;
    }

    QPainter& p_;
    const PictureStyle& s_;
    double seed_;
};

// Small shapes the pictures are made of.

QPainterPath rect(double x, double y, double w, double h) {
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A rectangle whose top-right corner is cut off fold units each way. page(5, 3, 14, 18) runs its
// top edge to x 14.5, then slopes down to (19, 7.5).
QPainterPath page(double x, double y, double w, double h, double fold = 4.5) {
    QPainterPath path(QPointF(x, y));
    path.lineTo(x + w - fold, y);
    path.lineTo(x + w, y + fold);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    return path;
}

// The tab spans the left 35% of the width at y + 1.5 and slopes down to the body's top edge at y +
// 3.5, at 45% of the width.
QPainterPath folder(double x, double y, double w, double h) {
    QPainterPath path(QPointF(x, y + 1.5));
    path.lineTo(x + w * 0.35, y + 1.5);
    path.lineTo(x + w * 0.45, y + 3.5);
    path.lineTo(x + w, y + 3.5);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    return path;
}

// Ten points alternate between radius r and 0.45 r, 36 degrees apart, starting straight up at
// -pi/2.
QPainterPath star(double cx, double cy, double r) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? r * 0.45 : r;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF q(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

// A thick arrow from a to b as a closed outline.
QPainterPath arrow(QPointF a, QPointF b, double width, double head) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    const QPointF u = d / length, n(-u.y(), u.x());
    const QPointF neck = b - u * head;
    QPainterPath path(a + n * width / 2);
    path.lineTo(neck + n * width / 2);
    path.lineTo(neck + n * head * 0.8);
    path.lineTo(b);
    path.lineTo(neck - n * head * 0.8);
    path.lineTo(neck - n * width / 2);
    path.lineTo(a - n * width / 2);
    path.closeSubpath();
    return path;
}

// A landscape (sun and two hills) inside a frame, the mark of a picture file.
void landscape(Pen& pen, double x, double y, double w, double h) {
    const auto& s = pen.style();
    pen.shape(rect(x, y, w, h), s.paper);
    // The sun sits at 70% across and 30% down, with a radius of 13% of the frame's smaller side.
    pen.dot(QPointF(x + w * 0.7, y + h * 0.3), std::min(w, h) * 0.13, s.yellow);
    // The hills are inset 0.6 from the frame's bottom corners, so their fill stays inside the
    // frame's outline.
    QPainterPath hills(QPointF(x + 0.6, y + h - 0.6));
    hills.lineTo(x + w * 0.35, y + h * 0.45);
    hills.lineTo(x + w * 0.6, y + h * 0.75);
    hills.lineTo(x + w * 0.75, y + h * 0.6);
    hills.lineTo(x + w - 0.6, y + h - 0.6);
    hills.closeSubpath();
    pen.shape(hills, s.green, s.green, 0);
}

// The lines are 2.6 units apart. Every second line is 70% of the width, like ragged text, drawn at
// 0.7 of the style's stroke.
void textLines(Pen& pen, double x, double y, double w, int count) {
    for (int i = 0; i < count; ++i)
        pen.line(QPointF(x, y + i * 2.6), QPointF(x + (i % 2 ? w * 0.7 : w), y + i * 2.6), pen.style().ink,
                 pen.style().stroke * 0.7);
}

// The pictures, one per image name.

void drawNew(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(5, 3, 14, 18), s.paper);
    pen.shape(star(7, 6, 4.5), s.yellow);
}

void drawAdd(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(circle(12, 12, 9.5), s.green);
    pen.line(QPointF(12, 6.5), QPointF(12, 17.5), s.paper, 3);
    pen.line(QPointF(6.5, 12), QPointF(17.5, 12), s.paper, 3);
}

void drawInFiles(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(8, 2, 13, 16), s.paper);
    pen.shape(page(3, 6, 13, 16), s.paper);
    landscape(pen, 5, 12, 9, 7);
}

void drawInFolder(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(folder(2, 4, 20, 17), s.folder);
    landscape(pen, 7, 10, 12, 8);
}

void drawOutFolder(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(folder(1, 6, 17, 15), s.folder);
    pen.shape(arrow(QPointF(8, 16), QPointF(22, 4), 3, 4.5), s.blue);
}

void drawOutFormat(Pen& pen) {
    const auto& s = pen.style();
    // Three slider rails at y 5, 12 and 19, each with a knob centred at the matching x.
    const double knobs[] = {15, 7, 12};
    for (int i = 0; i < 3; ++i) {
        const double y = 5 + i * 7;
        pen.line(QPointF(3, y), QPointF(21, y), s.ink, s.stroke * 1.2);
        pen.shape(rect(knobs[i] - 2, y - 2.5, 4, 5), s.blue);
    }
}

void drawFavFolder(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(folder(1, 4, 18, 16), s.folder);
    pen.shape(star(16.5, 15.5, 6.5), s.yellow);
}

void drawImportFiles(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(9, 2, 13, 20), s.paper);
    textLines(pen, 11.5, 9, 8, 5);
    pen.shape(arrow(QPointF(1, 12), QPointF(14, 12), 3.5, 5), s.green);
}

void drawExportFiles(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(2, 2, 13, 20), s.paper);
    textLines(pen, 4.5, 9, 8, 5);
    pen.shape(arrow(QPointF(10, 14), QPointF(23, 14), 3.5, 5), s.blue);
}

void drawExit(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(circle(12, 12, 10), s.red);
    QPainterPath arc;
    arc.arcMoveTo(6, 6, 12, 12, 60);
    arc.arcTo(6, 6, 12, 12, 60, 300 - 60);
    pen.line(arc, s.paper, 2.2);
    pen.line(QPointF(12, 4.5), QPointF(12, 11.5), s.paper, 2.2);
}

void drawCopy(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(2, 2, 12, 15, 3.5), s.paper);
    textLines(pen, 4, 7, 7, 3);
    pen.shape(page(10, 8, 12, 15, 3.5), s.paper);
    textLines(pen, 12, 13, 7, 3);
}

void drawDelete(Pen& pen) {
    const auto& s = pen.style();
    QPainterPath body(QPointF(5, 7));
    body.lineTo(19, 7);
    body.lineTo(17.5, 22);
    body.lineTo(6.5, 22);
    body.closeSubpath();
    pen.shape(body, s.paper);
    for (double x : {9.0, 12.0, 15.0})
        pen.line(QPointF(x, 10), QPointF(x, 19.5), s.ink, s.stroke * 0.8);
    // The lid is drawn after the body, so it covers the body's top edge.
    pen.shape(rect(3, 4, 18, 3), s.red);
    pen.shape(rect(9.5, 1.5, 5, 2.5), s.red);
}

void drawSelectAll(Pen& pen) {
    const auto& s = pen.style();
    pen.line(rect(2, 2, 20, 20), s.blue, s.stroke, Qt::DashLine);
    for (int i = 0; i < 3; ++i) {
        pen.shape(rect(5.5, 5.5 + i * 4.6, 3.2, 3.2), s.blue);
        pen.line(QPointF(10.5, 7.1 + i * 4.6), QPointF(18.5, 7.1 + i * 4.6), s.ink, s.stroke);
    }
}

void drawConvert(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(page(2, 2, 10, 12, 3), s.paper);
    landscape(pen, 10, 10, 12, 11);
    QPainterPath bend(QPointF(6, 15.5));
    bend.lineTo(6, 18.5);
    bend.lineTo(8.5, 18.5);
    pen.line(bend, s.red, 2.4);
    // The arrow starts at 7.5, inside the bent line that ends at 8.5, so the two red parts join
    // without a gap.
    pen.shape(arrow(QPointF(7.5, 18.5), QPointF(11.5, 18.5), 2.4, 3.5), s.red, s.red, 0);
}

void drawError(Pen& pen) {
    const auto& s = pen.style();
    QPainterPath triangle(QPointF(12, 2));
    triangle.lineTo(22.5, 21);
    triangle.lineTo(1.5, 21);
    triangle.closeSubpath();
    pen.shape(triangle, s.yellow);
    pen.line(QPointF(12, 8.5), QPointF(12, 14.5), s.ink, 2.4);
    pen.dot(QPointF(12, 17.8), 1.3, s.ink);
}

void drawPreferences(Pen& pen) {
    const auto& s = pen.style();
    QPainterPath gear;
    gear.setFillRule(Qt::OddEvenFill);
    // There are 32 vertices, and the radius changes every two of them: i 0 and 1 are at 10, i 2
    // and 3 at 7.2, and so on. Each tooth therefore has a flat top and a flat root.
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const double angle = i * 2 * M_PI / (teeth * 4);
        const double r = (i / 2) % 2 ? 7.2 : 10;
        const QPointF q(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(q);
        else
            gear.lineTo(q);
    }
    gear.closeSubpath();
    // With OddEvenFill, this inner circle cuts a hole through the gear's fill.
    gear.addEllipse(QPointF(12, 12), 3.2, 3.2);
    pen.shape(gear, s.blue);
}

void drawCustomConverter(Pen& pen) {
    const auto& s = pen.style();
    // The handle is drawn before the lens, so the lens covers its inner end.
    pen.line(QPointF(14.5, 14.5), QPointF(21.5, 21.5), s.ink, 3.5);
    pen.shape(circle(9.5, 9.5, 7), QColor(s.blue.lighter(170)));
    pen.line(QPointF(6, 8.5), QPointF(8.5, 6), s.paper, 1.6);
}

void questionMark(Pen& pen, const QColor& colour) {
    QPainterPath mark(QPointF(8.8, 9.2));
    mark.cubicTo(8.8, 5.2, 15.2, 5.2, 15.2, 9.2);
    mark.cubicTo(15.2, 12.2, 12, 11.8, 12, 14.8);
    pen.line(mark, colour, 2.4);
    pen.dot(QPointF(12, 18.2), 1.4, colour);
}

void drawHelp(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(circle(12, 12, 10), s.blue);
    questionMark(pen, s.paper);
}

void drawEmail(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(rect(2, 5, 20, 14), s.paper);
    QPainterPath flap(QPointF(2.5, 5.5));
    flap.lineTo(12, 13);
    flap.lineTo(21.5, 5.5);
    pen.line(flap, s.ink, s.stroke);
}

void drawWeb(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(circle(12, 12, 10), s.blue);
    QPainterPath meridian;
    meridian.addEllipse(QPointF(12, 12), 4.2, 10);
    pen.line(meridian, s.paper, s.stroke * 0.8);
    pen.line(QPointF(2, 12), QPointF(22, 12), s.paper, s.stroke * 0.8);
    pen.line(QPointF(4, 7), QPointF(20, 7), s.paper, s.stroke * 0.8);
    pen.line(QPointF(4, 17), QPointF(20, 17), s.paper, s.stroke * 0.8);
}

void drawUpdates(Pen& pen) {
    const auto& s = pen.style();
    for (int half = 0; half < 2; ++half) {
        const double start = half ? 200 : 20;
        QPainterPath arc;
        arc.arcMoveTo(4, 4, 16, 16, start);
        arc.arcTo(4, 4, 16, 16, start, 140);
        pen.line(arc, s.green, 2.6);
        // Qt arc angles turn counterclockwise with y growing downward, so the end point negates
        // the sine. (-sin, -cos) is the direction of travel there. For half 0, end is 160 degrees
        // and the tip lands near (4.48, 9.26).
        const double end = (start + 140) * M_PI / 180;
        const QPointF tip(12 + 8 * std::cos(end), 12 - 8 * std::sin(end));
        const QPointF along(-std::sin(end), -std::cos(end)); // direction of travel at the end
        // A shaft width of 0.1 leaves only the arrowhead visible.
        pen.shape(arrow(tip - along * 3, tip + along * 2.5, 0.1, 4), s.green, s.green, 0);
    }
}

void drawAbout(Pen& pen) {
    const auto& s = pen.style();
    pen.shape(circle(12, 12, 10), s.green);
    pen.dot(QPointF(12, 7), 1.6, s.paper);
    pen.line(QPointF(12, 11), QPointF(12, 18), s.paper, 2.8);
}

struct Picture {
    std::string_view name;
    void (*draw)(Pen&);
};

// Names are matched exactly and case-sensitively by findPicture, which returns the first entry
// that matches. A name not listed here gets no picture.
constexpr Picture kPictures[] = {
    {"New", drawNew},
    {"Add", drawAdd},
    {"InFiles", drawInFiles},
    {"InFolder", drawInFolder},
    {"OutFolder", drawOutFolder},
    {"OutFormat", drawOutFormat},
    {"FavFolder", drawFavFolder},
    {"ImportFiles", drawImportFiles},
    {"ExportFiles", drawExportFiles},
    {"Exit", drawExit},
    {"Copy", drawCopy},
    {"Delete", drawDelete},
    {"SelectAll", drawSelectAll},
    {"Convert", drawConvert},
    {"Error", drawError},
    {"Preferences", drawPreferences},
    {"CustomConverter", drawCustomConverter},
    {"Help", drawHelp},
    {"Email", drawEmail},
    {"Web", drawWeb},
    {"Updates", drawUpdates},
    {"About", drawAbout},
};

const Picture* findPicture(std::string_view name) {
    for (const auto& picture : kPictures)
        if (picture.name == name) return &picture;
    return nullptr;
}

// Runs a drawing on the 24-unit grid mapped onto box.
template <typename Draw> void onGrid(QPainter& painter, const QRectF& box, Draw draw) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / kGrid, box.height() / kGrid);
    draw();
    painter.restore();
}

// On a dark window colour the pictures' dark outlines would vanish into the background: they
// get a thin halo in the palette's text colour. Nothing on a light palette.
std::optional<QColor> haloColour() {
    if (qGuiApp == nullptr) return std::nullopt;
    const QPalette palette = QGuiApplication::palette();
    if (palette.color(QPalette::Window).lightness() >= 128) return std::nullopt;
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlpha(210);
    return colour;
}

// Puts the halo colour under every transparent pixel within radius of a solid one; the
// picture's own pixels stay on top. image is premultiplied ARGB32.
void addHalo(QImage& image, const QColor& colour, int radius) {
    // Solidity is read from this copy, so halo pixels written during the pass do not count as
    // solid and spread the halo further.
    const QImage source = image.copy();
    const QRgb halo = qPremultiply(colour.rgba());
    const int w = image.width(), h = image.height();
    auto solid = [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(source.constScanLine(y))[x]) >= 128;
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb own = line[x];
            // Fully opaque pixels already hide anything beneath them.
            if (qAlpha(own) == 255) continue;
            bool near = false;
            // The search covers a square of side 2 * radius + 1, clipped at the image edges, and
            // stops at the first solid pixel.
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx)
                    near = x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h && solid(x + dx, y + dy);
            if (!near) continue;
            // This is premultiplied "own over halo": the halo shows through in proportion to the
            // pixel's missing alpha. A fully transparent pixel becomes exactly the halo colour.
            const int rest = 255 - qAlpha(own);
            auto over = [&](int a, int b) { return a + b * rest / 255; };
            line[x] = qRgba(over(qRed(own), qRed(halo)), over(qGreen(own), qGreen(halo)),
                            over(qBlue(own), qBlue(halo)), over(qAlpha(own), qAlpha(halo)));
        }
    }
}

// An icon that paints its picture at exactly the pixel size asked for.
class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(const Picture* picture) : picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Greying and the halo need pixel access, so those cases render to an image at device
        // pixels (rect size times the ratio) and draw it back into rect. Every other case paints
        // vectors straight onto the painter.
        if (mode == QIcon::Disabled || haloColour()) {
            // Grey, faded pixels in place of the coloured drawing, or the drawing with its halo.
            const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            QImage image = render(rect.size() * dpr, mode);
            image.setDevicePixelRatio(dpr);
            painter->drawImage(rect, image);
            return;
        }
        // The picture is centred in a square of the smaller side: a 40 by 24 rect gives a 24-pixel
        // box offset 8 to the right.
        const int side = std::min(rect.width(), rect.height());
        const QRectF box(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0,
                         side, side);
        Pen pen(*painter, style_, seed());
        onGrid(*painter, box, [&] { picture_->draw(pen); });
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return QPixmap::fromImage(render(size, mode));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // Renders exactly size pixels and only labels the result with scale.
        QPixmap result = QPixmap::fromImage(render(size, mode));
        result.setDevicePixelRatio(scale);
        return result;
    }

    // Reporting the requested size means Qt never falls back to a smaller pixmap, because every
    // size is drawn on demand.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // kPictures is a static table, so the shared Picture pointer stays valid in every clone.
    QIconEngine* clone() const override { return new PictureEngine(picture_); }
    QString key() const override { return QStringLiteral("quorlin-picture"); }
    QString iconName() override {
        return QString::fromUtf8(picture_->name.data(), qsizetype(picture_->name.size()));
    }
    // builtinPicture creates engines only for names it found, so every engine has a picture.
    bool isNull() override { return false; }

private:
    // The seed is the name's length, the same seed paintPicture uses, so a picture wobbles
    // identically on either path. For example, "Exit" gives 4.
    double seed() const { return double(picture_->name.size()); }

    QImage render(const QSize& size, QIcon::Mode mode) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // An empty size yields a null image, which is returned without drawing.
        if (image.isNull()) return image;
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            const int side = std::min(size.width(), size.height());
            const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
            Pen pen(painter, style_, seed());
            onGrid(painter, box, [&] { picture_->draw(pen); });
        }
        if (const auto halo = haloColour())
            addHalo(image, *halo, std::max(1, std::min(size.width(), size.height()) / 24));
        // Runs after the halo, so a disabled icon on a dark palette has its halo greyed too.
        if (mode == QIcon::Disabled) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = line[x];
                    // Grey and alpha are scaled by the same 2/5, which keeps the pixel
                    // premultiplied. Opaque white becomes grey 102 at alpha 102.
                    const int a = qAlpha(c) * 2 / 5;
                    const int grey = qGray(c) * 2 / 5;
                    line[x] = qRgba(grey, grey, grey, a);
                }
            }
        }
        return image;
    }

    const Picture* picture_;
    // Engines always use the built-in style. The other styles reach only paintPicture,
    // paintAppIcon and paintBanner.
    PictureStyle style_ = builtinStyle();
};

} // namespace

// Leaves wobble at the struct's default.
PictureStyle builtinStyle() {
    PictureStyle s;
    s.ink = QColor(0x2e, 0x34, 0x40);
    s.paper = QColor(0xfa, 0xfa, 0xf7);
    s.folder = QColor(0xf2, 0xc0, 0x4a);
    s.blue = QColor(0x2f, 0x6f, 0xc4);
    s.green = QColor(0x3a, 0x9a, 0x4a);
    s.red = QColor(0xd2, 0x46, 0x3c);
    s.yellow = QColor(0xf5, 0xb8, 0x1c);
    s.stroke = 1.4;
    return s;
}

// The only preset here that sets wobble, giving shifts of up to 0.4 units.
PictureStyle handDrawnStyle() {
    PictureStyle s;
    s.ink = QColor(0x3b, 0x2a, 0x1f);
    s.paper = QColor(0xfb, 0xf3, 0xe0);
    s.folder = QColor(0xe8, 0xa8, 0x5a);
    s.blue = QColor(0x5b, 0x8d, 0xb8);
    s.green = QColor(0x7a, 0xa6, 0x5a);
    s.red = QColor(0xc8, 0x5a, 0x4a);
    s.yellow = QColor(0xf0, 0xc8, 0x5a);
    s.stroke = 1.6;
    s.wobble = 0.4;
    return s;
}

PictureStyle contrastStyle() {
    PictureStyle s;
    s.ink = QColor(0, 0, 0);
    s.paper = QColor(255, 255, 255);
    s.folder = QColor(255, 214, 0);
    s.blue = QColor(0, 70, 255);
    s.green = QColor(0, 150, 0);
    s.red = QColor(230, 0, 0);
    s.yellow = QColor(255, 230, 0);
    s.stroke = 2.0;
    return s;
}

// Returns false and draws nothing for a name that is not in the table.
bool paintPicture(QPainter& painter, std::string_view name, const QRectF& box, const PictureStyle& style) {
    const Picture* picture = findPicture(name);
    if (!picture) return false;
    Pen pen(painter, style, double(name.size()));
    onGrid(painter, box, [&] { picture->draw(pen); });
    return true;
}

void paintAppIcon(QPainter& painter, const QRectF& box, const PictureStyle& style) {
    // The fixed seed 3 gives the app icon the same wobble every time it is drawn.
    Pen pen(painter, style, 3);
    onGrid(painter, box, [&] {
        QPainterPath card;
        card.addRoundedRect(QRectF(1.5, 3, 21, 17), 2.5, 2.5);
        pen.shape(card, style.paper);
        landscape(pen, 3.5, 5, 17, 13);
        pen.shape(circle(18, 18, 5.2), style.blue);
        QPainterPath arc;
        // A 250-degree arc inside the blue badge, topped by a head-only arrow (shaft width 0.1),
        // forms a circular arrow.
        arc.arcMoveTo(15, 15, 6, 6, 110);
        arc.arcTo(15, 15, 6, 6, 110, 250);
        pen.line(arc, style.paper, 1.3);
        pen.shape(arrow(QPointF(17.3, 15.2), QPointF(19.6, 15.2), 0.1, 1.6), style.paper, style.paper, 0);
    });
}

// For a 40-pixel-high box, the icon is 32 pixels square at (6, 4), the text starts at x 48, and
// the font is 18 pixels. The text area ends 0.1 h short of the right edge.
void paintBanner(QPainter& painter, const QRectF& box, const PictureStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(box.topLeft(), box.topRight());
    // The gradient runs from a darker blue on the left to the style's blue on the right.
    gradient.setColorAt(0, style.blue.darker(160));
    gradient.setColorAt(1, style.blue);
    painter.fillRect(box, gradient);
    const double h = box.height();
    paintAppIcon(painter, QRectF(box.left() + h * 0.15, box.top() + h * 0.1, h * 0.8, h * 0.8), style);
    QFont font;
    font.setPixelSize(int(h * 0.45));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(style.paper);
    const std::string_view title = product::kTitle;
    painter.drawText(QRectF(box.left() + h * 1.2, box.top(), box.width() - h * 1.3, h),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromUtf8(title.data(), qsizetype(title.size())));
    painter.restore();
}

QIcon builtinPicture(std::string_view name) {
    const Picture* picture = findPicture(name);
    // QIcon takes ownership of the engine. An unknown name gives an empty icon.
    return picture ? QIcon(new PictureEngine(picture)) : QIcon();
}

QPixmap builtinBanner() {
    // Without an application object, the ratio is 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // A ratio of 2 gives a 720 by 80 image. It is painted in those pixel coordinates and then
    // labelled with the ratio, so it shows at 360 by 40.
    QImage image(QSize(360, 40) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it finishes with the image before fromImage
        // reads it.
        QPainter painter(&image);
        paintBanner(painter, QRectF(0, 0, image.width(), image.height()), builtinStyle());
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace quorlin::gui
