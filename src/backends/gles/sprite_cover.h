#pragma once
// Where a large sprite is see-through, where it is solid and where it is neither, on a coarse grid
// of cells, and the sprite's quad cut along that grid: the renderer leaves out what would paint
// nothing and draws what hides everything below without blending. Pure arithmetic, no GL.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hh {

// A rectangle of a sprite in its texture's texels, [x0, x1) x [y0, y1), and how it is drawn.
struct CoverRect {
  int x0, y0, x1, y1;
  bool opaque;
  bool operator==(const CoverRect&) const = default;
};

struct SpriteCover {
  enum Cell : uint8_t { Clear, Mixed, Opaque };
  // Texels of the sprite and of one cell's side (the last column and row may be narrower).
  int width = 0, height = 0, cell = 0;
  int cols = 0, rows = 0;
  // Row by row, top row of the image first.
  std::vector<Cell> cells;
  Cell at(int col, int row) const { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
  // What of the sprite is drawn, as coverRects gives it.
  std::vector<CoverRect> rects;
};

// Classifies premultiplied RGBA pixels (rows top down) in cells of `cell` texels. A cell counts
// what a linear sampler may read for any point inside it: its own texels and a ring of two more,
// clamped to the edge (the sprite must sit alone in its texture, edges clamped). Fills `rects`.
SpriteCover coverOf(const unsigned char* rgba, int w, int h, int cell);

// The sprite's cells that paint anything, merged into few rectangles: runs of one kind along a
// row, and runs with the same columns in rows below each other. Rectangles never overlap; Clear
// cells are in none. Appends to `out`.
void coverRects(const SpriteCover& cover, std::vector<CoverRect>& out);

}  // namespace hh
