#include "minigames/truck/washing.h"

#include <string>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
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

void cheer(int i) {
  SoundManager* sm = sound();
  if (sm && i >= 0 && i < int(sm->Celebrations.size())) sm->PlayEffect(sm->Celebrations[size_t(i)]);
}

void randomCheer() {
  cheer(Random::range(0, 17));
}

template <class T>
bool has(const std::vector<T>& v, int i) {
  return i >= 0 && i < int(v.size());
}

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
  invoke(&Washing::WashStart, 2.6f);
  invoke(&Washing::indifoamoff, 1);
}

void Washing::indifoamoff() {
  GameObject* hint = indifoam.get();
  if (GameObject* group = hint ? hint->parent() : nullptr) group->setActive(false);
}

void Washing::WashStart() {
  if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(27), sm->Wash1);
  Tweens::moveX(foamer.get(), 7.8f, 2).onComplete(this, [this] {
    if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(28), sm->Wash2);
    enableCollider(foamer, true);
    if (FuelDrag* d = dragOf(foamer)) d->SetIndi();
    GameObject* hint = indifoam.get();
    if (GameObject* group = hint ? hint->parent() : nullptr) group->setActive(true);
    invoke(&Washing::indifoamoff, 2);
    show(indirt, true);
  });
}

void Washing::forEachArea(void (*fn)(GameObject*)) {
  GameObject* tr = truck.get();
  GameObject* areas = tr ? tr->child(0) : nullptr;
  if (!areas) return;
  for (int i = 0; i < target && i < areas->childCount(); ++i) fn(areas->child(i));
}

void Washing::OnFoaming() {
  if (first) return;
  first = true;
  invoke(&Washing::Afterfoam, 5);
}

void Washing::reportBubbles(GameObject* tool) {
  for (const auto& ref : {bubbles, bubbles2}) {
    ParticleSystem* ps = ref.get();
    if (!ps) continue;
    if (tool) ps->gameObject()->setPosition(tool->position());
    ps->play();
  }
}

void Washing::lowerDirt() {
  GameObject* d = dirt.get();
  if (auto* r = d ? d->getComponent<SpriteRenderer>() : nullptr)
    r->tint = {1, 1, 1, r->tint.a - 0.01f};
}

void Washing::OnBrushing() {
  if (!second) {
    second = true;
    invoke(&Washing::Afterbrush, 5);
  }
  reportBubbles(Brusher.get());
  lowerDirt();
}

void Washing::OnSpraying() {
  if (!third) {
    third = true;
    invoke(&Washing::Afterspray, 5);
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
  Tweens::move(gun, {7.8f, 1.32f, 0}, 1).onComplete(this, [this] {
    randomCheer();
    Tweens::moveX(foamer.get(), 20, 2).onComplete(this, [this] { IsDone = false; });
    Tweens::moveX(Brusher.get(), -8, 1).onComplete(this, [this] {
      if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(29), sm->Wash3);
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
  Tweens::moveX(brush, -8, 1).onComplete(this, [this] {
    Tweens::moveX(Brusher.get(), -20, 2).onComplete(this, [this] { IsDone = false; });
    Tweens::moveX(sprayer.get(), 8, 1).onComplete(this, [this] {
      if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(30), sm->Wash4);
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
  cheer(5);
  Tweens::moveX(sprayer.get(), 8, 1).onComplete(this, [this] {
    Depart();
    Tweens::moveX(sprayer.get(), 18, 1);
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
  const float seconds = (x - driver->position().x) / 6;
  Tweens::moveX(driver, x, seconds).ease(Ease::Linear).onComplete(this, [this] {
    GameObject* d = character1.get();
    if (!d) return;
    if (SoundManager* sm = sound()) sm->PlayEffect2(sm->jump);
    const int t2 = GameManager::Instance()->TruckChoosed;
    const Vec3 seat = has(JumPos, t2) ? JumPos[size_t(t2)] : d->position();
    Tweens::scale(d, 0.2f, 0.5f);
    Tweens::jump(d, seat, 1, 1, 0.5f).onComplete(this, [this] { DriverLanded(); });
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
  Tweens::jump(d, seat, 1, 1, 0.5f).onComplete(this, [this] { DriveOff(); });
}

void Washing::DriveOff() {
  if (ParticleSystem* w = win1.get()) w->play();
  SoundManager* sm = sound();
  if (sm) sm->PlayLoop(sm->truckgo);
  GameObject* tr = truck.get();
  if (auto* tc = tr ? tr->getComponent<TruckControl>() : nullptr)
    tc->AnimationControlTyre2(true, 1);
  if (sm) sm->PlayEffect2(sm->t1);
  Tweens::moveX(tr, 22, 4).ease(Ease::Linear).onComplete(this, [this] { Progress(); });
}

void Washing::Progress() {
  GameManager* gm = GameManager::Instance();
  const int t = gm->TruckChoosed;
  const int h = gm->HouseChoosed;
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->loading);
  gm->loading = 3;
  invoke(&Washing::Toload, 3);
  if (t == 1 || t == 3 || t == 5) {
    gm->minigame = true;
    gm->mini = t;
  }
  if (hh::loading* l = loading.get()) l->LoadDisable();
  const std::string adCounter = stored_keys::houseAdCounter(h + 1);
  if (t <= 4) {
    if (GameObject* next = pick(Trucks, t + 1).get())
      Prefs::setInt(stored_keys::truckInHouse(next->name(), h + 1), 1);
    gm->TruckChoosed = t + 1;
    gm->loading = 3;
    if (gm->TruckChoosed == 4) Prefs::setInt(adCounter, 5);
  }
  if (t == 5) {
    Prefs::setInt(adCounter, 5);
    gm->TruckChoosed = 0;
    gm->loading = 1;
    if (h <= 6) Prefs::setInt(stored_keys::houseUnlocked(h + 2), 1);
  }
}

void Washing::Toload() {
  if (!GameManager::Instance()->minigame) {
    Camera* cam = Camera::main();
    if (auto* sp = cam ? cam->gameObject()->getComponent<SettingPopup>() : nullptr)
      sp->nextforload();
    return;
  }
  Tweens::killAll();
  Scenes::load("7.BalloonCutscene2");
}

}  // namespace hh
