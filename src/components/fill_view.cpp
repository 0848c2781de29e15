/*
 * Fits backdrop sprites to the main camera's view. One component stretches a wide sprite sideways
 * by comparing its unstretched width with the view's; the other parks a fill under the design area
 * and draws it only when the view reaches that low.
 */
#include "components/fill_view.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace hh {

namespace {
// The design area's width, less a little for art drawn a hair short of it.
constexpr float kDesignWidth = 10.0f * 16 / 9 - 0.2f;
}  // namespace

bool FillViewWidth::spans(float width) {
  return width >= kDesignWidth;
}

void FillViewWidth::lateUpdate() {
  GameObject* o = gameObject();
  const Camera* cam = Camera::main();
  auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr;
  if (!cam || !sr) return;
  Vec3 s = o->localScale();
  if (ownScaleX_ == 0) ownScaleX_ = s.x;
  if (ownScaleX_ == 0 || s.x == 0) return;
  const float k = s.x / ownScaleX_;
  const Rect b = sr->worldBounds();
  // The bounds already include the current stretch, so it is divided out, or the stretch would
  // feed on itself. A sprite 18 wide at stretch 1.2 measures 21.6 and gives 18 again; a view 22.5
  // wide then wants 1.25.
  const float ownWidth = (b.maxX - b.minX) / k;
  if (ownWidth <= 0) return;
  const Rect v = cam->viewRect();
  const float want = std::clamp((v.maxX - v.minX) / ownWidth, 1.0f, kMaxStretch);
  if (std::abs(want - k) < 1e-4f) return;
  s.x = ownScaleX_ * want;
  o->setLocalScale(s);
}

void BelowDesignArea::lateUpdate() {
  GameObject* o = gameObject();
  const Camera* cam = Camera::main();
  auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr;
  if (!cam || !sr || !cam->gameObject()) return;
  const Rect v = cam->viewRect();
  const bool taller = v.maxY - v.minY > 2 * cam->orthographicSize + 1e-3f;
  if (sr->enabled() != taller) sr->setEnabled(taller);
  Vec3 p = o->position();
  const float y = cam->gameObject()->position().y - cam->orthographicSize - depth;
  if (p.y != y) {
    p.y = y;
    o->setPosition(p);
  }
}

}  // namespace hh
