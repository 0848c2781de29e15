/*
 * Turns queued pointer events into presses, drags and releases, delivered to a UI widget or to a
 * world object. Backend calls only append to a queue. Once a frame preUpdate applies that queue in
 * order: a Down picks the target through press, an Up ends it through release, and dragFrame then
 * runs once if the pointer is still held. Between frames the press lives in the handles that
 * clearPress resets, and they are read again through get() because handlers can remove what they
 * point to. The Input functions at the end read the resulting per-frame flags from the current
 * engine's system.
 */
#include "engine/input.h"

#include <climits>
#include <unordered_map>
#include <utility>

#include "engine/subsystems.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

bool reachable(const GameObject* o) {
  return o && !o->destroyed() && o->activeInHierarchy();
}

// Sends `hook` to every active and enabled component of `target`. A target that is gone or
// inactive is dropped for good, so it hears nothing more of this press.
// Handlers may add or remove components, so the list is copied (into reused storage) first.
void notify(ObjectRef& target, void (Component::*hook)(), std::vector<Ref<Component>>& comps) {
  GameObject* o = target.get();
  if (!reachable(o)) {
    target = nullptr;
    return;
  }
  comps.clear();
  for (auto& c : o->components()) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    // Checked again before each call, since the previous handler may have deactivated or destroyed
    // the target; the components not yet called then hear nothing.
    if (!reachable(target.get())) {
      target = nullptr;
      return;
    }
    Component* c = ref.get();
    if (c && c->isActiveAndEnabled()) (c->*hook)();
  }
}

// The renderer that draws a collider's object: its own, else the nearest below, else above.
const SpriteRenderer* rendererFor(const GameObject* o) {
  if (auto* r = o->getComponent<SpriteRenderer>()) return r;
  if (auto* r = o->getComponentInChildren<SpriteRenderer>()) return r;
  if (GameObject* p = o->parent()) return p->getComponentInParent<SpriteRenderer>();
  return nullptr;
}

struct Candidate {
  GameObject* object;
  const SpriteRenderer* renderer;
  int layer;
  int order;
};

// The object under a world point whose sprite draws on top.
GameObject* topmostAt(Vec2 world) {
  std::vector<Candidate> found;
  for (Collider2D* c : Physics2D::overlapPointAll(world)) {
    GameObject* o = c ? c->gameObject() : nullptr;
    if (!reachable(o) || !c->isActiveAndEnabled()) continue;
    // An object with several colliders under the point is entered once.
    bool seen = false;
    for (auto& f : found) seen = seen || f.object == o;
    if (seen) continue;
    const SpriteRenderer* r = rendererFor(o);
    found.push_back({o, r, r ? SortingLayers::indexOf(r->sortingLayer) : INT_MIN,
                     r ? r->sortingOrder : INT_MIN});
  }
  if (found.empty()) return nullptr;
  // A lone hit needs no tie-break, so the walk over all the world's objects below is skipped.
  if (found.size() == 1) return found[0].object;

  std::unordered_map<const GameObject*, size_t> rank;
  size_t i = 0;
  for (GameObject* o : Engine::current()->world().allObjects()) rank[o] = i++;
  auto drawnBy = [](const Candidate& c) -> const GameObject* {
    return c.renderer ? c.renderer->gameObject() : c.object;
  };
  // Strict order: having a renderer wins, then the higher sorting layer, then the higher order,
  // then the later place in allObjects(). Layer 2 with order 0 beats layer 1 with order 5. Two
  // objects drawn by the same renderer tie completely, and the one found first stays.
  auto above = [&](const Candidate& a, const Candidate& b) {
    if ((a.renderer != nullptr) != (b.renderer != nullptr)) return a.renderer != nullptr;
    if (a.layer != b.layer) return a.layer > b.layer;
    if (a.order != b.order) return a.order > b.order;
    return rank[drawnBy(a)] > rank[drawnBy(b)];
  };
  const Candidate* best = &found[0];
  for (auto& c : found)
    if (above(c, *best)) best = &c;
  return best->object;
}

// Position across the rect's width, not clamped: for a rect from x 100 to 300, a pointer at 150
// gives 0.25 and one at 350 gives 1.25. A missing rect or one without width gives 0.
float fractionAcross(const UIRect* r, Vec2 screen) {
  if (!r) return 0;
  const Rect s = r->screenRect();
  const float w = s.maxX - s.minX;
  return w > 0 ? (screen.x - s.minX) / w : 0;
}

// Whether the pointer at `screen` is over `b`, the hit object being `b`'s or one of its children.
bool over(const UIButton* b, Vec2 screen) {
  const GameObject* target = b->gameObject();
  for (GameObject* o = UI::hit(screen); o; o = o->parent())
    if (o == target) return true;
  return false;
}

}  // namespace

std::unique_ptr<Subsystem> makeInputSystem() {
  return std::make_unique<InputSystem>();
}

InputSystem* InputSystem::current() {
  Engine* e = Engine::current();
  return e ? e->subsystem<InputSystem>() : nullptr;
}

void InputSystem::pointerDown(Vec2 screen) {
  queue_.push_back({Kind::Down, screen});
}
void InputSystem::pointerMove(Vec2 screen) {
  queue_.push_back({Kind::Move, screen});
}
void InputSystem::pointerUp(Vec2 screen) {
  queue_.push_back({Kind::Up, screen});
}

// Converted at each call with the main camera of that moment, so the result can change within a
// frame if the camera moves. The error is logged once per input system.
Vec2 InputSystem::world() {
  if (Camera* cam = Camera::main()) return cam->screenToWorld(screen_);
  if (!warnedNoCamera_) {
    warnedNoCamera_ = true;
    Log::error("input: no main camera; pointer world position is the screen position");
  }
  return screen_;
}

void InputSystem::preUpdate() {
  wentDown_ = wentUp_ = pressedThisFrame_ = false;
  // A back key lasts exactly one frame: the queued flag is moved here and reset, and takeBack can
  // hide it for the rest of the frame.
  backWentDown_ = std::exchange(backQueued_, false);
  backTaken_ = false;
  // Handlers may queue more events; those wait for the next frame.
  applying_.clear();
  applying_.swap(queue_);
  for (const Event& ev : applying_) {
    switch (ev.kind) {
      case Kind::Down:
        // One pointer at a time: a second finger is ignored.
        if (held_) break;
        // A Down and an Up in one batch leave both wentDown_ and wentUp_ set with held_ false, so
        // a quick tap is still seen by code that polls.
        held_ = wentDown_ = pressedThisFrame_ = true;
        screen_ = ev.at;
        press(ev.at);
        break;
      case Kind::Move:
        screen_ = ev.at;
        break;
      case Kind::Up:
        // An Up with no press under way is dropped, such as the finger's real lift after letGo.
        if (!held_) break;
        screen_ = ev.at;
        held_ = false;
        wentUp_ = true;
        release(ev.at);
        break;
    }
  }
  // Runs after the whole queue, so several moves in one frame make a single drag to the last
  // position.
  if (held_) dragFrame();
}

// The button is let go without a click and the targets are forgotten, but held_ stays set: the
// later Up still raises wentUp_ and reaches no object.
void InputSystem::sceneUnloading() {
  if (UIButton* b = button_.get()) b->pointerUp(false);
  clearPress();
}

void InputSystem::clearPress() {
  pressed_ = nullptr;
  uiPressed_ = nullptr;
  button_ = nullptr;
  slider_ = nullptr;
  scroll_ = nullptr;
  scrolling_ = false;
}

void InputSystem::press(Vec2 at) {
  clearPress();
  pressAt_ = lastDragAt_ = at;
  ++presses_;
  if (!pressUI(at)) pressWorld();
  // Read after the notices: a target that notify dropped leaves the path empty.
  const GameObject* to = uiPressed_ ? uiPressed_.get() : pressed_.get();
  lastPressPath_ = to ? to->path() : std::string();
}

bool InputSystem::pressUI(Vec2 at) {
  GameObject* hit = UI::hit(at);
  if (!hit) return false;
  // The nearest button or slider takes the press; the nearest scroll view above it, the drag.
  GameObject* target = hit;
  UIButton* button = nullptr;
  UISlider* slider = nullptr;
  UIScrollView* scroll = nullptr;
  // The climb ends at the first active scroll view, so a button or slider above that view is not
  // considered. A disabled widget is passed over and the search goes on to its parents.
  for (GameObject* o = hit; o && !scroll; o = o->parent()) {
    if (!button && !slider) {
      if (auto* b = o->getComponent<UIButton>(); b && b->isActiveAndEnabled()) {
        button = b;
        target = o;
      } else if (auto* s = o->getComponent<UISlider>(); s && s->isActiveAndEnabled()) {
        slider = s;
        target = o;
      }
    }
    if (auto* v = o->getComponent<UIScrollView>(); v && v->isActiveAndEnabled()) scroll = v;
  }
  // A slider keeps the drag for itself, even inside a scroll view.
  if (slider) scroll = nullptr;
  uiPressed_ = target;
  button_ = button;
  slider_ = slider;
  scroll_ = scroll;
  // Without a button there is no click to protect, so scrolling starts without waiting for the
  // threshold.
  scrolling_ = scroll && !button;
  if (button) button->pointerDown();
  if (slider && slider->interactable)
    slider->dragTo(fractionAcross(slider->gameObject()->getComponent<UIRect>(), at));
  notify(uiPressed_, &Component::onPointerDown, scratch_);
  // True even if a handler has just removed the target, so the press never falls through to the
  // world.
  return true;
}

void InputSystem::pressWorld() {
  pressed_ = topmostAt(world());
  notify(pressed_, &Component::onPointerDown, scratch_);
}

void InputSystem::takeOverScroll() {
  // The press turns into a scroll: the button lets go without a click.
  if (UIButton* b = button_.get()) b->pointerUp(false);
  button_ = nullptr;
  // The components get their up notice now, while the pointer is still held; clearing uiPressed_
  // keeps release from sending a second one.
  notify(uiPressed_, &Component::onPointerUp, scratch_);
  uiPressed_ = nullptr;
  scrolling_ = true;
  // Measuring from the press point lets the first scroll step include the distance spent reaching
  // the threshold.
  lastDragAt_ = pressAt_;
}

void InputSystem::dragFrame() {
  if (UISlider* s = slider_.get()) {
    if (s->isActiveAndEnabled() && s->interactable)
      s->dragTo(fractionAcross(s->gameObject()->getComponent<UIRect>(), screen_));
  } else if (UIScrollView* v = scroll_.get()) {
    if (!v->isActiveAndEnabled()) {
      scroll_ = nullptr;
    } else {
      const float scale = UI::scale();
      // The distance is compared after scaling: 20 screen pixels at scale 0.5 count as 10 and stay
      // a press, while at scale 1 they pass 16 and become a scroll.
      if (!scrolling_ && (v->horizontal || v->vertical) &&
          (screen_ - pressAt_).length() * scale >= kDragThreshold)
        takeOverScroll();
      if (scrolling_) {
        const Vec2 d = screen_ - lastDragAt_;
        lastDragAt_ = screen_;
        // The y sign flips because screen y grows downwards: at scale 1, a pointer 20 pixels lower
        // passes -20.
        v->dragBy({d.x * scale, -d.y * scale});
      }
    }
  }
  // Only the notices wait for the next frame; the slider and scroll work above also runs on the
  // frame of the press.
  if (pressedThisFrame_) return;
  notify(uiPressed_, &Component::onPointerDrag, scratch_);
  notify(pressed_, &Component::onPointerDrag, scratch_);
}

void InputSystem::release(Vec2 at) {
  releaseUI(at);
  notify(pressed_, &Component::onPointerUp, scratch_);
  clearPress();
}

void InputSystem::letGo() {
  if (!held_) return;
  // Cleared before any handler runs, so a nested letGo returns at once. wentUp_ is not raised
  // here.
  held_ = false;
  if (UIButton* b = button_.get()) b->pointerUp(false);
  notify(uiPressed_, &Component::onPointerUp, scratch_);
  notify(pressed_, &Component::onPointerUp, scratch_);
  clearPress();
}

void InputSystem::releaseUI(Vec2 at) {
  notify(uiPressed_, &Component::onPointerUp, scratch_);
  // Comes after the up notices, so a handler can still remove the button before its click. Only
  // the release point counts: a pointer that left the button and came back still clicks.
  if (UIButton* b = button_.get()) b->pointerUp(over(b, at));
}

// ---- raw state ----

bool Input::pointerWentDown() {
  InputSystem* in = InputSystem::current();
  return in && in->wentDown();
}
bool Input::pointerWentUp() {
  InputSystem* in = InputSystem::current();
  return in && in->wentUp();
}
bool Input::pointerHeld() {
  InputSystem* in = InputSystem::current();
  return in && in->held();
}
Vec2 Input::pointerScreen() {
  InputSystem* in = InputSystem::current();
  return in ? in->screen() : Vec2{};
}
Vec2 Input::pointerWorld() {
  InputSystem* in = InputSystem::current();
  return in ? in->world() : Vec2{};
}
bool Input::backPressed() {
  InputSystem* in = InputSystem::current();
  return in && in->backWentDown();
}
bool Input::takeBack() {
  InputSystem* in = InputSystem::current();
  // The first caller gets true; later callers, and backPressed, get false until another back key
  // arrives.
  return in && in->takeBack();
}
void Input::letGo() {
  if (InputSystem* in = InputSystem::current()) in->letGo();
}

}  // namespace hh
