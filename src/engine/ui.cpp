/*
 * Places UI rectangles and applies presses and drags to buttons, sliders and scroll views. Layout
 * is worked out on demand: a rectangle first asks its parent rectangle, in reference pixels with y
 * up, and the result is then scaled and flipped into screen pixels with y down. Hit testing
 * compares a screen point with that result. Scrolling writes the content's anchored position, so
 * the next layout query already reflects it.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/render.h"

namespace hh {

namespace {

// Screen pixels per reference pixel: the reference view fits the screen uniformly.
float screenPerReference() {
  // The smaller ratio wins, so the reference view fits on both axes: a screen twice the reference
  // width and three times its height gives 2. An unknown size gives 1, which keeps the divisions
  // by this value valid.
  const int w = Screen::width(), h = Screen::height();
  if (w <= 0 || h <= 0) return 1;
  return std::min(float(w) / kUIReferenceWidth, float(h) / kUIReferenceHeight);
}

}  // namespace

float safeTopReference() {
  return Screen::safeTop() / screenPerReference();
}

namespace {

// The fallback goes with the scale of 1 used for an unknown size, so the y flip in screenRect
// still works in reference units.
float screenHeight() {
  const int h = Screen::height();
  return h > 0 ? float(h) : kUIReferenceHeight;
}

// The whole screen in reference pixels.
Rect screenReferenceRect() {
  const int w = Screen::width(), h = Screen::height();
  if (w <= 0 || h <= 0) return {0, 0, kUIReferenceWidth, kUIReferenceHeight};
  // One axis comes out at the reference size and the other at least that: with ratios 2 and 3 the
  // scale is 2, and the height is 1.5 times the reference height.
  const float s = screenPerReference();
  return {0, 0, float(w) / s, float(h) / s};
}

// Mirrored objects have negative scales; taking the magnitude keeps the minimum of a drawn
// rectangle below its maximum.
Vec2 absScale(const GameObject* o) {
  const Vec3 s = o->lossyScale();
  return {std::abs(s.x), std::abs(s.y)};
}

// The lower bound is applied last, so it wins if the bounds are crossed.
float clampTo(float v, float lo, float hi) {
  return std::max(lo, std::min(v, hi));
}

// A picture that does not take raycasts does not rule the object out: the loop goes on, and an
// enabled button, slider or scroll view beside it still makes it a target.
bool isRaycastTarget(const GameObject* o) {
  if (!o->getComponent<UIRect>()) return false;
  for (auto& c : o->components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const UIImage*>(c.get())) {
      if (img->raycastTarget) return true;
    } else if (dynamic_cast<const UIButton*>(c.get()) || dynamic_cast<const UISlider*>(c.get()) ||
               dynamic_cast<const UIScrollView*>(c.get())) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- placement ----

namespace {

// The search starts at the parent, so an object's own rectangle is not its parent; the recursion
// in referenceRect and coversScreen needs this to end.
const UIRect* parentRectOf(const GameObject* o) {
  const GameObject* p = o ? o->parent() : nullptr;
  return p ? p->getComponentInParent<UIRect>() : nullptr;
}

// The screen less the safe insets, in reference pixels.
Rect safeReferenceRect() {
  const Rect r = screenReferenceRect();
  const Screen::Insets in = Screen::safeInsets();
  const float s = screenPerReference();
  Rect out{r.minX + in.left / s, r.minY + in.bottom / s, r.maxX - in.right / s,
           r.maxY - in.top / s};
  // Insets that overlap would turn the rectangle inside out, so it collapses to the middle: a
  // width of 100 with 60 taken from both sides gives 60 to 40, and both edges become 50.
  if (out.maxX < out.minX) out.minX = out.maxX = (r.minX + r.maxX) / 2;
  if (out.maxY < out.minY) out.minY = out.maxY = (r.minY + r.maxY) / 2;
  return out;
}

}  // namespace

bool UIRect::coversScreen() const {
  if (stretch.x != 1 || stretch.y != 1 || size.x != 0 || size.y != 0 || anchor.x != 0.5f ||
      anchor.y != 0.5f || anchoredPosition.x != 0 || anchoredPosition.y != 0)
    return false;
  const UIRect* parent = parentRectOf(gameObject());
  return !parent || parent->coversScreen();
}

// Recurses up through the parent rectangles, then puts the pivot on the anchor point. On one axis,
// with a parent from 0 to 100, anchor 1, offset -10, size 20, pivot 1 and unit scales, the pivot
// lands at 90 and the result spans 70 to 90.
Rect UIRect::referenceRect() const {
  const GameObject* o = gameObject();
  Rect parentRect = screenReferenceRect();
  bool onScreen = true;
  Vec2 parentScale{1, 1};
  Vec2 ownScale{1, 1};
  if (o) {
    ownScale = absScale(o);
    if (GameObject* p = o->parent()) parentScale = absScale(p);
    if (const UIRect* pr = parentRectOf(o)) {
      parentRect = pr->referenceRect();
      onScreen = pr->coversScreen();
    }
  }
  const Vec2 parentSize = parentRect.size();
  // Buttons and pictures at the screen's edges keep clear of notches and rounded corners.
  const Rect place =
      onScreen && stretch.x == 0 && stretch.y == 0 ? safeReferenceRect() : parentRect;
  const Vec2 placeSize = place.size();
  const Vec2 pivotAt{place.minX + anchor.x * placeSize.x + anchoredPosition.x * parentScale.x,
                     place.minY + anchor.y * placeSize.y + anchoredPosition.y * parentScale.y};
  // Stretch uses the parent's size and not the inset one; the two differ only when both stretches
  // are 0, where the term vanishes. The object's own scale applies here, while its offset above
  // used the parent's.
  const Vec2 drawn{(size.x + stretch.x * parentSize.x) * ownScale.x,
                   (size.y + stretch.y * parentSize.y) * ownScale.y};
  const float minX = pivotAt.x - pivot.x * drawn.x;
  const float minY = pivotAt.y - pivot.y * drawn.y;
  return {minX, minY, minX + drawn.x, minY + drawn.y};
}

Rect UIRect::screenRect() const {
  const Rect r = referenceRect();
  const float s = screenPerReference();
  const float h = screenHeight();
  // The flip swaps the edges, so maxY gives the new minimum. With height 1000 and scale 2, y from
  // 100 to 150 becomes 700 to 800.
  return {r.minX * s, h - r.maxY * s, r.maxX * s, h - r.minY * s};
}

bool UIRect::containsScreenPoint(Vec2 screen) const {
  return screenRect().contains(screen);
}

// ---- button ----

int UIButton::addListener(Callback fn) {
  const int id = nextId_++;
  actions_.push_back({id, std::move(fn)});
  return id;
}

void UIButton::removeListener(int id) {
  auto it =
      std::find_if(actions_.begin(), actions_.end(), [id](const Action& a) { return a.id == id; });
  if (it != actions_.end()) actions_.erase(it);
}

void UIButton::removeAllListeners() {
  actions_.clear();
}

// The ids are gathered first, so an action added by a running action waits for the next click.
void UIButton::click() {
  // Actions may add or remove actions, so each runs from a copy and only while still listed.
  std::vector<int> ids;
  ids.reserve(actions_.size());
  for (const Action& a : actions_) ids.push_back(a.id);
  for (int id : ids) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [id](const Action& a) { return a.id == id; });
    if (it == actions_.end() || !it->fn) continue;
    Callback fn = it->fn;
    fn();
  }
}

void UIButton::pointerDown() {
  // A second press while pressed is ignored; otherwise the already changed scale would be stored
  // as the rest scale.
  if (!interactable || pressed_ || !isActiveAndEnabled()) return;
  GameObject* o = gameObject();
  if (!o) return;
  pressed_ = true;
  restScale_ = o->localScale();
  o->setLocalScale(restScale_ * pressedScale);
}

void UIButton::pointerUp(bool inside) {
  if (!pressed_) return;
  // Cleared before the actions run: one that disables this button comes back here through
  // onDisable and must find nothing to release.
  pressed_ = false;
  if (GameObject* o = gameObject()) o->setLocalScale(restScale_);
  if (inside && interactable && isActiveAndEnabled()) click();
}

// Ends a press under way and restores the scale, without a click.
void UIButton::onDisable() {
  pointerUp(false);
}

// ---- slider ----

void UISlider::setValue(float v) {
  const float before = value_;
  setValueWithoutNotify(v);
  // Compared after clamping and rounding, so a drag that stays on the same whole number notifies
  // nobody.
  if (value_ != before && onValueChanged) onValueChanged(value_);
}

void UISlider::setValueWithoutNotify(float v) {
  if (!std::isfinite(v)) return;
  // The ends may be given in either order; a minimum above the maximum makes a slider that runs
  // backwards.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = clampTo(v, lo, hi);
  if (wholeNumbers) {
    v = std::round(v);
    // Rounding can leave the range: with an upper end of 2.6, the value 2.6 rounds to 3 and is
    // brought back to 2.
    if (v > hi) v = std::floor(hi);
    if (v < lo) v = std::ceil(lo);
  }
  value_ = v;
}

void UISlider::dragTo(float fraction) {
  if (!interactable || !std::isfinite(fraction)) return;
  setValue(lerp(minValue, maxValue, clampTo(fraction, 0, 1)));
}

// ---- scroll view ----

namespace {
UIRect* contentRect(const ObjectRef& content) {
  GameObject* o = content.get();
  return o ? o->getComponent<UIRect>() : nullptr;
}
}  // namespace

float UIScrollView::scrollX() const {
  UIRect* r = contentRect(content);
  return r ? r->anchoredPosition.x : 0;
}

void UIScrollView::setScrollX(float x) {
  UIRect* r = contentRect(content);
  // With maxX below minX the range shrinks to minX alone, so the content stays pinned there.
  if (r && std::isfinite(x)) r->anchoredPosition.x = clampTo(x, minX, std::max(minX, maxX));
}

float UIScrollView::scrollY() const {
  UIRect* r = contentRect(content);
  return r ? r->anchoredPosition.y : 0;
}

void UIScrollView::setScrollY(float y) {
  UIRect* r = contentRect(content);
  if (r && std::isfinite(y)) r->anchoredPosition.y = clampTo(y, minY, std::max(minY, maxY));
}

// A movement in screen pixels must first be multiplied by UI::scale().
void UIScrollView::dragBy(Vec2 referencePixels) {
  if (horizontal) setScrollX(scrollX() + referencePixels.x);
  if (vertical) setScrollY(scrollY() + referencePixels.y);
}

// ---- hit testing ----

GameObject* UI::hit(Vec2 screen) {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  GameObject* best = nullptr;
  int bestOrder = 0;
  // Hierarchy order is draw order within a canvas, so a later object at the same order wins.
  for (GameObject* o : e->world().allObjects()) {
    if (o->destroyed() || !o->activeInHierarchy() || !isRaycastTarget(o)) continue;
    auto* canvas = o->getComponentInParent<UICanvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    // Only a strictly lower order loses: after a hit at order 5, order 3 is skipped but another 5
    // replaces it.
    if (best && canvas->sortingOrder < bestOrder) continue;
    if (!o->getComponent<UIRect>()->containsScreenPoint(screen)) continue;
    best = o;
    bestOrder = canvas->sortingOrder;
  }
  return best;
}

float UI::scale() {
  return 1.0f / screenPerReference();
}

}  // namespace hh
