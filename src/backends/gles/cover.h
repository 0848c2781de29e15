#pragma once
// Which items of a draw list can be seen: everything below a solid, opaque UI rectangle that
// covers the whole view (a splash's backdrop) is hidden by it. The web frontend decodes the
// sprites of the seen items only, and waits for none of the hidden ones.

#include <algorithm>
#include <cstddef>

#include "engine/draw_list.h"

namespace hh {

// Whether `it` is a solid opaque screen-space quad over all of a `w` x `h` view.
inline bool coversView(const DrawItem& it, int w, int h) {
  if (it.kind != DrawItem::Kind::Quad || !it.screenSpace || !it.quad.sprite.empty() ||
      it.quad.color.a < 1 || it.quad.mask != MaskInteraction::None)
    return false;
  const Affine2& t = it.quad.transform;
  // Unrotated only: the unit square's corners map to a screen rectangle.
  if (t.b != 0 || t.c != 0) return false;
  const Vec2 p = t.apply({-0.5f, -0.5f}), q = t.apply({0.5f, 0.5f});
  const float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
  const float y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
  return x0 <= 0 && y0 <= 0 && x1 >= float(w) && y1 >= float(h);
}

// The index of the first item that can be seen: the topmost covering item, or 0.
inline size_t firstSeenItem(const DrawList& list) {
  for (size_t i = list.items.size(); i-- > 0;)
    if (coversView(list.items[i], list.screenWidth, list.screenHeight)) return i;
  return 0;
}

// Calls `f` with every sprite id the seen items and the masks draw (ids may repeat).
template <class F>
void eachSeenSprite(const DrawList& list, F&& f) {
  for (size_t i = firstSeenItem(list); i < list.items.size(); ++i) {
    const DrawItem& it = list.items[i];
    if (it.kind == DrawItem::Kind::Quad && !it.quad.sprite.empty()) f(it.quad.sprite);
  }
  for (const DrawQuad& m : list.masks)
    if (!m.sprite.empty()) f(m.sprite);
}

}  // namespace hh
