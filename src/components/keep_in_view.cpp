#include "components/keep_in_view.h"

#include <algorithm>
#include <cmath>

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

float drawnReach(const GameObject& o) {
  const Vec3 at = o.position();
  float reach = 0;
  for (const SpriteRenderer* r : o.getComponentsInChildren<SpriteRenderer>()) {
    if (!r->gameObject()->activeInHierarchy() || r->sprite.empty()) continue;
    const Rect b = r->worldBounds();
    const float dx = std::max(std::abs(b.minX - at.x), std::abs(b.maxX - at.x));
    const float dy = std::max(std::abs(b.minY - at.y), std::abs(b.maxY - at.y));
    reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
  }
  return reach;
}

float jumpPowerBelowBanner(Vec3 from, Vec3 to, float power, float reach, Ease ease) {
  // A little to spare for the instants between the samples.
  const float limit = Screen::safeTopY() - reach - 0.01f;
  // The top of the flight at time t is path(t) + power * 4t(1 - t): the largest power that keeps
  // every sampled instant under the limit.
  constexpr int kSamples = 64;
  float best = power;
  for (int i = 1; i < kSamples; ++i) {
    const float t = float(i) / float(kSamples);
    const float path = from.y + (to.y - from.y) * evaluateEase(ease, t);
    const float hop = 4 * t * (1 - t);
    best = std::min(best, (limit - path) / hop);
  }
  return std::max(0.0f, best);
}

}  // namespace hh
