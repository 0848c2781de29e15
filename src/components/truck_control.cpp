/*
 * Animates a vehicle's wheels and dresses its balloons at start. Two of the public calls pass a
 * wheel list to drive, which switches on the Animators and then calls shake, or undoes both. The
 * squash is a looping tween on the wheel object, so it runs on until drive, balloonsStop or
 * another Tweens::kill ends it.
 */
#include "components/truck_control.h"

#include "minigames/building/cut_scene.h"
#include "platform/animator.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

void TruckControl::start() {
  if (!IsPop) return;
  CutScene* c = cuts.get();
  if (!c) return;
  for (auto& b : balloons) {
    GameObject* o = b.get();
    if (!o) continue;
    c->SetSprite(o->getComponent<SpriteRenderer>(), o->getComponent<forballoons>());
  }
}

void TruckControl::shake(const std::vector<ObjectRef>& wheels) {
  for (auto& w : wheels) {
    GameObject* o = w.get();
    if (!o) continue;
    // Every wheel draws its own target height, so they do not move alike: on a wheel of scale 1, a
    // draw of 0.98 dips by 2%, one near 1.0 hardly shows.
    Tweens::scaleY(o, Random::range(0.98f, 1.0f), 0.5f).loops(-1, LoopType::Restart);
  }
}

void TruckControl::drive(const std::vector<ObjectRef>& wheels, bool active, int x) {
  if (active) {
    for (auto& w : wheels) {
      GameObject* o = w.get();
      Animator* a = o ? o->getComponent<Animator>() : nullptr;
      if (!a) continue;
      a->setEnabled(true);
      if (x == -1) a->play("tyreback");
      if (x == 1) a->play("tyreforward");
    }
    // Takes the whole list again, so a wheel without an Animator, skipped above, still squashes.
    shake(wheels);
    return;
  }
  for (auto& w : wheels) {
    GameObject* o = w.get();
    if (!o) continue;
    if (Animator* a = o->getComponent<Animator>()) a->setEnabled(false);
  }
  for (auto& w : wheels) {
    GameObject* o = w.get();
    if (!o) continue;
    // Kill first: a tween still running would overwrite the scale restored on the next line.
    Tweens::kill(o);
    o->setLocalScale({1, 1, 1});
  }
}

void TruckControl::AnimationControlTyre2(bool Active, int x) {
  drive(Tyres, Active, x);
}
void TruckControl::AnimationControlTyre3(bool Active, int x) {
  drive(Tyres2, Active, x);
}
void TruckControl::ForScale() {
  shake(Tyres);
}

void TruckControl::AnimationControlTyre(bool Active) {
  for (auto& w : Tyres) {
    GameObject* o = w.get();
    if (!o) continue;
    if (Animator* a = o->getComponent<Animator>()) a->setEnabled(Active);
  }
}

// Resets no scale, unlike drive, so a wheel keeps the height it had when its tween was killed.
void TruckControl::balloonsStop() {
  for (auto& b : balloons)
    if (GameObject* o = b.get()) Tweens::kill(o);
  for (auto& w : Tyres)
    if (GameObject* o = w.get()) Tweens::kill(o);
}

}  // namespace hh
