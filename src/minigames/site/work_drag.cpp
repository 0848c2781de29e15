/*
 * Lets the child drag a load by pointer and settles where it ends up. A press records the grab
 * offset and the resting place, a drag moves the object, and a release puts it back. A contact
 * with the object named like the target ends this cycle by setting placed, after which the pointer
 * handlers return at once. A house piece then slides onto its outline, while a quarry load hops
 * into the truck and reports to WorkingMain by its own name.
 */
#include "minigames/site/work_drag.h"

#include "components/keep_in_view.h"
#include "components/pointer.h"
#include "core/game_manager.h"
#include "minigames/site/site_calls.h"
#include "minigames/site/working_main.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

using site_calls::show;

bool paused() {
  return GameManager::Instance()->ForPause;
}

constexpr Color kOutlineBlink{1, 1, 1, 0.5f};
constexpr Color kOutlineClear{1, 1, 1, 0};
constexpr float kHeldScale = 1.05f;        // a load grows a little while held
constexpr float kHeldScaleSeconds = 0.2f;  // and back, let go
constexpr float kBlinkSeconds = 0.5f;      // one blink of a house piece's outline while it is held
constexpr float kClearSeconds = 0.25f;     // the outline clears this fast, let go
constexpr float kSnapSeconds = 0.5f;       // a house piece slides onto its place
// A load hops into the truck's body: cement to the mixer, sand and stones to the tipper
// (local units, seconds).
constexpr Vec3 kCementInto{-5.5f, 6.25f, 0};
constexpr Vec3 kLoadInto{-1.9f, 5, 0};
constexpr float kCementHopPower = 1.0f;
constexpr float kLoadHopPower = 2.0f;
constexpr float kHopSeconds = 1;
constexpr float kShrinkSeconds = 1;  // the load shrinks away as it hops

}  // namespace

// Gives null when no target collider is set or it is gone, so callers test the result before using
// its name or position.
GameObject* WorkDrag::target() const {
  Collider2D* c = ToCollide.get();
  return c ? c->gameObject() : nullptr;
}

void WorkDrag::setLayer(const std::string& layer, int order) {
  if (auto* r = gameObject()->getComponent<SpriteRenderer>()) {
    r->sortingLayer = layer;
    if (order >= 0) r->sortingOrder = order;
  }
}

void WorkDrag::onPointerDown() {
  if (paused() || placed) return;
  GameObject* o = gameObject();
  // The offset keeps the grabbed point under the pointer, so the object doesn't jump to centre
  // itself there. The local position saved in pos below is where onPointerUp returns it.
  offset = o->position() - pointerWorld();
  Tweens::scale(o, kHeldScale, kHeldScaleSeconds);
  pos = o->localPosition();
  setLayer("drag");
  show(indi1, false);
  if (IsHouse) {
    IsUp = false;
    Tweens::color(target(), kOutlineBlink, kBlinkSeconds).loops(-1);
  } else {
    show(indi2, true);
  }
}

void WorkDrag::onPointerDrag() {
  if (paused() || placed) return;
  const Vec3 p = pointerWorld();
  gameObject()->setPosition(belowBanner(*gameObject(), {p.x + offset.x, p.y + offset.y, 0}));
}

void WorkDrag::onPointerUp() {
  if (paused() || placed) return;
  GameObject* o = gameObject();
  if (IsHouse) {
    IsUp = true;
    // The blink loops without end, so it has to be killed before the clearing tween can settle the
    // outline's colour.
    if (GameObject* t = target()) {
      Tweens::kill(t);
      Tweens::color(t, kOutlineClear, kClearSeconds);
    }
    setLayer("drag");
  } else {
    show(indi1, true);
    show(indi2, false);
    setLayer(IsPick ? "Wroking" : "Default");
    // Ends a growth tween that a quick release may have left running, so it can't work against the
    // return to scale 1.
    Tweens::kill(o);
    Tweens::scale(o, 1, kHeldScaleSeconds);
  }
  o->setLocalPosition(pos);
}

void WorkDrag::onContactBegin(Collider2D& other) {
  GameObject* t = target();
  if (placed || !t || other.gameObject()->name() != t->name()) return;
  // Set before anything else, so a second contact is ignored and the coming release doesn't send
  // the object back to pos.
  placed = true;
  show(indi1, false);
  show(indi2, false);
  GameObject* o = gameObject();
  if (auto* own = o->getComponent<Collider2D>()) own->setEnabled(false);
  ObjectRef outline(t);
  if (IsHouse) {
    Tweens::kill(t);
    if (auto* r = t->getComponent<SpriteRenderer>()) r->tint = kOutlineClear;
    Tweens::move(o, t->position(), kSnapSeconds).onComplete([outline] {
      if (GameObject* g = outline.get())
        if (auto* r = g->getComponent<SpriteRenderer>()) r->tint = kOutlineClear;
    });
    return;
  }
  setLayer("Wroking", 1);
  Tweens::scale(o, 0, kShrinkSeconds);
  const bool cement = o->name() == "Cement";
  const std::string name = o->name();
  const Vec3 to = cement ? kCementInto : kLoadInto;
  // The callback keeps only a copy of the name and looks the controller up when the hop ends, so
  // it needs neither this component nor an old pointer. For "sand" the hop goes to (-1.9, 5, 0)
  // with power 2, and OnSand runs after 1 second.
  Tweens::localJump(o, to, cement ? kCementHopPower : kLoadHopPower, 1, kHopSeconds)
      .onComplete([name] {
        WorkingMain* w = WorkingMain::current();
        if (!w) return;
        if (name == "Cement")
          w->OnCement();
        else if (name == "sand")
          w->OnSand();
        else if (name == "stones")
          w->OnStone();
      });
}

}  // namespace hh
