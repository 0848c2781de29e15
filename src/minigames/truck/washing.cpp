#include "minigames/truck/washing.h"

#include <string>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "minigames/rules.h"
#include "minigames/truck/fuel_drag.h"
#include "minigames/truck/washcol.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace hh {

namespace {

// The wash's rules: the foam gun, the brush and the sprayer come in one after another, each
// phase ends a fixed time after its first touch, then the driver walks to the clean truck.
constexpr float kWashStartDelay = 2.6f;  // seconds after the scene opens until the foam gun comes
constexpr float kFoamHintFirst = 1;      // seconds the foam hint shows at the scene's start
constexpr float kFoamHintSeconds = 2;    // seconds the foam hint shows once the gun is in
constexpr float kPhaseSeconds = 5;       // seconds from a phase's first touch to its end
constexpr float kDirtFadeStep = 0.01f;   // alpha the dirt layer loses per area brushed or rinsed
// The tools glide in from off screen to where a finger takes them, and leave the same way (world
// x, seconds). The foam gun parks a moment before it leaves.
constexpr float kFoamGunInX = 7.8f;
constexpr float kFoamGunInSeconds = 2;
constexpr Vec3 kFoamGunPark{7.8f, 1.32f, 0};
constexpr float kFoamGunGoneX = 20;
constexpr float kBrushInX = -8;
constexpr float kBrushGoneX = -20;
constexpr float kSprayerInX = 8;
constexpr float kSprayerGoneX = 18;
constexpr float kToolMoveSeconds = 1;   // seconds a tool takes to come in, park or rinse away
constexpr float kToolLeaveSeconds = 2;  // seconds the foam gun and the brush take to leave
// The driver walks to the clean truck, then jumps into the cab, shrinking as he goes.
constexpr float kDriverShrinkSeconds = 0.5f;
constexpr float kDriverJumpPower = 1;  // world units above the straight line
constexpr int kDriverJumps = 1;
constexpr float kDriverJumpSeconds = 0.5f;
constexpr float kTruckGoneX = 22;      // world x where the clean truck has driven off
constexpr float kDriveOffSeconds = 4;  // seconds it takes to get there
// Voice lines (stored_keys::voiceLine numbers): the wash starts, then each tool is ready.
constexpr int kVoiceWashStart = 27;
constexpr int kVoiceFoam = 28;
constexpr int kVoiceBrush = 29;
constexpr int kVoiceRinse = 30;
constexpr int kRandomCheers = 17;   // a random cheer is one of the first this many celebrations
constexpr int kRinseDoneCheer = 5;  // the celebration played when the truck is clean
// The house's ad counter is set to this when the wash hands over to truck 4, and after the last.
constexpr int kAdCounterAfterWash = 5;
constexpr int kLastTruck = 5;  // the last of a house's six trucks (0..5)
constexpr int kHouses = 8;     // the last truck of a house unlocks the next, up to this many

// Trucks 1, 3 and 5 go on to the balloons before the next truck.
bool balloonsAfter(int truck) {
  return truck == 1 || truck == 3 || truck == kLastTruck;
}

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void showChild(const ObjectRef& o, int i, bool on) {
  GameObject* g = o.get();
  if (GameObject* c = g ? g->child(i) : nullptr) c->setActive(on);
}

void enableCollider(const ObjectRef& o, bool on) {
  GameObject* g = o.get();
  if (auto* c = g ? g->getComponent<Collider2D>() : nullptr) c->setEnabled(on);
}

FuelDrag* dragOf(const ObjectRef& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<FuelDrag>() : nullptr;
}

SoundManager* sound() {
  return SoundManager::instance.get();
}

void stopLoop() {
  if (SoundManager* sm = sound()) sm->StopLoop();
}

// An index outside the loaded list plays nothing, so callers need not know how many clips there
// are.
void cheer(int i) {
  SoundManager* sm = sound();
  if (sm && i >= 0 && i < int(sm->Celebrations.size())) sm->PlayEffect(sm->Celebrations[size_t(i)]);
}

void randomCheer() {
  cheer(Random::range(0, kRandomCheers));
}

template <class T>
bool has(const std::vector<T>& v, int i) {
  return i >= 0 && i < int(v.size());
}

// Returns a copy of the entry, or an empty value for a bad index; the handles taken from short
// lists are then simply null and later steps skip them.
template <class T>
T pick(const std::vector<T>& v, int i) {
  return has(v, i) ? v[size_t(i)] : T{};
}

}  // namespace

void Washing::start() {
  const int t = GameManager::Instance()->TruckChoosed;
  truck = pick(Trucks, t);
  dirt = pick(DirtLAyers, t);
  clean = pick(CleanLayer, t);
  truck2 = pick(MovingTrucks, t);
  show(truck, true);
  state_ = DebugStateEntry("wash", [this] {
    return nlohmann::json{{"washTarget", target},
                          {"washPhasesEnded", int(first) + int(second) + int(third)}};
  });
  if (isrust) return;
  GameObject* tr = truck.get();
  GameObject* areas = tr ? tr->child(0) : nullptr;
  target = areas ? areas->childCount() : 0;
  invoke(&Washing::WashStart, kWashStartDelay);
  invoke(&Washing::indifoamoff, kFoamHintFirst);
}

void Washing::indifoamoff() {
  GameObject* hint = indifoam.get();
  if (GameObject* group = hint ? hint->parent() : nullptr) group->setActive(false);
}

void Washing::WashStart() {
  if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoiceWashStart), sm->Wash1);
  Tweens::moveX(foamer.get(), kFoamGunInX, kFoamGunInSeconds).onComplete(this, [this] {
    if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoiceFoam), sm->Wash2);
    enableCollider(foamer, true);
    if (FuelDrag* d = dragOf(foamer)) d->SetIndi();
    GameObject* hint = indifoam.get();
    if (GameObject* group = hint ? hint->parent() : nullptr) group->setActive(true);
    invoke(&Washing::indifoamoff, kFoamHintSeconds);
    show(indirt, true);
  });
}

// Stops at the smaller of target and the current child count, so it does nothing before start has
// counted the areas or when the truck is missing.
void Washing::forEachArea(void (*fn)(GameObject*)) {
  GameObject* tr = truck.get();
  GameObject* areas = tr ? tr->child(0) : nullptr;
  if (!areas) return;
  for (int i = 0; i < target && i < areas->childCount(); ++i) fn(areas->child(i));
}

void Washing::OnFoaming() {
  if (first) return;
  first = true;
  invoke(&Washing::Afterfoam, kPhaseSeconds);
}

void Washing::reportBubbles(GameObject* tool) {
  for (const auto& ref : {bubbles, bubbles2}) {
    ParticleSystem* ps = ref.get();
    if (!ps) continue;
    // Moves the emitter before playing it, so the bubbles start at the tool; with no tool they
    // play where they already are.
    if (tool) ps->gameObject()->setPosition(tool->position());
    ps->play();
  }
}

void Washing::lowerDirt() {
  GameObject* d = dirt.get();
  if (auto* r = d ? d->getComponent<SpriteRenderer>() : nullptr)
    r->tint = {1, 1, 1, r->tint.a - kDirtFadeStep};
}

void Washing::OnBrushing() {
  if (!second) {
    second = true;
    invoke(&Washing::Afterbrush, kPhaseSeconds);
  }
  reportBubbles(Brusher.get());
  lowerDirt();
}

void Washing::OnSpraying() {
  if (!third) {
    third = true;
    invoke(&Washing::Afterspray, kPhaseSeconds);
  }
  lowerDirt();
  reportBubbles(sprayer.get());
}

void Washing::Afterfoam() {
  stopLoop();
  IsDone = true;
  show(indifoam, false);
  show(inditrucks, false);
  show(indirt, false);
  forEachArea([](GameObject* a) {
    if (auto* w = a ? a->getComponent<Washcol>() : nullptr) w->SetAllOn();
  });
  GameObject* gun = foamer.get();
  if (!gun) return;
  GameObject* emitter = gun->child(5);
  if (auto* ps = emitter ? emitter->getComponent<ParticleSystem>() : nullptr) ps->stop();
  if (FuelDrag* d = gun->getComponent<FuelDrag>()) d->placed = true;
  Tweens::move(gun, kFoamGunPark, kToolMoveSeconds).onComplete(this, [this] {
    randomCheer();
    Tweens::moveX(foamer.get(), kFoamGunGoneX, kToolLeaveSeconds).onComplete(this, [this] {
      IsDone = false;
    });
    Tweens::moveX(Brusher.get(), kBrushInX, kToolMoveSeconds).onComplete(this, [this] {
      if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoiceBrush), sm->Wash3);
      if (FuelDrag* d = dragOf(Brusher)) d->SetIndi();
      enableCollider(Brusher, true);
    });
  });
}

void Washing::Afterbrush() {
  if (IsDone) return;
  stopLoop();
  IsDone = true;
  show(inditrucks2, false);
  show(indibrush, false);
  show(indirt, false);
  show(indilt, false);
  forEachArea([](GameObject* a) {
    if (auto* w = a ? a->getComponent<Washcol>() : nullptr) w->SetOn50();
  });
  GameObject* brush = Brusher.get();
  if (!brush) return;
  showChild(Brusher, 0, false);
  if (auto* a = brush->getComponent<Animator>()) a->setEnabled(true);
  randomCheer();
  if (FuelDrag* d = brush->getComponent<FuelDrag>()) d->placed = true;
  Tweens::moveX(brush, kBrushInX, kToolMoveSeconds).onComplete(this, [this] {
    Tweens::moveX(Brusher.get(), kBrushGoneX, kToolLeaveSeconds).onComplete(this, [this] {
      IsDone = false;
    });
    Tweens::moveX(sprayer.get(), kSprayerInX, kToolMoveSeconds).onComplete(this, [this] {
      if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(kVoiceRinse), sm->Wash4);
      enableCollider(sprayer, true);
      if (FuelDrag* d = dragOf(sprayer)) d->SetIndi();
    });
  });
}

void Washing::Afterspray() {
  if (IsDone) return;
  stopLoop();
  IsDone = true;
  show(inditrucks2, false);
  show(indispray, false);
  show(indirt, false);
  forEachArea([](GameObject* a) {
    if (auto* w = a ? a->getComponent<Washcol>() : nullptr) w->SetOn00();
  });
  Log::info("completed");
  showChild(sprayer, 0, false);
  show(dirt, false);
  if (FuelDrag* d = dragOf(sprayer)) d->placed = true;
  cheer(kRinseDoneCheer);
  Tweens::moveX(sprayer.get(), kSprayerInX, kToolMoveSeconds).onComplete(this, [this] {
    Depart();
    Tweens::moveX(sprayer.get(), kSprayerGoneX, kToolMoveSeconds);
  });
}

void Washing::RustComplete() {
  Depart();
}

void Washing::Depart() {
  GameObject* c = clean.get();
  if (auto* a = c ? c->getComponent<Animator>() : nullptr) a->setEnabled(true);
  GameObject* driver = character1.get();
  if (!driver) return;
  const int t = GameManager::Instance()->TruckChoosed;
  const float x = has(ForX, t) ? ForX[size_t(t)] : driver->position().x;
  const float seconds = (x - driver->position().x) / kDriverWalkSpeed;
  Tweens::moveX(driver, x, seconds).ease(Ease::Linear).onComplete(this, [this] {
    GameObject* d = character1.get();
    if (!d) return;
    if (SoundManager* sm = sound()) sm->PlayEffect2(sm->jump);
    const int t2 = GameManager::Instance()->TruckChoosed;
    const Vec3 seat = has(JumPos, t2) ? JumPos[size_t(t2)] : d->position();
    Tweens::scale(d, kDriverScaleInCab, kDriverShrinkSeconds);
    Tweens::jump(d, seat, kDriverJumpPower, kDriverJumps, kDriverJumpSeconds)
        .onComplete(this, [this] { DriverLanded(); });
  });
}

void Washing::DriverLanded() {
  const int t = GameManager::Instance()->TruckChoosed;
  if (t == 3) show(Rails, true);
  GameObject* d = character1.get();
  if (d) d->setActive(false);
  show(truck2, true);
  show(clean, false);
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->truckstart);
  if (!d) return;
  const Vec3 seat = has(JumPos, t) ? JumPos[size_t(t)] : d->position();
  Tweens::jump(d, seat, kDriverJumpPower, kDriverJumps, kDriverJumpSeconds)
      .onComplete(this, [this] { DriveOff(); });
}

void Washing::DriveOff() {
  if (ParticleSystem* w = win1.get()) w->play();
  SoundManager* sm = sound();
  if (sm) sm->PlayLoop(sm->truckgo);
  GameObject* tr = truck.get();
  if (auto* tc = tr ? tr->getComponent<TruckControl>() : nullptr)
    tc->AnimationControlTyre2(true, 1);
  if (sm) sm->PlayEffect2(sm->t1);
  Tweens::moveX(tr, kTruckGoneX, kDriveOffSeconds).ease(Ease::Linear).onComplete(this, [this] {
    Progress();
  });
}

void Washing::Progress() {
  GameManager* gm = GameManager::Instance();
  const int t = gm->TruckChoosed;
  const int h = gm->HouseChoosed;
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->loading);
  gm->loading = 3;
  invoke(&Washing::Toload, kCurtainSeconds);
  if (balloonsAfter(t)) {
    gm->minigame = true;
    gm->mini = t;
  }
  if (hh::loading* l = loading.get()) l->LoadDisable();
  const std::string adCounter = stored_keys::houseAdCounter(h + 1);
  if (t < kLastTruck) {
    if (GameObject* next = pick(Trucks, t + 1).get())
      Prefs::setInt(stored_keys::truckInHouse(next->name(), h + 1), 1);
    gm->TruckChoosed = t + 1;
    gm->loading = 3;
    if (gm->TruckChoosed == 4) Prefs::setInt(adCounter, kAdCounterAfterWash);
  }
  if (t == kLastTruck) {
    Prefs::setInt(adCounter, kAdCounterAfterWash);
    gm->TruckChoosed = 0;
    gm->loading = 1;
    if (h + 2 <= kHouses) Prefs::setInt(stored_keys::houseUnlocked(h + 2), 1);
  }
}

void Washing::Toload() {
  if (!GameManager::Instance()->minigame) {
    Camera* cam = Camera::main();
    if (auto* sp = cam ? cam->gameObject()->getComponent<SettingPopup>() : nullptr)
      sp->nextforload();
    return;
  }
  // Ends running tweens before the scene whose objects they move is replaced.
  Tweens::killAll();
  Scenes::load("7.BalloonCutscene2");
}

}  // namespace hh
