#include "minigames/truck/assemble.h"

#include <algorithm>
#include <cmath>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "minigames/rules.h"
#include "minigames/truck/dragassem.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

// The assembly's rules: parts come up the side bar three at a time, and once the last is in the
// driver walks to the vehicle, jumps into the cab and it drives off.
constexpr float kAssembleStartDelay = 2.6f;  // seconds after the scene opens until the hint
constexpr float kSecondVoiceDelay = 2.5f;    // seconds between the two opening voice lines
constexpr int kVoiceAssemble = 2;            // voice lines (stored_keys::voiceLine numbers)
constexpr int kVoiceAssembleNext = 3;
constexpr int kBarSlots = 3;              // parts shown on the side bar at once
constexpr float kBarSlideSeconds = 0.2f;  // seconds a part takes to slide up one slot
constexpr float kNextPartDelay = 0.5f;    // seconds after a part is placed until the next can move
constexpr int kPartsPerCheer = 4;         // every this many parts placed, a cheer
// The driver's jump into the cab: its power (world units above the straight line), jumps and
// seconds; then the driver shrinks into the seat.
constexpr float kDriverJumpPower = 3, kDriverJumpSeconds = 0.25f;
constexpr int kDriverJumps = 1;
constexpr float kDriverShrinkSeconds = 0.8f;
// The vehicle backs up to x 0 (the train at once) before it drives off to the right.
constexpr float kBackUpSeconds = 1.0f;
constexpr float kTrainBackUpSeconds = 0.1f;
constexpr float kGoneX = 20;           // world x where the vehicle has driven off
constexpr float kDriveOffSeconds = 3;  // seconds it takes to get there

void setActive(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void setMask(const ObjectRef& o, MaskInteraction m) {
  if (GameObject* g = o.get())
    if (auto* r = g->getComponent<SpriteRenderer>()) r->maskInteraction = m;
}

}  // namespace

void assemble::start() {
  GameManager* gm = GameManager::Instance();
  if (IsTrain && gm->ForTrain) {
    gm->TruckTemp = gm->TruckChoosed;
    gm->TruckChoosed = 0;
  }
  if (GameObject* bar = SideBar.get()) bar->setParent(nullptr, true);

  chosen = gm->TruckChoosed;
  const int vehicles = int(std::min(Trucks.size(), ListItems.size()));
  if (chosen < 0 || chosen >= vehicles) {
    // A train scene restarted after the truck was given back still shows its one vehicle.
    Log::info("assemble: no vehicle " + std::to_string(chosen) + " here, using vehicle 0");
    chosen = 0;
  }
  if (vehicles == 0) return;
  truck = Trucks[size_t(chosen)];

  items.clear();
  target = 0;
  if (GameObject* list = ListItems[size_t(chosen)].get()) {
    for (GameObject* c : list->children()) {
      items.emplace_back(c);
      ++target;
    }
  }
  for (int i = 0; i < std::min<int>(kBarSlots, target); ++i)
    if (GameObject* slot = i < int(positions.size()) ? positions[size_t(i)].get() : nullptr)
      items[size_t(i)]->setPosition(slot->position());

  if (GameObject* t = truck.get()) {
    t->setActive(true);
    if (GameObject* c1 = t->child(1)) c1->setActive(true);
  }
  showPart(counter);
  setActive(ListItems[size_t(chosen)], true);
  if (chosen == 3 || IsTrain) setActive(rails, true);
  invoke(&assemble::AssembleStart, kAssembleStartDelay);

  state_ = DebugStateEntry("assemble", [this] {
    return nlohmann::json{
        {"assembleVehicle", chosen}, {"assembleCounter", counter}, {"assembleTarget", target}};
  });
}

// The preview takes the look of the part to be placed now.
void assemble::showPart(int index) {
  GameObject* preview = indi.get();
  if (!preview || index < 0 || index >= target) return;
  GameObject* part = items[size_t(index)].get();
  auto* from = part ? part->getComponent<SpriteRenderer>() : nullptr;
  auto* to = preview->getComponent<SpriteRenderer>();
  if (!from || !to) return;
  to->sprite = from->sprite;
  to->size = from->size;
  preview->setLocalScale(part->localScale());
}

void assemble::AssembleStart() {
  if (Prefs::getInt(stored_keys::kAssemblyHintShown) == 1) {
    setActive(indihand, true);
  } else {
    Prefs::setInt(stored_keys::kAssemblyHintShown, 1);
    if (target > 0)
      if (auto* d = items[0]->getComponent<dragassem>()) d->SetPosition();
  }
  PlayVoiceLine(stored_keys::voiceLine(kVoiceAssemble),
                SoundManager::instance ? SoundManager::instance->Assembly1 : "");
  invoke(&assemble::nextsound, kSecondVoiceDelay);
}

void assemble::nextsound() {
  PlayVoiceLine(stored_keys::voiceLine(kVoiceAssembleNext),
                SoundManager::instance ? SoundManager::instance->Assembly2 : "");
}

// The parts from..to-1 slide up into the slots; `unclip` shows in full once it has arrived.
void assemble::advanceBar(int from, int to, int unclip) {
  ObjectRef shown = unclip >= 0 && unclip < target ? items[size_t(unclip)] : ObjectRef();
  for (int i = from; i < to; ++i) {
    GameObject* part = items[size_t(i)].get();
    GameObject* slot = positions.empty()
                           ? nullptr
                           : positions[size_t(std::min<int>(n, int(positions.size()) - 1))].get();
    ++n;
    if (!part || !slot) continue;
    Tweens::move(part, slot->position(), kBarSlideSeconds).ease(Ease::Linear).onComplete([shown] {
      setMask(shown, MaskInteraction::None);
    });
  }
}

void assemble::placing() {
  ++counter;
  if (counter >= target) {
    finale();
    return;
  }
  if (target - counter <= kBarSlots - 1)
    advanceBar(counter, target, target - 1);
  else
    advanceBar(counter, counter + kBarSlots, counter + kBarSlots - 1);
  invoke(&assemble::ColliderActive, kNextPartDelay);
  if (counter % kPartsPerCheer == 0) PlayRandomCheer();
}

void assemble::ColliderActive() {
  setActive(indihand, true);
  if (counter < target)
    if (GameObject* part = items[size_t(counter)].get())
      if (auto* c = part->getComponent<Collider2D>()) c->setEnabled(true);
  showPart(counter);
  // The next advanceBar must begin at the top slot again.
  n = 0;
}

void assemble::finale() {
  setActive(backpanel, false);
  PlayRandomCheer();
  GameObject* c = character.get();
  if (!c) return;
  c->setActive(true);
  const float partX = target > 0 && items[0] ? items[0]->position().x : c->position().x;
  const float seconds = std::fabs(partX - c->position().x) / kDriverWalkSpeed;
  const float stop = chosen < int(CharPos.size()) ? CharPos[size_t(chosen)] : c->position().x;
  Tweens::moveX(c, stop, seconds).ease(Ease::Linear).onComplete(this, [this] { boardVehicle(); });
}

void assemble::boardVehicle() {
  GameObject* c = character.get();
  if (!c) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->jump);
  const Vec3 cab = chosen < int(JumpPos.size()) ? JumpPos[size_t(chosen)] : c->position();
  Tweens::jump(c, cab, kDriverJumpPower, kDriverJumps, kDriverJumpSeconds).onComplete(this, [this] {
    backUp();
  });
  Tweens::scale(c, kDriverScaleInCab, kDriverShrinkSeconds);
}

void assemble::backUp() {
  setActive(character, false);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->truckstart);
  GameObject* t = truck.get();
  if (!t) return;
  if (GameObject* c0 = t->child(0)) c0->setActive(true);
  setActive(ListItems[size_t(chosen)], false);
  delay = IsTrain ? kTrainBackUpSeconds : kBackUpSeconds;
  if (auto* tc = t->getComponent<TruckControl>()) tc->AnimationControlTyre2(true, -1);
  Tweens::moveX(t, 0, delay).onComplete(this, [this] { driveOff(); });
}

void assemble::driveOff() {
  SoundManager* sm = SoundManager::instance.get();
  if (sm) sm->PlayLoop(sm->truckgo);
  if (ParticleSystem* p = win1.get()) p->play();
  if (ParticleSystem* p = win2.get()) p->play();
  GameObject* t = truck.get();
  if (!t) return;
  if (auto* tc = t->getComponent<TruckControl>()) tc->AnimationControlTyre2(true, 1);
  if (sm) sm->PlayEffect2(sm->t1);
  Prefs::setInt(stored_keys::kPlayedOnce, 1);
  Tweens::moveX(t, kGoneX, kDriveOffSeconds).ease(Ease::Linear).onComplete(this, [this] {
    closeCurtain();
  });
}

void assemble::closeCurtain() {
  invoke(&assemble::Toload, kCurtainSeconds);
  SoundManager* sm = SoundManager::instance.get();
  if (sm) sm->PlayEffect2(sm->loading);
  if (hh::loading* l = loading.get()) l->LoadDisable();
  GameManager::Instance()->loading = 4;
  if (sm) sm->StopLoop();
}

void assemble::Toload() {
  GameManager* gm = GameManager::Instance();
  if (IsTrain) {
    if (gm->ForTrain) {
      gm->TruckChoosed = gm->TruckTemp;
      gm->ForTrain = false;
      gm->loading = 9;
    }
  } else if (gm->TruckChoosed == 5) {
    // After truck 5 the flag makes the train scene's start() do its swap.
    gm->ForTrain = true;
  }
  if (auto* sp = gameObject()->getComponent<SettingPopup>()) sp->nextforload();
}

void assemble::ForReload() {
  GameManager* gm = GameManager::Instance();
  // Without this check a second call, or one from the truck scene, would overwrite TruckChoosed
  // with an old TruckTemp.
  if (!gm->ForTrain) return;
  gm->TruckChoosed = gm->TruckTemp;
  gm->ForTrain = false;
}

}  // namespace hh
