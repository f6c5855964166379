#include "draw/text_watermark.h"

#include "draw/drawing.h"
#include "engine/colour.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace quorlin {
namespace {

constexpr std::string_view kLineBreak = "%eol%";
// The least width and line height of a text of several lines.
constexpr std::int64_t kMinimumBox = 10;

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Placeholders are ASCII, and no other character lower-cases into an ASCII letter that one of
// them holds, so folding ASCII finds exactly what a full lower-casing would.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), foldAscii);
    return out;
}

// A position on a canvas; anything far outside one draws nothing wherever it is.
int coordinate(std::int64_t v) {
    constexpr std::int64_t kFar = 4 * draw::kMaxCanvasSide;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::string expandWatermarkText(std::string_view stored, const NamingContext& ctx) {
    std::string text(stored);
    if (std::count(text.begin(), text.end(), '%') < 2) return text;
    const std::string probe = lowerAscii(text);
    for (std::string_view placeholder : placeholders())
        if (probe.find(placeholder) != std::string::npos) text = expandPlaceholder(text, placeholder, ctx);
    return text;
}

std::vector<std::string> watermarkLines(std::string_view text) {
    const std::string probe = lowerAscii(text);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = probe.find(kLineBreak); at != std::string::npos;
         at = probe.find(kLineBreak, from)) {
        lines.emplace_back(text.substr(from, at - from));
        from = at + kLineBreak.size();
    }
    lines.emplace_back(text.substr(from));
    return lines;
}

std::int64_t lineX(std::int64_t lineWidth, std::int64_t boxWidth, int alignment, std::int64_t padding) {
    switch (alignment) {
    case 0: return padding;
    case 1: {
        const std::int64_t room = boxWidth - lineWidth;
        return room >= 0 ? (room + 1) / 2 : -((-room + 1) / 2);
    }
    case 2: return boxWidth - lineWidth - padding;
    default: return 0;
    }
}

Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text) {
    if (font == nullptr) return {};
    const std::vector<std::string> pieces = watermarkLines(text);
    std::vector<QString> lines;
    for (const std::string& piece : pieces)
        lines.push_back(toQString(piece));
    const bool multiLine = lines.size() > 1;

    // Measured in the 2-D font; the lines of a text of several lines count as at least 10 by 10.
    const QFont rasterFont = font->raster();
    auto measure = [&](const QString& line) { return draw::RasterPainter::measure(line, rasterFont); };
    std::vector<std::int64_t> widths;
    std::int64_t boxWidth = 0, boxHeight = 0, step = 0;
    if (multiLine) {
        std::int64_t lineHeight = kMinimumBox;
        boxWidth = kMinimumBox;
        for (const QString& line : lines) {
            const QSize size = measure(line);
            widths.push_back(size.width());
            boxWidth = std::max<std::int64_t>(boxWidth, size.width());
            lineHeight = std::max<std::int64_t>(lineHeight, size.height());
        }
        step = lineHeight + s.wmFontLeading;
        boxHeight = lineHeight + static_cast<std::int64_t>(lines.size() - 1) * step;
    } else {
        const QSize size = measure(lines.front());
        widths.push_back(size.width());
        boxWidth = size.width();
        boxHeight = size.height();
    }
    const std::int64_t pad = s.wmTextPadding;
    boxWidth += 2 * pad;
    boxHeight += 2 * pad;
    QImage letters = draw::makeCanvas(boxWidth, boxHeight);
    if (letters.isNull()) return {};

    // Line i (from 0) sits at pad + i * step; a text of one line at (pad, pad).
    auto top = [&](std::size_t i) { return coordinate(pad + static_cast<std::int64_t>(i) * step); };
    const int alignment = s.wmTextAlignment;
    if (s.wmTextAntialiasing == 0) {
        const draw::Rgba front = draw::withAlpha(parseColour(s.wmFontColor), s.wmTextOpacity);
        const draw::Rgba back = draw::withAlpha(parseColour(s.wmBackColor), s.wmBackOpacity);
        draw::RasterPainter painter(letters, rasterFont);
        painter.fillFrom({1, 1}, back);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::int64_t x = multiLine ? lineX(widths[i], boxWidth, alignment, pad) : pad;
            painter.drawText(coordinate(x), top(i), lines[i], front, back);
        }
        // Drawn over a transparent canvas, this canvas would come out as it is.
        return draw::toBitmap(letters);
    }

    const draw::Rgba front = draw::withAlpha(parseColour(s.wmFontColor), 255);
    const draw::Rgba back = draw::withAlpha(parseColour(s.wmBackColor), 255);
    QImage box = draw::makeCanvas(boxWidth, boxHeight);
    if (box.isNull()) return {};
    draw::VectorPainter(box).fillAll(back);
    {
        const QFont vectorFont = font->vector();
        draw::VectorPainter painter(letters);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The vector width rounded to the nearest integer, a half to the even one.
            const auto width = static_cast<std::int64_t>(
                std::nearbyint(draw::VectorPainter::textWidth(lines[i], vectorFont)));
            const std::int64_t x = multiLine ? lineX(width, boxWidth, alignment, pad) : pad;
            painter.drawText(coordinate(x), top(i), lines[i], vectorFont, front);
        }
    }
    QImage layer = draw::makeCanvas(boxWidth, boxHeight);
    if (layer.isNull()) return {};
    draw::drawOver(layer, box, s.wmBackOpacity);
    draw::drawOver(layer, letters, s.wmTextOpacity);
    return draw::toBitmap(layer);
}

} // namespace quorlin
