#pragma once
// The view's place in a drawable of any size (the whole of it from 4:3 to 21:9), and the mapping
// of window and touch coordinates into view pixels. Pure arithmetic, shared by the frontends and
// tests.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace hh {

// The view rectangle inside the drawable, in drawable pixels, origin top left.
struct ViewBox {
  int x = 0, y = 0, w = 1, h = 1;
};

inline constexpr int kDesignWidth = 16;
inline constexpr int kDesignHeight = 9;
// The narrowest and the widest shapes the view takes (4:3 and 21:9): between them it fills the
// drawable, showing more world on the longer side; beyond them the rest stays black.
inline constexpr int kNarrowWidth = 4, kNarrowHeight = 3;
inline constexpr int kWideWidth = 21, kWideHeight = 9;

// The view in a drawable of `dw` x `dh` pixels: all of it from 4:3 to 21:9, else the largest
// rectangle of the nearer of those shapes, centred.
inline ViewBox expandBox(int dw, int dh) {
  dw = std::max(dw, 1);
  dh = std::max(dh, 1);
  ViewBox b{0, 0, dw, dh};
  if (int64_t(dw) * kWideHeight > int64_t(dh) * kWideWidth)
    b.w = std::max(1, int(std::lround(double(dh) * kWideWidth / kWideHeight)));
  else if (int64_t(dw) * kNarrowHeight < int64_t(dh) * kNarrowWidth)
    b.h = std::max(1, int(std::lround(double(dw) * kNarrowHeight / kNarrowWidth)));
  b.w = std::min(b.w, dw);
  b.h = std::min(b.h, dh);
  b.x = (dw - b.w) / 2;
  b.y = (dh - b.h) / 2;
  return b;
}

// A point in drawable pixels to view pixels (may fall outside the view, in the bars).
inline Vec2 drawableToView(Vec2 p, const ViewBox& b) {
  return {p.x - float(b.x), p.y - float(b.y)};
}

// A window point (window coordinates, which differ from drawable pixels on high-DPI screens).
inline Vec2 windowToView(Vec2 p, int windowW, int windowH, int drawableW, int drawableH,
                         const ViewBox& b) {
  const float sx = windowW > 0 ? float(drawableW) / float(windowW) : 1;
  const float sy = windowH > 0 ? float(drawableH) / float(windowH) : 1;
  return drawableToView({p.x * sx, p.y * sy}, b);
}

// A touch point, normalised 0..1 across the window.
inline Vec2 touchToView(Vec2 normalised, int drawableW, int drawableH, const ViewBox& b) {
  return drawableToView({normalised.x * float(drawableW), normalised.y * float(drawableH)}, b);
}

}  // namespace hh
