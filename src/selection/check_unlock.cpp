/*
 * Sells skin items for coins or for watched ads and remembers each sale as a stored 1 under the
 * item's key. CheckUnlock::Unlock hands the item's price, picture, key and ad count to the
 * Controller on the main camera, which keeps them as the current choice for its buttons. Paying
 * enough coins or reaching the ad count leads to AfterUnlocked, which calls back into the item
 * through OnAdUnlkock. CheckUnlock::OnUnlock is the direct route and bypasses the Controller. Both
 * routes take coins through the Coins component on the same camera.
 */
#include "selection/check_unlock.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "popups/grown_up_ads.h"
#include "selection/coins.h"

namespace hh {

namespace {

GameObject* mainCamera() {
  Camera* c = Camera::main();
  return c ? c->gameObject() : nullptr;
}

// Null when there is no main camera or it lacks a T, so callers test the result and skip their
// step.
template <class T>
T* onCamera() {
  GameObject* cam = mainCamera();
  return cam ? cam->getComponent<T>() : nullptr;
}

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void setText(const Ref<UIText>& t, const std::string& s) {
  if (UIText* x = t.get()) x->text = s;
}

}  // namespace

// ---- CheckUnlock ----

void CheckUnlock::start() {
  if (auto* img = gameObject()->getComponent<UIImage>()) thisitem = img->sprite;
  GameObject* parent = gameObject()->parent();
  // Without a parent this holds an empty string, not nullopt, so key() still counts the group as
  // recorded.
  group = parent ? parent->name() : std::string();
  if (GameObject* lock = gameObject()->child(0))
    if (auto* img = lock->getComponent<UIImage>()) img->sprite = thisitem;
  if (unlocked()) showUnlocked();
}

// Uses the recorded group so that moving the item under another parent later does not change its
// key. Before start has run, the current parent's name stands in.
std::string CheckUnlock::key() const {
  if (group) return stored_keys::skin(*group, gameObject()->name());
  GameObject* parent = gameObject()->parent();
  return stored_keys::skin(parent ? parent->name() : std::string(), gameObject()->name());
}

bool CheckUnlock::unlocked() const {
  return Prefs::getInt(key()) == 1;
}

// Children 0 and 1 are both hidden; child 0 is the one that start gave the item's picture.
void CheckUnlock::showUnlocked() {
  for (int i = 0; i < 2; ++i)
    if (GameObject* c = gameObject()->child(i)) c->setActive(false);
  if (auto* b = gameObject()->getComponent<UIButton>()) b->interactable = true;
}

void CheckUnlock::Unlock(GameObject* forlocks) {
  if (Controller* c = onCamera<Controller>())
    c->forUnlockpanel(ItemPrice, thisitem, key(), gameObject(), adwatch, forlocks);
}

void CheckUnlock::OnUnlock() {
  // An item that costs exactly the balance is not sold this way.
  if (GameManager::Instance()->Coins <= ItemPrice) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
  Log::info("HaveMoney");
  showUnlocked();
  Prefs::setInt(key(), 1);
  if (Coins* w = onCamera<Coins>()) w->RemoveCoins(ItemPrice);
}

void CheckUnlock::OnAdUnlkock() {
  showUnlocked();
  Prefs::setInt(key(), 1);
}

// ---- Controller ----

std::string Controller::adsLeftText(int left) {
  return "Watch Ad " + std::to_string(std::max(0, left)) + " More Times To Unlock The Item";
}

// Must run before the pop-up's buttons do anything: forBuyCoins and Watchad2 return early while
// currentselected is empty.
void Controller::forUnlockpanel(int price, const std::string& item, const std::string& current,
                                GameObject* lockr, int watchadtime, GameObject* anotherlock) {
  // The pop-up's picture keeps its own size: every swatch is drawn to the same square.
  if (UIImage* img = unlock.get()) img->sprite = item;
  setText(pricenew, std::to_string(price));
  setText(showprice, std::to_string(price));
  currentselected = current;
  currentprice = price;
  lockerimg = lockr;
  newlock = anotherlock;
  adcount = watchadtime;
  show(forNotEnoughCoinsPanel, false);
  // Comes after currentselected and adcount are set, since it reads both. With an ad count of 3
  // and 1 already stored, the text asks for 2 more.
  setText(times, adsLeftText(adcount - Prefs::getInt(stored_keys::adCount(currentselected))));
}

void Controller::forBuyCoins() {
  GameManager* gm = GameManager::Instance();
  if (currentselected.empty()) return;
  // A balance equal to the price is enough here, unlike in CheckUnlock::OnUnlock.
  if (gm->Coins >= currentprice) {
    // A purchase pays: the price leaves the wallet here as it does when buying directly.
    if (Coins* w = onCamera<Coins>()) w->RemoveCoins(currentprice);
    AfterUnlocked();
    return;
  }
  show(UnlockPopup, true);
  show(forNotEnoughCoinsPanel, true);
  if (Coins* w = onCamera<Coins>()) w->NotEnough();
}

// Adds coins without buying the item; forBuyCoins has to run again to spend them.
void Controller::ForCoinBuy() {
  show(forNotEnoughCoinsPanel, false);
  if (Coins* w = onCamera<Coins>()) w->AddCoins2(kTopUpCoins);
}

// Progress is stored per item key, so it survives closing the pop-up or choosing another item.
// With adcount 3 and a stored 2, this call writes 3 and unlocks.
void Controller::Watchad2() {
  if (currentselected.empty()) return;
  const std::string countKey = stored_keys::adCount(currentselected);
  const int n = Prefs::getInt(countKey);
  // A stored count that already reached the item's number, or passed it, has earned the item.
  if (n >= adcount) {
    AfterUnlocked();
    return;
  }
  Prefs::setInt(countKey, n + 1);
  setText(times, adsLeftText(adcount - (n + 1)));
  if (n + 1 == adcount) {
    setText(times, "Unlocked");
    AfterUnlocked();
  }
}

void Controller::unlockVideo() {
  offerRewardedAd("unlock pop-up", bindTo(this, [this] { Watchad2(); }));
}

void Controller::AfterUnlocked() {
  show(newlock, false);
  show(UnlockPopup, false);
  if (GameObject* item = lockerimg.get())
    if (auto* cu = item->getComponent<CheckUnlock>()) cu->OnAdUnlkock();
  // Written here as well, so the unlock is kept even if the item object is gone or has no
  // CheckUnlock.
  Prefs::setInt(currentselected, 1);
}

}  // namespace hh
