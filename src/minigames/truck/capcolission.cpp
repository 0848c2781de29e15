/*
 * Reacts to the fuel nozzle touching the tank cap by locking both colliders, tilting the nozzle
 * and moving it in two steps to its resting place, while the scene's controller is told at once.
 */
#include "minigames/truck/capcolission.h"

#include "core/sound_manager.h"
#include "minigames/truck/for_fuel.h"
#include "minigames/truck/fuel_drag.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

constexpr float kNozzleTilt = 10;  // degrees the nozzle turns as it goes in
constexpr float kNozzleTiltSeconds = 0.4f;
constexpr float kNozzleSettleSeconds = 0.5f;  // each of its two moves, into the tank and to rest

}  // namespace

void Capcolission::onContactBegin(Collider2D& other) {
  Collider2D* nozzleCollider = Tocollide.get();
  if (!nozzleCollider || other.gameObject() != nozzleCollider->gameObject()) return;
  GameObject* nozzle = nozzleCollider->gameObject();
  if (auto* drag = nozzle->getComponent<FuelDrag>()) drag->placed = true;
  // Both colliders go off so that this pair cannot report a second contact and run the sequence
  // twice.
  if (auto* own = gameObject()->getComponent<Collider2D>()) own->setEnabled(false);
  nozzleCollider->setEnabled(false);

  // The 0.4 s turn ends before the 0.5 s first move does, so the nozzle goes into its second move
  // already tilted.
  Tweens::rotate(nozzle, kNozzleTilt, kNozzleTiltSeconds);
  // The callback holds a reference it can test and a copy of the rest point, so it needs neither
  // this component nor a nozzle that still exists.
  ObjectRef target(nozzle);
  const Vec3 rest = pos;
  Tweens::move(nozzle, pos2, kNozzleSettleSeconds).onComplete([target, rest] {
    GameObject* n = target.get();
    if (!n) return;
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->nozzle);
    if (auto* r = n->getComponent<SpriteRenderer>()) r->sortingLayer = "Default";
    Tweens::move(n, rest, kNozzleSettleSeconds);
  });

  // Runs at the moment of contact, about a second before the nozzle comes to rest.
  Camera* cam = Camera::main();
  ForFuel* controller = cam ? cam->gameObject()->getComponent<ForFuel>() : nullptr;
  if (controller) controller->OnCollision();
}

}  // namespace hh
