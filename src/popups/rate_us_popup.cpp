/*
 * Handles the star rating panel. Tapping a star stores the choice and reveals the rate button;
 * that button either thanks the player and closes after a short delay, or asks the parents' gate
 * before opening the store page. Each way of closing the panel also clears the game manager's
 * ForPause.
 */
#include "popups/rate_us_popup.h"

#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "popups/parents_gate.h"
#include "popups/store_links.h"

namespace hh {

namespace {
void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

// The index counts from 0: tapping index 2 turns three stars golden and the rest grey.
void rateUsPopUp::starsBtnClicked(int index) {
  for (size_t i = 0; i < rateBtns.size(); ++i)
    if (UIImage* img = rateBtns[i].get()) img->sprite = int(i) <= index ? goldenStar : greyStar;
  publicIndex = index;
  show(rateUsBtnObj, true);
}

void rateUsPopUp::onRateUsBtnClicked() {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->buttonClick);
  // Up to three stars stay inside the game, so no gate is needed; index 3 and above goes on to the
  // store.
  if (publicIndex <= 2) {
    show(thankYouObj, true);
    invoke(&rateUsPopUp::SetDisable2, 0.8f);
    show(rateUsBtnObj, false);
    return;
  }
  // The store page is a way out of the game: a grown-up opens it. A refused gate leaves the
  // panel with its stars and rate button as they were.
  ParentsGate::ensure()->Open(bindTo(this, [this] {
    App::openUrl(StoreLinks::get().appStorePage());
    GameManager::Instance()->ForPause = false;
    // Written only once the gate is passed, so a refusal does not count as rated.
    Prefs::setInt(stored_keys::kRated, 1);
    gameObject()->setActive(false);
    show(rateUsBtnObj, false);
  }));
}

void rateUsPopUp::update() {
  if (!ParentsGate::anyOpen() && Input::takeBack()) SetDisable();
}

void rateUsPopUp::SetIt() {
  for (const Ref<UIImage>& s : rateBtns)
    if (UIImage* img = s.get()) img->sprite = greyStar;
  GameManager::Instance()->ForPause = false;
}

void rateUsPopUp::closePanel() {
  show(thankYouObj, false);
  GameManager::Instance()->ForPause = false;
  gameObject()->setActive(false);
}

void rateUsPopUp::SetDisable() {
  // Drops the delayed close still waiting after a thank-you; otherwise it could shut a panel
  // opened again within 0.8 seconds.
  cancelInvoke(&rateUsPopUp::SetDisable2);
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->buttonClick);
  closePanel();
}

void rateUsPopUp::SetDisable2() {
  closePanel();
}

}  // namespace hh
