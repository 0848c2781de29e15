#pragma once
// What of a draw list can be seen: an opaque solid rectangle over the whole screen (a loading
// splash) hides every item drawn before it, two lists that show the same look the same, and the
// pixels where two lists can differ. Pure arithmetic, no GL.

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

// A rectangle of view pixels, x right and y down from the view's top left: [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PixelRect&) const = default;
};

// The part of a `viewW` x `viewH` view whose pixels can differ between a frame of `before` and one
// of `now`: where every item that is not the same at the same place in both was and is, grown by
// a few pixels for filtering and rounding. False when all of the view may differ (another frame,
// other masks, items added or taken away, text changed).
inline bool changedArea(const DrawList& now, const DrawList& before, int viewW, int viewH,
                        PixelRect& out) {
  if (!(now.clear == before.clear) || !(now.view == before.view) ||
      now.screenWidth != before.screenWidth || now.screenHeight != before.screenHeight ||
      now.masks != before.masks || viewW <= 0 || viewH <= 0)
    return false;
  const size_t fa = firstShownItem(now), fb = firstShownItem(before);
  if (now.items.size() - fa != before.items.size() - fb) return false;
  const float vw = now.view.maxX - now.view.minX, vh = now.view.maxY - now.view.minY;
  if (!(vw > 0 && vh > 0) || now.screenWidth <= 0 || now.screenHeight <= 0) return false;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  auto add = [&](const DrawItem& it, Vec2 p) {
    const float x = it.screenSpace ? p.x * float(viewW) / float(now.screenWidth)
                                   : (p.x - now.view.minX) / vw * float(viewW);
    const float y = it.screenSpace ? p.y * float(viewH) / float(now.screenHeight)
                                   : (now.view.maxY - p.y) / vh * float(viewH);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  auto cover = [&](const DrawItem& it) {
    if (it.kind == DrawItem::Kind::Text) return false;
    if (it.kind == DrawItem::Kind::Line) {
      for (Vec2 p : it.line.strip) add(it, p);
      return true;
    }
    for (Vec2 c : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}})
      add(it, it.quad.transform.apply(c));
    return true;
  };
  for (size_t i = 0; fa + i < now.items.size(); ++i) {
    const DrawItem &a = now.items[fa + i], &b = before.items[fb + i];
    if (a == b) continue;
    if (!cover(a) || !cover(b)) return false;
  }
  out = {};
  if (x0 > x1) return true;
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
    return false;
  constexpr float kGrow = 3;
  const float w = float(viewW), h = float(viewH);
  out.x0 = int(std::floor(std::clamp(x0 - kGrow, 0.0f, w)));
  out.y0 = int(std::floor(std::clamp(y0 - kGrow, 0.0f, h)));
  out.x1 = int(std::ceil(std::clamp(x1 + kGrow, 0.0f, w)));
  out.y1 = int(std::ceil(std::clamp(y1 + kGrow, 0.0f, h)));
  if (out.x1 <= out.x0 || out.y1 <= out.y0) out = {};
  return true;
}

}  // namespace hh
