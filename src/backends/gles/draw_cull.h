#pragma once
// What of a draw list can be seen: an opaque solid rectangle over the whole screen (a loading
// splash) hides every item drawn before it, and two lists that show the same look the same.
// Pure arithmetic, no GL.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/draw_list.h"

namespace hh {

// True when the item paints every pixel of the screen with an opaque colour.
inline bool coversScreen(const DrawItem& it, int screenW, int screenH) {
  if (it.kind != DrawItem::Kind::Quad || !it.screenSpace || !it.quad.sprite.empty() ||
      !(it.quad.color.a >= 1.0f))
    return false;
  const Affine2& m = it.quad.transform;
  if (m.b != 0 || m.c != 0) return false;
  const float hw = std::fabs(m.a) * 0.5f, hh = std::fabs(m.d) * 0.5f;
  return m.tx - hw <= 0 && m.tx + hw >= float(screenW) && m.ty - hh <= 0 &&
         m.ty + hh >= float(screenH);
}

// Index of the first item that can show: the last one covering the screen, else 0.
inline size_t firstShownItem(const DrawList& list) {
  for (size_t i = list.items.size(); i-- > 0;)
    if (coversScreen(list.items[i], list.screenWidth, list.screenHeight)) return i;
  return 0;
}

// Whether the two lists draw the same pixels: the same frame and the same items from the first one
// that can show on, whatever changes under a splash.
inline bool looksSame(const DrawList& a, const DrawList& b) {
  if (!(a.clear == b.clear) || !(a.view == b.view) || a.screenWidth != b.screenWidth ||
      a.screenHeight != b.screenHeight || a.masks != b.masks)
    return false;
  const size_t fa = firstShownItem(a), fb = firstShownItem(b);
  return a.items.size() - fa == b.items.size() - fb &&
         std::equal(a.items.begin() + ptrdiff_t(fa), a.items.end(),
                    b.items.begin() + ptrdiff_t(fb));
}

}  // namespace hh
