#pragma once
// What of a draw list can be seen: an opaque solid rectangle over the whole screen (a loading
// splash) hides every item drawn before it, two lists that show the same look the same, and the
// pixels where two lists can differ. Pure arithmetic, no GL.

#include <algorithm>
#include <array>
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

// A few rectangles of a view; their pixels, together, are the part that is meant.
struct PixelRects {
  static constexpr int kMax = 4;
  std::array<PixelRect, kMax> rect{};
  int count = 0;
};

// The parts of a `viewW` x `viewH` view whose pixels can differ between a frame of `before` and
// one of `now`: where every item that is not the same at the same place in both was and is, grown
// by a few pixels for filtering and rounding, in at most PixelRects::kMax rectangles (none when
// nothing differs). Things that move apart (a cloud in the sky, a car on the road) keep rectangles
// of their own; the closest are joined first. False when all of the view may differ (another
// frame, other masks, items added or taken away, text changed).
inline bool changedAreas(const DrawList& now, const DrawList& before, int viewW, int viewH,
                         PixelRects& out) {
  out = {};
  if (!(now.clear == before.clear) || !(now.view == before.view) ||
      now.screenWidth != before.screenWidth || now.screenHeight != before.screenHeight ||
      now.masks != before.masks || viewW <= 0 || viewH <= 0)
    return false;
  const size_t fa = firstShownItem(now), fb = firstShownItem(before);
  if (now.items.size() - fa != before.items.size() - fb) return false;
  const float vw = now.view.maxX - now.view.minX, vh = now.view.maxY - now.view.minY;
  if (!(vw > 0 && vh > 0) || now.screenWidth <= 0 || now.screenHeight <= 0) return false;

  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float area() const { return (x1 - x0) * (y1 - y0); }
    Box joined(const Box& o) const {
      return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool touches(const Box& o) const {
      return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
  };
  // Boxes of changed items, joined as they touch; past this many the closest pairs are joined.
  constexpr int kBoxes = 16;
  std::array<Box, kBoxes> boxes;
  int count = 0;
  auto joinClosest = [&] {
    int bi = 0, bj = 1;
    float best = 1e30f;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) {
        const float grow = boxes[size_t(i)].joined(boxes[size_t(j)]).area() -
                           boxes[size_t(i)].area() - boxes[size_t(j)].area();
        if (grow < best) best = grow, bi = i, bj = j;
      }
    boxes[size_t(bi)] = boxes[size_t(bi)].joined(boxes[size_t(bj)]);
    boxes[size_t(bj)] = boxes[size_t(--count)];
  };
  auto place = [&](Box b) {
    // A box that touches others takes them in, and may then touch more.
    for (int i = 0; i < count;) {
      if (boxes[size_t(i)].touches(b)) {
        b = b.joined(boxes[size_t(i)]);
        boxes[size_t(i)] = boxes[size_t(--count)];
        i = 0;
      } else {
        ++i;
      }
    }
    if (count == kBoxes) joinClosest();
    boxes[size_t(count++)] = b;
  };

  Box box;
  auto add = [&](const DrawItem& it, Vec2 p) {
    const float x = it.screenSpace ? p.x * float(viewW) / float(now.screenWidth)
                                   : (p.x - now.view.minX) / vw * float(viewW);
    const float y = it.screenSpace ? p.y * float(viewH) / float(now.screenHeight)
                                   : (now.view.maxY - p.y) / vh * float(viewH);
    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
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
  constexpr float kGrow = 3;
  const float w = float(viewW), h = float(viewH);
  for (size_t i = 0; fa + i < now.items.size(); ++i) {
    const DrawItem &a = now.items[fa + i], &b = before.items[fb + i];
    if (a == b) continue;
    box = {};
    if (!cover(a) || !cover(b)) return false;
    if (!(std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
          std::isfinite(box.y1)))
      return false;
    box = {std::clamp(box.x0 - kGrow, 0.0f, w), std::clamp(box.y0 - kGrow, 0.0f, h),
           std::clamp(box.x1 + kGrow, 0.0f, w), std::clamp(box.y1 + kGrow, 0.0f, h)};
    if (box.x1 > box.x0 && box.y1 > box.y0) place(box);
  }
  while (count > PixelRects::kMax) joinClosest();
  for (int i = 0; i < count; ++i) {
    const Box& b = boxes[size_t(i)];
    out.rect[size_t(out.count++)] = {int(std::floor(b.x0)), int(std::floor(b.y0)),
                                     int(std::ceil(b.x1)), int(std::ceil(b.y1))};
  }
  return true;
}

// The same part as one rectangle around all of it (empty when nothing differs).
inline bool changedArea(const DrawList& now, const DrawList& before, int viewW, int viewH,
                        PixelRect& out) {
  PixelRects parts;
  out = {};
  if (!changedAreas(now, before, viewW, viewH, parts)) return false;
  for (int i = 0; i < parts.count; ++i) {
    const PixelRect& r = parts.rect[size_t(i)];
    out = i == 0 ? r
                 : PixelRect{std::min(out.x0, r.x0), std::min(out.y0, r.y0), std::max(out.x1, r.x1),
                             std::max(out.y1, r.y1)};
  }
  return true;
}

}  // namespace hh
