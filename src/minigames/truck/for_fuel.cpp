#include "minigames/truck/for_fuel.h"

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "minigames/rules.h"
#include "minigames/truck/fuel_drag.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

// The fuel station's rules: the truck drives in and parks, the nozzle goes into the tank, three
// presses on the pump fill it, then the nozzle hops back and the truck drives off.
constexpr float kFuelStartDelay = 2.6f;      // seconds after the scene opens until the truck comes
constexpr float kDriveInSeconds = 3;         // seconds the truck takes to reach its parking place
constexpr float kTankHintSeconds = 2;        // seconds the hint takes to glide to the tank
constexpr float kPumpShowDelay = 1;          // seconds after the nozzle is in until the pump shows
constexpr float kPumpSeconds = 1;            // seconds one press on the pump runs
constexpr int kPumpPresses = 3;              // presses that fill the tank
constexpr Vec3 kNozzleHome{7.4f, 5.26f, 0};  // where the nozzle hops back to, world units
constexpr float kNozzleHopPower = 1;         // world units above the straight line
constexpr int kNozzleHops = 1;
constexpr float kNozzleHopSeconds = 1;
constexpr float kSettleSeconds = 1;    // seconds the full truck holds before it leaves
constexpr float kGoneX = 22;           // world x where the truck has driven off
constexpr float kDriveOffSeconds = 3;  // seconds it takes to get there
constexpr int kVoiceFuelStart = 4;     // voice lines (stored_keys::voiceLine numbers)
constexpr int kVoiceNozzle = 5;
constexpr int kVoicePump = 6;

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void showChild(GameObject* o, int i, bool on) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->setActive(on);
}

void enableAnimator(const ObjectRef& o, bool on) {
  GameObject* g = o.get();
  if (auto* a = g ? g->getComponent<Animator>() : nullptr) a->setEnabled(on);
}

TruckControl* controlOf(GameObject* truck) {
  return truck ? truck->getComponent<TruckControl>() : nullptr;
}

SoundManager* sound() {
  return SoundManager::instance.get();
}

template <class T>
bool has(const std::vector<T>& v, int i) {
  // Refuses negative indexes as well as those past the end, so an empty list refuses every index
  // and the caller falls back.
  return i >= 0 && i < int(v.size());
}

// Where the chosen truck parks; a truck without an entry stays where it is.
float parkingX(const std::vector<float>& xs, int t, GameObject* truck) {
  return has(xs, t) ? xs[size_t(t)] : truck->position().x;
}

}  // namespace

void ForFuel::start() {
  const int t = GameManager::Instance()->TruckChoosed;
  if (t == 3) show(rails, true);
  if (has(Trucks, t)) truck = Trucks[size_t(t)];
  if (has(TankIndi, t)) inditank = TankIndi[size_t(t)];
  show(truck, true);
  GameObject* nozzle = filler.get();
  if (auto* drag = nozzle ? nozzle->getComponent<FuelDrag>() : nullptr) drag->indi2 = inditank;
  invoke(&ForFuel::FuelStart, kFuelStartDelay);
  GameObject* hint = FuelIndi.get();
  if (GameObject* holder = hint ? hint->parent() : nullptr) holder->setActive(false);
}

void ForFuel::FuelStart() {
  GameObject* tr = truck.get();
  if (!tr) return;
  showChild(tr, 1, true);
  showChild(tr, 0, false);
  if (TruckControl* tc = controlOf(tr)) tc->AnimationControlTyre2(true, 1);
  if (SoundManager* sm = sound()) {
    PlayVoiceLine(stored_keys::voiceLine(kVoiceFuelStart), sm->Fuel1);
    sm->PlayLoop(sm->truckgo);
  }
  const float x = parkingX(TruckPosx, GameManager::Instance()->TruckChoosed, tr);
  Tweens::moveX(tr, x, kDriveInSeconds).ease(Ease::Linear).onComplete(this, [this] { Arrived(); });
}

void ForFuel::Arrived() {
  GameObject* tr = truck.get();
  if (SoundManager* sm = sound()) sm->StopLoop();
  if (TruckControl* tc = controlOf(tr)) tc->AnimationControlTyre2(false, 1);
  GameObject* nozzle = filler.get();
  if (auto* c = nozzle ? nozzle->getComponent<Collider2D>() : nullptr) c->setEnabled(true);
  show(indifiller, true);
  showChild(tr, 1, false);
  showChild(tr, 0, true);
  if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoiceNozzle), sm->Fuel2);

  GameObject* hint = FuelIndi.get();
  if (!hint) return;
  if (GameObject* holder = hint->parent()) holder->setActive(true);
  const int t = GameManager::Instance()->TruckChoosed;
  GameObject* marker = has(Tankindidumy, t) ? Tankindidumy[size_t(t)].get() : nullptr;
  const Vec3 to = marker ? marker->position() : hint->position();
  ObjectRef h(hint);
  Tweens::move(hint, to, kTankHintSeconds).ease(Ease::Linear).onComplete([h] {
    GameObject* g = h.get();
    if (!g) return;
    g->setActive(false);
    if (GameObject* holder = g->parent()) holder->setActive(false);
  });
}

void ForFuel::OnCollision() {
  show(indifiller, false);
  show(inditank, false);
  invoke(&ForFuel::OnCollision2, kPumpShowDelay);
  if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoicePump), sm->Fuel3);
}

void ForFuel::OnCollision2() {
  show(pumpbtn, true);
  show(indibtn, true);
}

void ForFuel::Pump_Press() {
  GameObject* p = pump.get();
  if (auto* a = p ? p->getComponent<Animator>() : nullptr) {
    a->reset();
    a->play("fuelpump");
  }
  enableAnimator(needle, true);
  enableAnimator(animitem1, true);
  enableAnimator(animitem2, true);
  show(pumpbtn, false);
  show(indibtn, false);
  if (SoundManager* sm = sound()) {
    sm->PlayEffect2(sm->fuelpump);
    // Two names of one clip would only play it twice as loud.
    if (sm->fuelmachine != sm->fuelpump) sm->PlayEffect2(sm->fuelmachine);
  }
  invoke(&ForFuel::PumpStop, kPumpSeconds);
}

void ForFuel::PumpStop() {
  enableAnimator(animitem1, false);
  enableAnimator(animitem2, false);
  ++counter;
  if (counter < kPumpPresses) {
    enableAnimator(needle, false);
    show(indibtn, true);
    show(pumpbtn, true);
    return;
  }
  Log::info("compeleted");
  Tweens::jump(filler.get(), kNozzleHome, kNozzleHopPower, kNozzleHops, kNozzleHopSeconds)
      .onComplete(this, [this] {
        if (ParticleSystem* w = win1.get()) w->play();
        if (ParticleSystem* w = win2.get()) w->play();
        if (SoundManager* sm = sound()) {
          sm->PlayEffect2(sm->t1);
          PlayRandomCheer();
        }
      });
  GameObject* tr = truck.get();
  if (!tr) return;
  showChild(tr, 1, true);
  showChild(tr, 0, false);
  if (TruckControl* tc = controlOf(tr)) tc->ForScale();
  if (SoundManager* sm = sound()) sm->PlayEffect(sm->truckstart);
  Tweens::moveX(tr, parkingX(TruckPosx, GameManager::Instance()->TruckChoosed, tr), kSettleSeconds)
      .onComplete(this, [this] { DriveOff(); });
}

void ForFuel::DriveOff() {
  GameObject* tr = truck.get();
  if (!tr) return;
  if (SoundManager* sm = sound()) sm->PlayLoop(sm->truckgo);
  if (TruckControl* tc = controlOf(tr)) tc->AnimationControlTyre2(true, 1);
  Tweens::moveX(tr, kGoneX, kDriveOffSeconds).ease(Ease::Linear).onComplete(this, [this] {
    DrivenOff();
  });
}

void ForFuel::DrivenOff() {
  if (SoundManager* sm = sound()) sm->StopLoop();
  invoke(&ForFuel::Toload, kCurtainSeconds);
  if (hh::loading* l = loading.get()) l->LoadDisable();
  GameManager* gm = GameManager::Instance();
  gm->loading = gm->ForTrain ? 7 : gm->TruckChoosed == 1 ? 11 : 5;
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->loading);
}

void ForFuel::Toload() {
  Camera* cam = Camera::main();
  SettingPopup* sp = cam ? cam->gameObject()->getComponent<SettingPopup>() : nullptr;
  if (sp) sp->nextforload();
}

}  // namespace hh
