/*
 * Takes one area of the vehicle through foaming, brushing and rinsing, with the alpha of its
 * sprites as progress. Tool contacts arrive in onContactBegin() and are told apart by object name,
 * while OnColliding() handles a foam particle. Each stage has a flag that is set when it
 * completes, so the Washing controller on the main camera is told once and later touches are
 * ignored.
 */
#include "minigames/truck/washcol.h"

#include <string>

#include "minigames/truck/temp_particol.h"
#include "minigames/truck/washing.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

// Foamed areas move here, out of the foam particles' way.
constexpr int kFoamedLayer = 8;
// An area's foam alpha is its state: 1 foamed, kBrushed brushed, 0 rinsed.
constexpr float kBrushed = 0.5f;
constexpr float kBrushFrom =
    0.7f;                          // above this a brush touch only thins the foam; below, it counts
constexpr float kFoamStep = 0.6f;  // alpha one foam particle adds
constexpr float kRinseStep = 0.6f;  // alpha one touch of the sprayer takes off

Washing* controller() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<Washing>() : nullptr;
}

}  // namespace

void Washcol::start() {
  items.clear();
  for (SpriteRenderer* r : gameObject()->getComponentsInChildren<SpriteRenderer>())
    items.emplace_back(r);
  setAlpha(0);
}

// The first sprite speaks for all, which holds because start() sets them equal and later changes
// reach every one. With no sprites the level stays 0, so foam never completes.
float Washcol::level() const {
  SpriteRenderer* r = items.empty() ? nullptr : items.front().get();
  return r ? r->tint.a : 0;
}

void Washcol::setAlpha(float a) {
  for (auto& ref : items)
    if (SpriteRenderer* r = ref.get()) r->tint = {1, 1, 1, a};
}

void Washcol::addAlpha(float d) {
  for (auto& ref : items)
    if (SpriteRenderer* r = ref.get()) r->tint = {1, 1, 1, r->tint.a + d};
}

void Washcol::onContactBegin(Collider2D& other) {
  if (Isdirt) return;
  GameObject* tool = other.gameObject();
  if (!tool) return;
  const std::string& name = tool->name();
  if (name == "Forcolfoam") {
    Log::info("1123");
    if (!IsSpraying) {
      // The first touch fills the foam and the next one counts it as done.
      if (level() < 1) {
        setAlpha(1);
      } else {
        IsSpraying = true;
        setAlpha(1);
        if (Washing* w = controller()) w->OnFoaming();
      }
    }
  }
  if (name == "Brushcol" && !Isbrushing) {
    // From alpha 1 the first touch gives 0.5; the second finds 0.5, not above 0.7, and completes
    // the stage.
    if (level() > kBrushFrom) {
      setAlpha(kBrushed);
    } else {
      Isbrushing = true;
      setAlpha(kBrushed);
      if (Washing* w = controller()) w->OnBrushing();
    }
  }
  if (name == "Spraycol" && !IsCleaning) {
    // From 0.5 one touch leaves -0.1, and the next resets it to 0 and reports.
    if (level() > 0) {
      addAlpha(-kRinseStep);
    } else {
      setAlpha(0);
      IsCleaning = true;
      if (Washing* w = controller()) w->OnSpraying();
    }
  }
}

void Washcol::onParticleHit(GameObject& system) {
  if (auto* emitter = system.getComponent<TempPartiCol>())
    emitter->OnParticleCollision(*gameObject());
}

void Washcol::OnColliding() {
  if (IsSpraying) return;
  // From 0, two particles give 0.6 and 1.2; the third completes the foaming.
  if (level() < 1) {
    addAlpha(kFoamStep);
    return;
  }
  gameObject()->setLayer(kFoamedLayer);
  IsSpraying = true;
  if (Washing* w = controller()) w->OnFoaming();
}

// Foams the area at once without telling the controller.
void Washcol::SetAllOn() {
  setAlpha(1);
  IsSpraying = true;
  gameObject()->setLayer(kFoamedLayer);
  if (auto* c = gameObject()->getComponent<Collider2D>()) c->isTrigger = true;
}

void Washcol::SetOn50() {
  setAlpha(kBrushed);
  // Reopens brushing; at alpha 0.5 the next brush touch completes it.
  Isbrushing = false;
}

void Washcol::SetOn00() {
  setAlpha(0);
}

}  // namespace hh
