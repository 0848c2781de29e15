#pragma once
// A shelf packer for atlas pages: rectangles go left to right on shelves, a new shelf opens
// below when a row is full. Pure arithmetic, no GL.

#include <optional>
#include <vector>

namespace hh {

struct PackedRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class ShelfPacker {
 public:
  explicit ShelfPacker(int size, int padding = 2) : ShelfPacker(size, size, padding) {}
  ShelfPacker(int width, int height, int padding) : width_(width), height_(height), pad_(padding) {}
  int size() const { return width_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Place of a w x h rectangle (padding kept around it), or nothing if this page is full.
  std::optional<PackedRect> insert(int w, int h);
  // Fraction of the page covered by placed rectangles.
  float usage() const { return float(used_) / (float(width_) * float(height_)); }
  // Rows from the top that hold shelves: a page cut to this height loses nothing.
  int usedHeight() const { return nextY_; }

 private:
  struct Shelf {
    int y, height, cursor;
  };
  int width_, height_;
  int pad_;
  int nextY_ = 0;
  long long used_ = 0;
  std::vector<Shelf> shelves_;
};

}  // namespace hh
