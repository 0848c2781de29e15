#include "backends/gles/sprite_cover.h"

#include <algorithm>

namespace hh {

namespace {

// Texels beyond a cell that a linear sampler may still read for a point inside it: one for the
// filter's footprint, one for the rounding of interpolated coordinates.
constexpr int kRing = 2;

}  // namespace

SpriteCover coverOf(const unsigned char* rgba, int w, int h, int cell) {
  SpriteCover c;
  if (w <= 0 || h <= 0 || cell <= 0) return c;
  c.width = w;
  c.height = h;
  c.cell = cell;
  c.cols = (w + cell - 1) / cell;
  c.rows = (h + cell - 1) / cell;
  c.cells.resize(size_t(c.cols) * size_t(c.rows));
  for (int row = 0; row < c.rows; ++row) {
    const int y0 = std::max(0, row * cell - kRing), y1 = std::min(h, (row + 1) * cell + kRing);
    for (int col = 0; col < c.cols; ++col) {
      const int x0 = std::max(0, col * cell - kRing), x1 = std::min(w, (col + 1) * cell + kRing);
      unsigned lo = 255, hi = 0;
      // Stops once the cell is known to be Mixed.
      for (int y = y0; y < y1 && (lo == 255 || hi == 0); ++y) {
        const unsigned char* p = rgba + (size_t(y) * size_t(w) + size_t(x0)) * 4 + 3;
        for (int x = x0; x < x1; ++x, p += 4) {
          lo = std::min<unsigned>(lo, *p);
          hi = std::max<unsigned>(hi, *p);
        }
      }
      c.cells[size_t(row) * size_t(c.cols) + size_t(col)] = hi == 0     ? SpriteCover::Clear
                                                            : lo == 255 ? SpriteCover::Opaque
                                                                        : SpriteCover::Mixed;
    }
  }
  coverRects(c, c.rects);
  return c;
}

void coverRects(const SpriteCover& c, std::vector<CoverRect>& out) {
  // Rectangles still growing downwards, in cells: the row they reached is `y1`.
  struct Open {
    int c0, c1, r0, r1;
    bool opaque;
  };
  std::vector<Open> open, next;
  auto close = [&](const Open& o) {
    out.push_back({o.c0 * c.cell, o.r0 * c.cell, std::min(c.width, o.c1 * c.cell),
                   std::min(c.height, o.r1 * c.cell), o.opaque});
  };
  for (int row = 0; row < c.rows; ++row) {
    next.clear();
    for (int col = 0; col < c.cols;) {
      const SpriteCover::Cell kind = c.at(col, row);
      int end = col + 1;
      while (end < c.cols && c.at(end, row) == kind) ++end;
      if (kind != SpriteCover::Clear) {
        const bool opaque = kind == SpriteCover::Opaque;
        auto same = std::find_if(open.begin(), open.end(), [&](const Open& o) {
          return o.c0 == col && o.c1 == end && o.opaque == opaque;
        });
        if (same != open.end()) {
          next.push_back({col, end, same->r0, row + 1, opaque});
          open.erase(same);
        } else {
          next.push_back({col, end, row, row + 1, opaque});
        }
      }
      col = end;
    }
    for (const Open& o : open) close(o);
    open.swap(next);
  }
  for (const Open& o : open) close(o);
}

}  // namespace hh
