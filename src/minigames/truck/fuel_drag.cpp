/*
 * Lets a finger carry a tool and runs the two timers of its hints. A press stores the grab offset
 * and the rest position and starts whatever sound and looks the kind of tool has; a drag moves it
 * within its area; a release puts it back and undoes the press. update() counts the hint times in
 * seconds. While the game is paused or placed is set, the three pointer callbacks and update()
 * return at once.
 */
#include "minigames/truck/fuel_drag.h"

#include <algorithm>

#include "components/keep_in_view.h"
#include "components/pointer.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "platform/animator.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/time.h"

namespace hh {

namespace {

constexpr float kTouchHintSeconds = 2;  // seconds the "here" hint shows once a tool is taken
constexpr float kHintIdleSeconds = 3;   // seconds a tool lies untouched before the hand shows it

// Where each tool may be dragged, world units.
struct Area {
  float minX, maxX, minY, maxY;
};
constexpr Area kNozzleArea{-3, 7, 1, 7};
constexpr Area kFoamGunArea{-5, 9, -4.5f, 3.7f};
constexpr Area kBrushArea{-8, 8.5f, 0, 0};  // the brush and the sprayer slide along y = 0

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

SoundManager* sound() {
  return SoundManager::instance.get();
}

}  // namespace

bool FuelDrag::paused() const {
  return GameManager::Instance()->ForPause;
}

bool FuelDrag::isBrush() const {
  return gameObject()->name() == "Brush";
}

bool FuelDrag::isSprayer() const {
  return gameObject()->name() == "Sprayer";
}

// Reaches the tool's own sprite only, while SetLayer() takes its descendants along.
void FuelDrag::setOwnLayer(const std::string& layer) {
  if (auto* r = gameObject()->getComponent<SpriteRenderer>()) r->sortingLayer = layer;
}

void FuelDrag::setChildActive(int i, bool on) {
  if (GameObject* c = gameObject()->child(i)) c->setActive(on);
}

void FuelDrag::playChildParticles(int i, bool on) {
  GameObject* c = gameObject()->child(i);
  auto* ps = c ? c->getComponent<ParticleSystem>() : nullptr;
  if (!ps) return;
  if (on)
    ps->play();
  else
    ps->stop();
}

// Each minimum must not exceed its maximum, as std::clamp requires. Equal bounds pin an axis:
// kBrushArea has 0 and 0 for y, so a brush dragged to y 2 lands on 0.
void FuelDrag::clampTo(float minX, float maxX, float minY, float maxY) {
  GameObject* o = gameObject();
  const Vec3 p = o->position();
  o->setPosition({std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY), 0});
}

void FuelDrag::SetIndi() {
  show(indi2, true);
  show(indi1, true);
  Isclicked = true;
}

void FuelDrag::SetLayer(const std::string& layer) {
  for (auto* r : gameObject()->getComponentsInChildren<SpriteRenderer>()) r->sortingLayer = layer;
}

void FuelDrag::indi2off() {
  show(indi2, false);
  // Zeroed here because neither SetIndi() nor a press does it; the next hint then gets its full
  // two seconds.
  time = 0;
  Isclicked = false;
}

void FuelDrag::onPointerDown() {
  if (paused() || placed) return;
  GameObject* o = gameObject();
  // Keeps the grabbed point under the finger: a tool at x 4 taken at 3.5 gives 0.5, so a finger at
  // 5 puts it at 5.5.
  offset = o->position() - pointerWorld();
  pos = o->localPosition();
  setOwnLayer("drag");
  show(indi1, false);
  if (!Isclicked) {
    show(indi2, true);
    Isclicked = true;
  }
  if (isfoam) {
    SetLayer("drag");
    setChildActive(1, true);
    playChildParticles(3, true);
    playChildParticles(5, true);
    if (SoundManager* sm = sound()) sm->PlayLoop(sm->foamer);
  }
  if (isBrush()) {
    if (SoundManager* sm = sound()) sm->PlayLoop(sm->washer);
    setChildActive(0, true);
    if (auto* a = o->getComponent<Animator>()) a->setEnabled(true);
  }
  if (isSprayer()) {
    setChildActive(0, true);
    if (SoundManager* sm = sound()) sm->PlayLoop(sm->sprayer);
  }
  if (IsHandle) {
    show(fuelindi, false);
    // update() skips handles, so the timer never clears Isclicked and the general branch above
    // stops showing this hint after the first press. Later presses rely on this line.
    show(indi2, true);
    if (GameObject* f = fuelindi.get(); f && f->parent()) f->parent()->setActive(false);
  }
  IsUp = false;
}

void FuelDrag::onPointerDrag() {
  if (paused() || placed) return;
  GameObject* o = gameObject();
  const Vec3 p = pointerWorld() + offset;
  // Must come before the clamps, which read the position back from the object. A nozzle pulled to
  // x 9 is set there first and then brought back to 7.
  o->setPosition({p.x, p.y, 0});
  auto clamp = [this](const Area& a) { clampTo(a.minX, a.maxX, a.minY, a.maxY); };
  if (isfuel) clamp(kNozzleArea);
  if (isfoam) clamp(kFoamGunArea);
  if (isBrush() || isSprayer()) clamp(kBrushArea);
  if (IsHandle) clamp(kNozzleArea);
  o->setPosition(belowBanner(*o, o->position()));
}

void FuelDrag::onPointerUp() {
  // If placed is set while the tool is held, the release does not send it back; it stays where it
  // is.
  if (paused() || placed) return;
  GameObject* o = gameObject();
  if (SoundManager* sm = sound()) sm->StopLoop();
  if (IsHandle) {
    show(indi1, true);
    show(indi2, false);
  }
  setOwnLayer("brush");
  o->setPosition(pos);
  // Restarts the idle count. A press clears IsUp, so the tool's own hint returns only after three
  // unbroken seconds without a touch.
  time2 = 0;
  IsUp = true;
  if (isfoam) {
    SetLayer("Default");
    setChildActive(1, false);
    playChildParticles(3, false);
    playChildParticles(5, false);
  }
  if (isBrush()) {
    setChildActive(0, false);
    if (auto* a = o->getComponent<Animator>()) a->setEnabled(false);
  }
  if (isSprayer()) setChildActive(0, false);
}

void FuelDrag::update() {
  if (paused() || placed || IsHandle) return;
  if (Isclicked) {
    time += Time::deltaTime();
    if (time >= kTouchHintSeconds) indi2off();
  }
  if (IsUp) {
    time2 += Time::deltaTime();
    if (time2 >= kHintIdleSeconds) {
      show(indi1, true);
      IsUp = false;
    }
  }
}

}  // namespace hh
