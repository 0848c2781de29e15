#include "minigames/site/machines.h"

#include <string>

#include "components/keep_in_view.h"
#include "components/truck_control.h"
#include "core/sound_manager.h"
#include "minigames/site/site_calls.h"
#include "minigames/site/working_main.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

using namespace site_calls;

void showChild(GameObject* o, int i, bool on) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->setActive(on);
}

// Child 0 is the standing look, child 1 the driving look.
void lookDriving(GameObject* truck, bool driving) {
  showChild(truck, 0, !driving);
  showChild(truck, 1, driving);
}

void tyres(GameObject* vehicle, bool active, int x) {
  if (auto* tc = vehicle ? vehicle->getComponent<TruckControl>() : nullptr)
    tc->AnimationControlTyre2(active, x);
}

// The site controller on the main camera's object.
WorkingMain* site() {
  if (WorkingMain* m = WorkingMain::current()) return m;
  Camera* cam = Camera::main();
  GameObject* o = cam ? cam->gameObject() : nullptr;
  return o ? o->getComponent<WorkingMain>() : nullptr;
}

GameObject* at(const std::vector<ObjectRef>& v, int i) {
  return i >= 0 && i < int(v.size()) ? v[size_t(i)].get() : nullptr;
}

}  // namespace

// ---- truck 2 ----

namespace {
constexpr float kWaitsRight = 6;
}  // namespace

void Truck6Working::EnterScreen() {
  GameObject* t = gameObject();
  if (!EnterScreenbool) {
    tyres(t, true, 1);
    loopClip(&SoundManager::truckgo);
    Tweens::localMoveX(t, 5, 3).ease(Ease::Linear).onComplete(this, [this] {
      show(mainButton, true);
      voice(10, &SoundManager::Work);
      EnterScreenbool = true;
      Log::info("Screen Entered");
      tyres(gameObject(), false, 1);
      stop(mud);
      stopLoop();
    });
  } else if (!offScreenBool) {
    OffScreenLeft();
    Log::info("Off Screen Left");
    Log::info("333");
    offScreenBool = true;
  } else {
    OffScreenRight();
    Log::info("Off Screen Right");
  }
  play(mud);
}

void Truck6Working::OffScreenLeft() {
  GameObject* t = gameObject();
  tyres(t, true, -1);
  loopClip(&SoundManager::truckgo);
  Tweens::localMoveX(t, -4.8f, 2).ease(Ease::Linear).onComplete(this, [this] {
    show(maskRef, true);
    for (auto& item : items) {
      GameObject* o = item.get();
      if (auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr)
        sr->maskInteraction = MaskInteraction::VisibleOutsideMask;
    }
    GameObject* truck = gameObject();
    tyres(truck, true, 1);
    loopClip(&SoundManager::truckgo);
    // It waits for the last press with its whole body in the view.
    Tweens::localMoveX(truck, kWaitsRight, 3)
        .ease(Ease::Linear)
        .delay(0.2f)
        .onComplete(this, [this] {
          show(mainButton, true);
          tyres(gameObject(), false, 1);
          stopLoop();
          stop(mud);
        });
  });
}

void Truck6Working::OffScreenRight() {
  GameObject* t = gameObject();
  tyres(t, true, 1);
  loopClip(&SoundManager::truckgo);
  Tweens::localMoveX(t, 29, 4).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    done_ = true;
    if (WorkingMain* w = site()) w->SceneLoadNext();
    stopLoop();
  });
}

// ---- truck 3 ----

void Truck3Working::TruckStart() {
  GameObject* t = gameObject();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  Tweens::moveX(t, -6.9f, 3).ease(Ease::Linear).onComplete(this, [this] {
    voice(24, &SoundManager::Tracks);
    tyres(gameObject(), false, 1);
    lookDriving(gameObject(), false);
    TruckWorking();
  });
}

void Truck3Working::TruckWorking() {
  stopLoop();
  loopClip(&SoundManager::idle);
  Tweens::scaleY(pully1.get(), 0.8f, 0.5f);
  Tweens::scaleY(pully2.get(), 0.8f, 0.5f).onComplete(this, [this] { liftRail(); });
}

void Truck3Working::liftRail() {
  show(string1, true);
  show(string2, true);
  Tweens::localMoveY(at(Rails, counter), 0.95f, 0.5f).delay(0.2f);
  effect(&SoundManager::pick);
  Tweens::scaleY(pully1.get(), 0.6f, 0.5f).delay(0.2f);
  Tweens::scaleY(pully2.get(), 0.6f, 0.5f).delay(0.2f).onComplete(this, [this] { carryRail(); });
}

void Truck3Working::carryRail() {
  Tweens::localMove(machine1.get(), {8.52f, 0.36f, 0}, 1);
  Tweens::localMove(machine2.get(), {10.22f, 0.36f, 0}, 1);
  Tweens::localMove(at(Rails, counter), {4.7f, 1.31f, 0}, 1).onComplete(this, [this] {
    dropRail();
  });
}

void Truck3Working::dropRail() {
  Tweens::scaleY(pully1.get(), 1.85f, 0.5f);
  Tweens::scaleY(pully2.get(), 1.85f, 0.5f);
  effect(&SoundManager::drop);
  Tweens::localMoveY(at(Rails, counter), -4.2f, 0.5f).onComplete(this, [this] { railLaid(); });
}

void Truck3Working::railLaid() {
  if (GameObject* r = at(Rails, counter)) r->setActive(false);
  if (GameObject* r = at(Railsanim, counter)) r->setActive(false);
  if (GameObject* r = at(RoadRails, counter)) r->setActive(true);
  Tweens::scaleY(pully1.get(), 0.6f, 0.5f);
  Tweens::scaleY(pully2.get(), 0.6f, 0.5f).onComplete(this, [this] { carriersBack(); });
}

void Truck3Working::carriersBack() {
  ++counter;
  Tweens::localMove(machine1.get(), {0, 0, 0}, 1);
  Tweens::localMove(machine2.get(), {1.64f, 0, 0}, 1).onComplete(this, [this] { driveOn(); });
}

void Truck3Working::driveOn() {
  GameObject* t = gameObject();
  show(string1, false);
  show(string2, false);
  lookDriving(t, true);
  tyres(t, true, 1);
  stopLoop();
  loopClip(&SoundManager::truckgo);
  if (counter >= 3) {
    Tweens::moveX(t, 20, 3).ease(Ease::Linear).onComplete(this, [this] {
      Log::info("Completed");
      lookDriving(gameObject(), false);
      done_ = true;
      if (WorkingMain* w = site()) w->SceneLoadNext();
      tyres(gameObject(), false, 1);
      stopLoop();
    });
    return;
  }
  const bool first = counter == 1;
  Tweens::moveX(t, first ? -0.5f : 5.72f, 2).ease(Ease::Linear).onComplete(this, [this, first] {
    show(Mainbtn, true);
    lookDriving(gameObject(), false);
    tyres(gameObject(), false, 1);
    voice(first ? 7 : 8, &SoundManager::Work);
    stopLoop();
  });
}

// ---- truck 4 ----

void Truck4Working::start() {
  scale = 0.33f;
}

void Truck4Working::TruckStart() {
  GameObject* t = gameObject();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  play(mud);
  Tweens::moveX(t, 1, 3).ease(Ease::Linear).onComplete(this, [this] {
    stop(mud);
    tyres(gameObject(), false, 1);
    lookDriving(gameObject(), false);
    TruckWorking();
  });
}

void Truck4Working::TruckWorking() {
  loopClip(&SoundManager::idle);
  lookDriving(gameObject(), false);
  if (Animator* anim = truck.get()) anim->play("worki");
  effect(&SoundManager::digging);
  invoke(&Truck4Working::SoilScale, 3);
  Tweens::scale(soil.get(), scale, 0.7f).ease(Ease::Linear).delay(1.5f);
  Tweens::scale(sidedirt.get(), scale, 0.7f).ease(Ease::Linear).delay(1.75f);
  if (ParticleSystem* ps = parti.get()) {
    Ref<ParticleSystem> p(ps);
    Tweens::scale(ps->gameObject(), 1, 1.7f).onComplete([p] { play(p); });
  }
  scale += 0.33f;
}

void Truck4Working::SoilScale() {
  stop(parti);
  ++counter;
  if (counter > 2)
    invoke(&Truck4Working::SecondTruck, 1);
  else
    show(MainBtn, true);
  lookDriving(gameObject(), true);
  if (counter == 1) voice(9, &SoundManager::Work);
  loopClip(&SoundManager::truckgo);
}

void Truck4Working::SecondTruck() {
  GameObject* t = gameObject();
  lookDriving(t, true);
  loopClip(&SoundManager::truckgo);
  play(mud);
  tyres(t, true, -1);
  show(truck2, true);
  // The second truck's looks are the other way round: child 0 drives, child 1 rests.
  lookDriving(truck2.get(), false);
  Tweens::moveX(t, -20, 4).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    GameObject* second = truck2.get();
    if (!second) return;
    tyres(second, true, -1);
    Tweens::moveX(second, -3, 3).ease(Ease::Linear).onComplete(this, [this] {
      lookDriving(truck2.get(), true);
      stopLoop();
      loopClip(&SoundManager::idle);
      tyres(truck2.get(), false, 1);
      show(MainBtn, true);
      showChild(soil.get(), 0, true);
      counter = 0;
    });
  });
}

void Truck4Working::AddingMaterial() {
  if (counter < int(barstruck.size())) {
    for (size_t i = 0; i < barstruck.size(); ++i) {
      GameObject* bar = barstruck[i].get();
      GameObject* place = i < barscement.size() ? barscement[i].get() : nullptr;
      if (bar && place) {
        Tweens::rotate(bar, 0, 1.5f).ease(Ease::Linear).delay(a);
        // As high as the view lets them: the top of each arc stays below the banner.
        const float power = jumpPowerBelowBanner(bar->position(), place->position(), 5,
                                                 drawnReach(*bar), Ease::Linear);
        Tweens::jump(bar, place->position(), power, 1, 1.5f).ease(Ease::Linear).delay(a);
      }
      a -= 0.2f;
    }
  }
  invoke(&Truck4Working::OnCompletion, 6);
}

void Truck4Working::OnCompletion() {
  if (GameObject* s = structure.get()) s->setParent(nullptr, true);
  GameObject* second = truck2.get();
  lookDriving(second, false);
  tyres(second, true, -1);
  stopLoop();
  loopClip(&SoundManager::truckgo);
  Tweens::moveX(second, -20, 3).ease(Ease::Linear).onComplete(this, [this] {
    tyres(truck2.get(), false, 1);
    showChild(soil.get(), 0, true);
    counter = 0;
    done_ = true;
    if (WorkingMain* w = site()) w->SceneLoadNext();
    stopLoop();
    Log::info("completed");
  });
}

// ---- truck 5 ----

void Truck5Working::TruckStarted() {
  GameObject* t = gameObject();
  lookDriving(t, true);
  loopClip(&SoundManager::truckgo);
  tyres(t, true, 1);
  Tweens::moveX(t, 0, 3).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    lookDriving(gameObject(), false);
    GameObject* c = cement.get();
    if (auto* col = c ? c->getComponent<Collider2D>() : nullptr) col->setEnabled(true);
    voice(25, &SoundManager::LoadCement);
    stopLoop();
    show(indi, true);
  });
}

void Truck5Working::AddCement() {
  GameObject* drum = mixer.get();
  if (auto* a = drum ? drum->getComponent<Animator>() : nullptr) a->setEnabled(true);
  Tweens::localMoveY(stand.get(), 1.52f, 2);
  Tweens::localMove(drum, {-3, 0.25f, 0}, 2);
  Tweens::localRotate(drum, -30, 2).onComplete(this, [this] {
    // Held tilted for a moment before the cement runs.
    Tweens::localRotate(mixer.get(), -30, 1).onComplete(this, [this] { pour(); });
  });
}

void Truck5Working::pour() {
  stopLoop();
  loopClip(&SoundManager::cementpour);
  GameObject* drum = mixer.get();
  if (auto* a = drum ? drum->getComponent<Animator>() : nullptr) a->setEnabled(false);
  play(cementparti);
  play(clouds);
  auto next = [this] { swingBack(); };
  GameObject* slab = cementslab.get();
  if (!slab) {
    callLater(3, next);
    return;
  }
  Tweens::moveY(slab, -4.85f, 1.5f);
  Tweens::scale(slab, 1, 2).delay(1).onComplete(this, next);
}

void Truck5Working::swingBack() {
  stop(cementparti);
  stop(clouds);
  stopLoop();
  effect2(&SoundManager::truckstart);
  show(bars, false);
  Tweens::localMoveY(stand.get(), 0, 1);
  GameObject* drum = mixer.get();
  Tweens::localMove(drum, {-2.95f, 0.5f, 0}, 1);
  Tweens::localRotate(drum, 0, 1).onComplete(this, [this] {
    Tweens::localRotate(mixer.get(), 0, 1).onComplete(this, [this] { leave(); });
  });
}

void Truck5Working::leave() {
  GameObject* t = gameObject();
  stopLoop();
  loopClip(&SoundManager::truckgo);
  lookDriving(t, true);
  tyres(t, true, 1);
  Tweens::moveX(t, -25, 3).ease(Ease::Linear).onComplete(this, [this] {
    tyres(gameObject(), false, 1);
    done_ = true;
    if (WorkingMain* w = site()) w->OnTruck5();
  });
}

}  // namespace hh
