/*
 * Carries the grinder or the paint gun under a finger and flies it back on release. A press stores
 * the grab offset and rest position, starts the wheel or spray with its sound loop, and raises the
 * tool's layer. The end of the return flight restores hint, layer and collider. Once a patch
 * script sets placed, touches do nothing.
 */
#include "minigames/truck/rust_drag.h"

#include "components/keep_in_view.h"
#include "components/pointer.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

constexpr float kReturnSeconds = 0.25f;  // let go, a tool goes back to its rest this fast

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void playWheel(const ObjectRef& wheel, const char* state) {
  GameObject* g = wheel.get();
  if (auto* a = g ? g->getComponent<Animator>() : nullptr) a->play(state);
}

}  // namespace

void RustDrag::setLayer(const std::string& layer) {
  for (auto* r : gameObject()->getComponentsInChildren<SpriteRenderer>()) r->sortingLayer = layer;
}

bool RustDrag::ignoring() const {
  return GameManager::Instance()->ForPause || placed;
}

void RustDrag::onPointerDown() {
  if (ignoring()) return;
  GameObject* o = gameObject();
  offset = o->position() - pointerWorld();
  SoundManager* sm = SoundManager::instance.get();
  if (isSprayGun) {
    if (ParticleSystem* p = parti.get()) p->play();
    if (sm) sm->PlayLoop(sm->paint);
  } else {
    playWheel(grinderwheel, "wheelturn");
    if (sm) sm->PlayLoop(sm->rustGrinding);
  }
  // Kept in local units, unlike offset, because the return flight is a local move.
  pos = o->localPosition();
  show(indi1, false);
  // A held tool draws above everything else.
  if (auto* r = o->getComponent<SpriteRenderer>()) {
    // A sprite still on "drag" has not had its layer restored yet. Saving that value would keep
    // the tool on top after its return, so the earlier one stays.
    if (r->sortingLayer != "drag") restLayer = r->sortingLayer;
  }
  setLayer("drag");
}

void RustDrag::onPointerDrag() {
  if (ignoring()) return;
  const Vec3 p = pointerWorld() + offset;
  gameObject()->setPosition(belowBanner(*gameObject(), {p.x, p.y, 0}));
}

void RustDrag::onPointerUp() {
  if (ignoring()) return;
  GameObject* o = gameObject();
  if (!IsHouse) {
    // Ends moves still running on the tool, so they do not compete with the return below.
    Tweens::kill(o);
    if (isSprayGun) {
      if (ParticleSystem* p = parti.get()) p->stop();
    } else {
      playWheel(grinderwheel, "wheelidle");
    }
  }
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
  auto* c = o->getComponent<Collider2D>();
  // Off during the flight, so the tool cannot wear patches it passes over; the completion switches
  // it on again.
  if (c) c->setEnabled(false);
  Tweens::localMove(o, pos, kReturnSeconds).onComplete(this, [this] {
    show(indi1, true);
    setLayer(restLayer);
    if (auto* col = gameObject()->getComponent<Collider2D>()) col->setEnabled(true);
  });
}

}  // namespace hh
