/*
 * Wears a rust patch away under the grinder and keeps dust and sparks going only while the two
 * touch. Contact begin restarts both emitters, each contact step fades the patch, and contact end
 * stops them. A finished patch adds to the count in RustMain, and the last one retires the grinder
 * and calls in the paint gun.
 */
#include "minigames/truck/rust_remove.h"

#include "core/sound_manager.h"
#include "minigames/truck/rust_drag.h"
#include "minigames/truck/rust_main.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

bool RustRemove::grinding(Collider2D& other) const {
  GameObject* o = other.gameObject();
  return o && o->name() == "RustMachine" && !rustCompleted;
}

// Moves the second emitter only; the first stays where it is.
void RustRemove::sparksAtGrinder() {
  ParticleSystem* dust = rustParticals2.get();
  GameObject* gun = rustGun.get();
  if (dust && gun) dust->gameObject()->setPosition(gun->position());
}

void RustRemove::onContactBegin(Collider2D& other) {
  if (!grinding(other)) return;
  auto* r = gameObject()->getComponent<SpriteRenderer>();
  // Alpha below zero means the rust is already worn through, so no new burst starts.
  if (!r || r->tint.a < 0) return;
  sparksAtGrinder();
  for (const auto& ref : {rustParticals, rustParticals2}) {
    if (ParticleSystem* ps = ref.get()) {
      ps->stop();
      ps->play();
    }
  }
}

// The dust and sparks come from the wheel on the rust: lifted off it, the wheel throws none, so
// no brown puffs hang on bare paint.
void RustRemove::stopDust() {
  for (const auto& ref : {rustParticals, rustParticals2})
    if (ParticleSystem* ps = ref.get()) ps->stop();
}

void RustRemove::onContactEnd(Collider2D& other) {
  GameObject* o = other.gameObject();
  if (o && o->name() == "RustMachine") stopDust();
}

void RustRemove::onContactStay(Collider2D& other) {
  if (!grinding(other)) return;
  for (const auto& ref : {rustParticals, rustParticals2}) {
    ParticleSystem* ps = ref.get();
    // Restarts an emitter that has stopped during the contact, without calling play() on one still
    // running.
    if (ps && !ps->isEmitting()) ps->play();
  }
  sparksAtGrinder();
  if (!FadePatchStep(gameObject())) return;
  stopDust();
  RustMain* main = RustMain::current();
  if (!main) return;
  ++main->rustTempCounter;
  // Each patch must hold the same total: with 5, the fifth finished patch alone gets past this
  // line.
  if (main->rustTempCounter != rustItems) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
  GameObject* gun = rustGun.get();
  if (gun) {
    GameObject* wheel = gun->child(1);
    if (auto* an = wheel ? wheel->getComponent<Animator>() : nullptr) an->play("wheelidle");
    // Makes the grinder ignore the finger still holding it, so neither drag nor release overrides
    // the move away.
    if (auto* d = gun->getComponent<RustDrag>()) d->placed = true;
    Tweens::localMove(gun, kRustToolGone, kRustToolGoneSeconds);
  }
  main->OnRustComplete();
}

}  // namespace hh
