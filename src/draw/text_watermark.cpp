#include "draw/text_watermark.h"

#include "draw/drawing.h"
#include "draw/watermark.h"
#include "engine/colour.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

bool isSameForEveryFile(std::string_view stored) {
    if (std::count(stored.begin(), stored.end(), '%') < 2) return true;
    const std::string probe = lowerAscii(stored);
    return std::none_of(placeholders().begin(), placeholders().end(), [&](std::string_view placeholder) {
        return probe.find(placeholder) != std::string::npos;
    });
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

namespace {

// The box the lines are written in, padding included, and where each line goes in it.
struct TextBox {
    std::vector<QString> lines;
    std::vector<std::int64_t> widths; // of each line in the 2-D font
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t step = 0; // from one line's top to the next one's
    std::int64_t pad = 0;
    bool multiLine() const { return lines.size() > 1; }
    // Line i (from 0) sits at pad + i * step; a text of one line at (pad, pad).
    int top(std::size_t i) const { return coordinate(pad + static_cast<std::int64_t>(i) * step); }
    std::int64_t left(std::int64_t lineWidth, int alignment) const {
        return multiLine() ? lineX(lineWidth, width, alignment, pad) : pad;
    }
};

// Measured in the 2-D font; the lines of a text of several lines count as at least 10 by 10.
TextBox measureText(const Settings& s, const QFont& rasterFont, std::string_view text) {
    TextBox box;
    for (const std::string& piece : watermarkLines(text))
        box.lines.push_back(toQString(piece));
    auto measure = [&](const QString& line) { return draw::RasterPainter::measure(line, rasterFont); };
    if (box.multiLine()) {
        std::int64_t lineHeight = kMinimumBox;
        box.width = kMinimumBox;
        for (const QString& line : box.lines) {
            const QSize size = measure(line);
            box.widths.push_back(size.width());
            box.width = std::max<std::int64_t>(box.width, size.width());
            lineHeight = std::max<std::int64_t>(lineHeight, size.height());
        }
        box.step = lineHeight + s.wmFontLeading;
        box.height = lineHeight + static_cast<std::int64_t>(box.lines.size() - 1) * box.step;
    } else {
        const QSize size = measure(box.lines.front());
        box.widths.push_back(size.width());
        box.width = size.width();
        box.height = size.height();
    }
    box.pad = s.wmTextPadding;
    box.width += 2 * box.pad;
    box.height += 2 * box.pad;
    return box;
}

// Without antialiasing: the 2-D font's letters over a flood-filled background, both with their
// opacity; drawn over a transparent canvas, this canvas would come out as it is.
Bitmap rasterLayer(const Settings& s, const TextBox& box, const QFont& rasterFont, QImage& letters) {
    const draw::Rgba front = draw::withAlpha(parseColour(s.wmFontColor), s.wmTextOpacity);
    const draw::Rgba back = draw::withAlpha(parseColour(s.wmBackColor), s.wmBackOpacity);
    draw::RasterPainter painter(letters, rasterFont);
    painter.fillFrom({1, 1}, back);
    for (std::size_t i = 0; i < box.lines.size(); ++i)
        painter.drawText(coordinate(box.left(box.widths[i], s.wmTextAlignment)), box.top(i), box.lines[i],
                         front, back);
    return draw::toBitmap(letters);
}

// With antialiasing: an opaque background box and the vector letters, each laid over a
// transparent canvas with its own opacity.
Bitmap antialiasedLayer(const Settings& s, const TextBox& box, const WatermarkFont& font, QImage& letters) {
    const draw::Rgba front = draw::withAlpha(parseColour(s.wmFontColor), 255);
    const draw::Rgba back = draw::withAlpha(parseColour(s.wmBackColor), 255);
    QImage background = draw::makeCanvas(box.width, box.height);
    if (background.isNull()) return {};
    draw::VectorPainter(background).fillAll(back);
    {
        const QFont vectorFont = font.vector();
        draw::VectorPainter painter(letters);
        for (std::size_t i = 0; i < box.lines.size(); ++i) {
            // The vector width rounded to the nearest integer, a half to the even one.
            const auto width = static_cast<std::int64_t>(
                std::nearbyint(draw::VectorPainter::textWidth(box.lines[i], vectorFont)));
            painter.drawText(coordinate(box.left(width, s.wmTextAlignment)), box.top(i), box.lines[i],
                             vectorFont, front);
        }
    }
    QImage layer = draw::makeCanvas(box.width, box.height);
    if (layer.isNull()) return {};
    draw::drawOver(layer, background, s.wmBackOpacity);
    draw::drawOver(layer, letters, s.wmTextOpacity);
    return draw::toBitmap(layer);
}

} // namespace

Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text) {
    if (font == nullptr) return {};
    const QFont rasterFont = font->raster();
    const TextBox box = measureText(s, rasterFont, text);
    QImage letters = draw::makeCanvas(box.width, box.height);
    if (letters.isNull()) return {};
    return s.wmTextAntialiasing == 0 ? rasterLayer(s, box, rasterFont, letters)
                                     : antialiasedLayer(s, box, *font, letters);
}

namespace {

// How many times the size is worked out again from the width it gave; glyph widths grow in
// steps, so the second answer is nearly always the last.
constexpr int kSizeRounds = 3;

// The pixel size whose box comes closest to the target width (of two as close, the smaller),
// starting from the font's own: each round scales the size by the ratio of the wanted to the
// measured width of the letters, which is the box without its padding.
WatermarkFont scaledFont(const Settings& s, const WatermarkFont& font, std::string_view text,
                         std::int64_t target) {
    const std::int64_t padding = 2 * std::int64_t{s.wmTextPadding};
    const std::int64_t wanted = target - padding;
    if (wanted <= 0) return font.atPixelSize(1);
    std::optional<WatermarkFont> best;
    std::int64_t bestMiss = 0;
    WatermarkFont trial = font;
    for (int round = 0;; ++round) {
        const std::int64_t width = measureText(s, trial.raster(), text).width;
        const std::int64_t miss = std::abs(width - target);
        if (!best || miss < bestMiss || (miss == bestMiss && trial.pixelSize() < best->pixelSize())) {
            best = trial;
            bestMiss = miss;
        }
        const std::int64_t letters = width - padding;
        if (miss == 0 || letters <= 0 || round == kSizeRounds) break;
        const double size = trial.pixelSize() * (static_cast<double>(wanted) / static_cast<double>(letters));
        const WatermarkFont next = trial.atPixelSize(std::llround(std::min(size, 1e9)));
        if (next.pixelSize() == trial.pixelSize()) break;
        trial = next;
    }
    return *best;
}

} // namespace

Bitmap makeTextLayer(const Settings& s, const WatermarkFont* font, std::string_view text, int imageWidth) {
    if (font == nullptr || s.wmTextSize != 1) return makeTextLayer(s, font, text);
    const WatermarkFont scaled = scaledFont(s, *font, text, scaledMarkWidth(imageWidth, s.wmTextScale));
    return makeTextLayer(s, &scaled, text);
}

} // namespace quorlin
