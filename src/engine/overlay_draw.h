#pragma once
// Draw items in screen pixels (y down) for engine overlays: the ad network's creatives, the
// consent form and the window's frame-time line.

#include <string>
#include <utility>

#include "engine/draw_list.h"
#include "platform/math.h"

namespace hh {

inline Rect rectAt(float x, float y, float w, float h) {
  return {x, y, x + w, y + h};
}

// A rectangle of `color`, or of the sprite tinted by it.
inline DrawItem screenQuad(Rect r, Color color, std::string sprite = {}) {
  DrawItem it;
  it.kind = DrawItem::Kind::Quad;
  it.screenSpace = true;
  const Vec2 c = r.center(), s = r.size();
  it.quad.sprite = std::move(sprite);
  it.quad.transform = {s.x, 0, 0, -s.y, c.x, c.y};
  it.quad.color = color;
  return it;
}

// `align`: 0 left, 1 centre, 2 right, inside `r`.
inline DrawItem screenText(std::string text, Rect r, float pixelSize, Color color, int align = 1) {
  DrawItem it;
  it.kind = DrawItem::Kind::Text;
  it.screenSpace = true;
  it.text.text = std::move(text);
  it.text.screenRect = r;
  it.text.pixelSize = pixelSize;
  it.text.color = color;
  it.text.align = align;
  return it;
}

}  // namespace hh
