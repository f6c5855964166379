// The program's own pictures, drawn as vectors at whatever size and device pixel ratio they are
// asked for, so nothing is ever scaled from a bitmap. One table holds a small drawing function
// per image name; a style (palette, stroke, hand-drawn wobble) changes how all of them look, so
// the same drawings also make the theme packs we ship and the application icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

class QPainter;
class QRectF;

namespace quorlin::gui {

struct PictureStyle {
    QColor ink;    // outlines and marks
    QColor paper;  // pages and light faces
    QColor folder; // folders
    QColor blue, green, red, yellow;
    double stroke = 1.0; // outline width on the 24-unit grid
    double wobble = 0.0; // hand-drawn jitter on the 24-unit grid; 0 draws clean lines
};

PictureStyle builtinStyle();
PictureStyle handDrawnStyle();
PictureStyle contrastStyle();

// Paints the picture of an image name into box (square) with the painter's current state;
// false for an unknown name.
bool paintPicture(QPainter& painter, std::string_view name, const QRectF& box, const PictureStyle& style);

// The application icon (a framed picture with a turning arrow), into a square box.
void paintAppIcon(QPainter& painter, const QRectF& box, const PictureStyle& style);

// The 360 x 40 About banner, painted into box.
void paintBanner(QPainter& painter, const QRectF& box, const PictureStyle& style);

// A built-in picture as an icon that paints itself at any size and device pixel ratio; a null
// icon for an unknown name.
QIcon builtinPicture(std::string_view name);

// The banner as a pixmap of 360 x 40 device-independent pixels at the application's device
// pixel ratio.
QPixmap builtinBanner();

} // namespace quorlin::gui
