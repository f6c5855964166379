#include "paint/coverage.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorlin::paint {
namespace {

// Steps of the sub-pixel grid in one pixel.
constexpr std::int64_t kOne = 256;
constexpr int kOneBits = 8;

// n / d rounded towards minus infinity, for either sign of each.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) --q;
    return q;
}

// The coverage of a pixel from the signed area left in it (in units of 1/(2 * 256 * 256) of a
// pixel), by the even-odd rule: 0..255.
std::uint8_t coverageOf(std::int64_t area) {
    std::int64_t c = area >> (2 * kOneBits + 1 - 8);
    if (c < 0) c = -c;
    c &= 511;
    if (c > 256)
        c = 512 - c;
    else if (c == 256)
        c = 255;
    return static_cast<std::uint8_t>(c);
}

// The cover (the height an edge crosses, signed by its direction) and the area (that height
// times twice the edge's mean distance from the cell's left side) that the edges leave in the
// pixel cells of a grid, kept only for the cells they pass through. Cells left of the grid are
// gathered in one column in front of it, since only their cover reaches the pixels inside; cells
// right of it reach none.
class Cells {
public:
    explicit Cells(const Rect& grid) : grid_(grid) {}

    // The part of an edge within the pixel row ey, from (xa, ya) to (xb, yb): x in sub-pixel steps,
    // y in steps from the row's top (0..256). Where it crosses from one pixel into the next, its y
    // is rounded down to the grid.
    void addRowPart(std::int64_t ey, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
        if (ya == yb) return;
        const std::int64_t dx = xb - xa, dy = yb - ya;
        const std::int64_t last = xb >> kOneBits;
        std::int64_t ex = xa >> kOneBits;
        std::int64_t fx = xa - ex * kOne, y = ya;
        while (ex != last) {
            const bool right = dx > 0;
            const std::int64_t side = (right ? ex + 1 : ex) * kOne;
            const std::int64_t ySide = ya + floorDiv((side - xa) * dy, dx);
            const std::int64_t fxSide = right ? kOne : 0;
            add(ex, ey, ySide - y, (fx + fxSide) * (ySide - y));
            y = ySide;
            fx = kOne - fxSide;
            ex += right ? 1 : -1;
        }
        const std::int64_t fxEnd = xb - last * kOne;
        add(ex, ey, yb - y, (fx + fxEnd) * (yb - y));
    }

    // An edge between two vertices in whole pixels, cut into its rows; where it crosses from one
    // row into the next, its x is rounded down to the grid.
    void addEdge(Point from, Point to) {
        if (from.y == to.y) return;
        const std::int64_t x1 = from.x * kOne, y1 = from.y * kOne;
        const std::int64_t dx = (std::int64_t{to.x} - from.x) * kOne,
                           dy = (std::int64_t{to.y} - from.y) * kOne;
        auto xAt = [&](std::int64_t y) { return x1 + floorDiv((y - y1) * dx, dy); };
        const int top = std::max(std::min(from.y, to.y), grid_.y);
        const int bottom = std::min(std::max(from.y, to.y), grid_.y + grid_.height);
        for (int ey = top; ey < bottom; ++ey) {
            const std::int64_t upper = xAt(ey * kOne), lower = xAt((ey + 1) * kOne);
            if (dy > 0)
                addRowPart(ey, upper, 0, lower, kOne);
            else
                addRowPart(ey, lower, kOne, upper, 0);
        }
    }

    // Calls span(row, column, length, coverage) for every run of covered pixels of the grid, row
    // by row from the top, in grid coordinates.
    template <typename Span> void sweep(Span span) {
        std::sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (std::size_t i = 0; i < cells_.size();) {
            const int row = cells_[i].row;
            std::int64_t cover = 0;
            int x = 0;
            while (i < cells_.size() && cells_[i].row == row) {
                const int column = cells_[i].column;
                std::int64_t cellCover = 0, cellArea = 0;
                for (; i < cells_.size() && cells_[i].row == row && cells_[i].column == column; ++i) {
                    cellCover += cells_[i].cover;
                    cellArea += cells_[i].area;
                }
                if (column > x && cover != 0) span(row, x, column - x, coverageOf(cover * 2 * kOne));
                cover += cellCover;
                if (column >= 0) {
                    span(row, column, 1, coverageOf(cover * 2 * kOne - cellArea));
                    x = column + 1;
                }
            }
            if (x < grid_.width && cover != 0) span(row, x, grid_.width - x, coverageOf(cover * 2 * kOne));
        }
    }

private:
    struct Cell {
        int row;    // from the grid's top
        int column; // from the grid's left; -1 for every cell left of it
        std::int64_t cover;
        std::int64_t area;
    };

    void add(std::int64_t ex, std::int64_t ey, std::int64_t cover, std::int64_t area) {
        const std::int64_t row = ey - grid_.y;
        const std::int64_t column = ex - grid_.x;
        if (row < 0 || row >= grid_.height || column >= grid_.width || (cover == 0 && area == 0)) return;
        cells_.push_back({static_cast<int>(row), static_cast<int>(std::max<std::int64_t>(column, -1)), cover,
                          column >= 0 ? area : 0});
    }

    Rect grid_;
    std::vector<Cell> cells_;
};

// x * a / 255 for each of the four bytes of x, as (t + (t >> 8) + 128) >> 8 with t = x * a.
Pixel byteMul(Pixel x, Pixel a) {
    Pixel t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

Pixel premultiplied(Pixel p) {
    const Pixel a = alphaOf(p);
    if (a == 255) return p;
    return (byteMul(p, a) & 0x00ffffffu) | (a << 24);
}

Pixel straight(Pixel p) {
    const Pixel a = alphaOf(p);
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    auto channel = [&](int shift) {
        const Pixel v = (p >> shift) & 0xff;
        return std::min<Pixel>((v * 255 + a / 2) / a, 255) << shift;
    };
    return channel(16) | channel(8) | channel(0) | (a << 24);
}

// An opaque colour over a pixel by the part c (1..254) of its area.
Pixel paintOver(Pixel dst, Pixel colour, Pixel c) {
    const Pixel part = byteMul(colour, c);
    return straight(part + byteMul(premultiplied(dst), 255 - alphaOf(part)));
}

Rect boundsOf(std::span<const Point> polygon) {
    int left = std::numeric_limits<int>::max(), top = left;
    int right = std::numeric_limits<int>::min(), bottom = right;
    for (const Point& p : polygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace

void fillPolygon(FIBITMAP* layer, const Rect& window, std::span<const Point> polygon, Rgba colour) {
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32 || polygon.size() < 3) return;
    const Rect grid = window.intersected(boundsOf(polygon));
    if (grid.empty()) return;
    Cells cells(grid);
    for (std::size_t i = 0; i < polygon.size(); ++i)
        cells.addEdge(polygon[i], polygon[(i + 1) % polygon.size()]);
    const Pixel value = toPixel({colour.r, colour.g, colour.b, 255});
    cells.sweep([&](int row, int column, int length, std::uint8_t c) {
        if (c == 0) return;
        Pixel* p = rowOf(layer, grid.y - window.y + row) + (grid.x - window.x + column);
        if (c == 255) {
            std::fill(p, p + length, value);
            return;
        }
        for (int k = 0; k < length; ++k)
            p[k] = paintOver(p[k], value, c);
    });
}

void fillRect(FIBITMAP* layer, const Rect& window, const Rect& rect, Rgba colour) {
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32) return;
    const Rect part = rect.intersected(window);
    if (part.empty()) return;
    const Pixel value = toPixel(colour);
    for (int y = part.y; y < part.y + part.height; ++y) {
        Pixel* row = rowOf(layer, y - window.y) + (part.x - window.x);
        std::fill(row, row + part.width, value);
    }
}

} // namespace quorlin::paint
