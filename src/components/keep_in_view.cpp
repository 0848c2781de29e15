#include "components/keep_in_view.h"

#include <algorithm>

#include "platform/render.h"

namespace hh {

Vec3 belowBanner(const GameObject& o, Vec3 wanted) {
  // How far the drawing reaches above the object's position, over it and its children.
  float above = 0;
  bool any = false;
  const float y = o.position().y;
  for (const SpriteRenderer* r : o.getComponentsInChildren<SpriteRenderer>()) {
    if (!r->gameObject()->activeInHierarchy() || r->sprite.empty()) continue;
    above = any ? std::max(above, r->worldBounds().maxY - y) : r->worldBounds().maxY - y;
    any = true;
  }
  const float limit = Screen::safeTopY() - std::max(0.0f, above);
  if (wanted.y > limit) wanted.y = limit;
  return wanted;
}

}  // namespace hh
