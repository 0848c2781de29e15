/*
 * Sets the menu up when it opens and answers its buttons. start() shows a background, prepares
 * GameManager and the stored flags, then hands over to trainAnimation(), which runs on as one
 * timed sequence of moves and callbacks. OnPlay() leaves the menu through Toload() and the
 * SettingPopup on the camera. Both paths use the camera object that start() stores, so it has to
 * be found before the sequence is built.
 */
#include "menu/mainemenu.h"

#include <string>

#include "ads/ads_manager.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace hh {

int mainemenu::forbg = 0;

namespace {
SoundManager* sound() {
  return SoundManager::instance.get();
}

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void mainemenu::start() {
  if (forbg >= 0 && forbg < int(Bgs.size())) show(Bgs[size_t(forbg)], true);
  // Moves on even when Bgs has no entry for the index, so the cycle 0, 1, 2, 0 does not depend on
  // how many backgrounds are filled in.
  forbg = forbg >= 2 ? 0 : forbg + 1;

  if (Camera* c = Camera::main()) cam = c->gameObject();
  // One pointer only is all the engine reads, so there is no multi-touch to switch off.
  App::setScreenSleepTimeout(-1);

  GameManager* gm = GameManager::Instance();
  gm->loading = 1;
  if (Prefs::getInt(stored_keys::kFirstStartDone) != 1) {
    // One batch of the store; the guard goes last so it never stands without the unlocks.
    Prefs::setInt(stored_keys::houseUnlocked(1), 1);
    Prefs::setInt(stored_keys::houseExpanded(1), 1);
    for (int n = 1; n <= 8; ++n) Prefs::setInt(stored_keys::truckInHouse(1, n), 1);
    Prefs::setInt(stored_keys::kFirstStartDone, 1);
  }
  gm->work = Prefs::getInt(stored_keys::kSiteStep);
  // Taken only while the flag reads 0; it becomes 1 at once, so later starts leave construction as
  // they find it.
  if (Prefs::getInt(stored_keys::voiceLine(1)) == 0) {
    gm->construction = true;
    Prefs::setInt(stored_keys::voiceLine(1), 1);
  }
  trainAnimation();
}

void mainemenu::driveWheels(bool on) {
  GameObject* t = train.get();
  if (auto* tc = t ? t->getComponent<TruckControl>() : nullptr) tc->AnimationControlTyre2(on, 1);
}

void mainemenu::trainAnimation() {
  GameObject* t = train.get();
  if (!t) return;
  // Captures nothing, so it can be called here and also copied into the callback that restarts the
  // sounds after the stop.
  auto engineOn = [] {
    if (SoundManager* sm = sound()) {
      sm->PlayLoop(sm->train2);
      sm->PlayLooptracks();
    }
  };
  driveWheels(true);
  engineOn();
  // The steps follow one another: 2 seconds for the train, 7 for the camera, 2 of waiting and 3
  // for the departure, so LastTrain appears about 14 seconds after the start.
  Tweens::sequence(this)
      .then(Tweens::moveX(t, 0, 2).ease(Ease::Linear))
      .call([this] { driveWheels(true); })
      .then(Tweens::moveX(cam.get(), 32, 7).ease(Ease::Linear))
      .call([this] {
        show(train1, false);
        show(train2, true);
        driveWheels(false);
        if (SoundManager* sm = sound()) {
          sm->StopLoop();
          if (auto* tracks = sm->ForTracks.get()) tracks->stop();
        }
      })
      // The train's pause at the station.
      .wait(2)
      .call([this, engineOn] {
        show(train2, false);
        show(train1, true);
        driveWheels(true);
        engineOn();
      })
      .then(Tweens::localMoveX(t, 20, 3).ease(Ease::Linear))
      .call([this] { show(LastTrain, true); });
}

void mainemenu::OnPlay() {
  // Locked first, so that a second tap does not run Toload() again.
  if (GameObject* p = playbtn.get())
    if (auto* b = p->getComponent<UIButton>()) b->interactable = false;
  for (const ObjectRef* o :
       {&setbtn, &privacybtn, &rateusbtn, &NoAds, &moregames, &exit, &grownups})
    show(*o, false);
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->buttonClick);
  Toload();
}

void mainemenu::Toload() {
  GameObject* c = cam.get();
  // The stored camera object may be gone or never found; the current main camera then stands in
  // for it.
  if (!c)
    if (Camera* m = Camera::main()) c = m->gameObject();
  if (auto* sp = c ? c->getComponent<SettingPopup>() : nullptr) sp->nextforload();
}

void mainemenu::ForRateUs() {
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->buttonClick);
}

void mainemenu::RateYes() {
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->buttonClick);
}

void mainemenu::RateNo() {
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->buttonClick);
}

void mainemenu::PrivacyShow() {
  if (SoundManager* sm = sound()) sm->PlayEffect(sm->buttonClick);
}

void mainemenu::ShowAd() {
  if (AdsManager* a = AdsManager::instance.get()) a->ShowAd();
}

void trainstop::soundstart() {
  if (SoundManager* sm = sound()) sm->PlayLooptracks();
}

void trainstop::soundoff() {
  if (SoundManager* sm = sound()) {
    sm->StopLooptrack();
    sm->StopLoop();
  }
}

}  // namespace hh
