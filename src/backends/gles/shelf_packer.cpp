// Shelf packing for the sprite atlas:
// - rectangles placed left to right on shelves, best-fitting shelf first
// - padding around every rectangle so filtering never bleeds between sprites
// - new shelves opened below the last until the page is full

#include "backends/gles/shelf_packer.h"

namespace hh {

std::optional<PackedRect> ShelfPacker::insert(int w, int h) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const int pw = w + 2 * pad_, ph = h + 2 * pad_;
  if (pw > width_ || ph > height_) return std::nullopt;
  // The lowest shelf that fits wastes the least height.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_)
    if (s.height >= ph && s.cursor + pw <= width_ && (!best || s.height < best->height)) best = &s;
  if (!best || best->height > ph * 2) {
    if (nextY_ + ph <= height_) {
      shelves_.push_back({nextY_, ph, 0});
      nextY_ += ph;
      best = &shelves_.back();
    } else if (!best) {
      return std::nullopt;
    }
  }
  PackedRect r{best->cursor + pad_, best->y + pad_, w, h};
  best->cursor += pw;
  used_ += (long long)w * h;
  return r;
}

}  // namespace hh
