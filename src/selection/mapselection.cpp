/*
 * Runs two selection screens with one component, choosing the map or the truck setup by the active
 * scene index. Both setups draw attention to an item and block picks for a moment. A pick then
 * records its index in GameManager, plays a two-stage scale tween and ends in Toload, which asks
 * the camera's SettingPopup to go on. Locked items open through rewarded ads: one ad for a house,
 * a stored count of ads for all trucks of the chosen house. isSelected is shared by the opening
 * block and the picks, so one flag guards both.
 */
#include "selection/mapselection.h"

#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "popups/grown_up_ads.h"
#include "selection/mapunlock.h"

namespace hh {

namespace {

constexpr int kHouses = 8;
constexpr int kTrucks = 6;
constexpr int kAdsForAllTrucks = 3;
// A house opened since the last visit celebrates after a wait, longer for the far ones.
constexpr int kFirstFarHouse = 5;
constexpr float kNearCelebrationDelay = 2.5f;
constexpr float kFarCelebrationDelay = 5.0f;
constexpr float kPickBlockSeconds = 1.0f;  // picks wait this long after the screen opens
// A picked item grows to its peak, then settles a little smaller before the next scene.
constexpr float kHousePickPeak = 1.35f;
constexpr float kTruckPickPeak = 1.38f;
constexpr float kPickGrowSeconds = 0.3f;
constexpr float kPickSettle = 1.3f;
constexpr float kPickSettleSeconds = 0.2f;

void setShown(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// Silent when no SoundManager exists.
void clickSound() {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->buttonClick);
}

}  // namespace

// Does nothing for a null item or one without an Animator, so callers may pass either.
void playItemAnimation(GameObject* item) {
  if (!item) return;
  if (auto* a = item->getComponent<Animator>()) a->setEnabled(true);
}

void mapselection::start() {
  const int scene = Scenes::activeIndex();
  if (scene == 1) {
    startMap();
  } else if (scene == 2) {
    startTrucks();
  }
}

void mapselection::startMap() {
  GameManager::Instance()->loading = 2;
  // Goes from the last house down and stops at the first unlocked one, so just the furthest open
  // house draws attention. With houses 1 to 3 open, that is house 3, at items[2].
  for (int k = kHouses; k >= 1; --k) {
    if (Prefs::getInt(stored_keys::houseUnlocked(k)) != 1) continue;
    GameObject* item = k - 1 < int(items.size()) ? items[size_t(k - 1)].get() : nullptr;
    bringIntoView(item);
    if (Prefs::getInt(stored_keys::houseExpanded(k)) == 1) {
      playItemAnimation(item);
    } else {
      // A house opened since the last visit celebrates first, and the far ones take longer.
      choosed = k - 1;
      invoke(&mapselection::ChooseHouse,
             k >= kFirstFarHouse ? kFarCelebrationDelay : kNearCelebrationDelay);
    }
    break;
  }
  blockPicks();
}

void mapselection::startTrucks() {
  GameManager* gm = GameManager::Instance();
  // The key is set by SelectTruck, so the first truck draws attention until a truck has been
  // picked for this house.
  if (Prefs::getInt(stored_keys::firstTruck(gm->HouseChoosed)) == 0 && !items.empty())
    playItemAnimation(items[0].get());
  gm->loading = 3;
  blockPicks();
  // HouseChoosed counts from 0 while the stored ad counters count houses from 1, hence the + 1.
  TruckCounter = Prefs::getInt(stored_keys::houseAdCounter(gm->HouseChoosed + 1));
  showCounter();
  if (TruckCounter < kAdsForAllTrucks) setShown(Adsbutton, true);
}

void mapselection::ChooseHouse() {
  if (choosed >= 0 && choosed < int(items.size())) playItemAnimation(items[size_t(choosed)].get());
}

// Holds both picking and sideways scrolling until unblockPicks runs, so a press left over from the
// previous screen does not choose an item.
void mapselection::blockPicks() {
  isSelected = true;
  if (UIScrollView* v = bar.get()) v->horizontal = false;
  invoke(&mapselection::unblockPicks, kPickBlockSeconds);
}

void mapselection::unblockPicks() {
  isSelected = false;
  if (UIScrollView* v = bar.get()) v->horizontal = true;
}

void mapselection::showCounter() {
  if (UIText* t = counter.get())
    t->text =
        std::to_string(TruckCounter) + "/" + std::to_string(kAdsForAllTrucks) + " TIMES WATCHED";
}

// Scrolls only when the item sticks out of the view, and then centres it. For a view from 0 to
// 1000 and an item from 1200 to 1400, the offset changes by 500 - 1300 = -800.
void mapselection::bringIntoView(GameObject* item) {
  UIScrollView* v = bar.get();
  if (!v || !item) return;
  auto* view = v->gameObject()->getComponent<UIRect>();
  auto* r = item->getComponent<UIRect>();
  if (!view || !r) return;
  const Rect vr = view->referenceRect(), ir = r->referenceRect();
  if (ir.minX >= vr.minX && ir.maxX <= vr.maxX) return;
  v->setScrollX(v->scrollX() + (vr.center().x - ir.center().x));
}

void mapselection::pickTween(int x, float peak, void (mapselection::*then)()) {
  GameObject* item = items[size_t(x)].get();
  if (!item) return;
  // The callback holds a reference and asks it for the object again when the second tween starts,
  // instead of keeping a raw pointer across frames.
  ObjectRef o(item);
  Tweens::scale(item, peak, kPickGrowSeconds).onComplete(this, [this, o, then] {
    Tweens::scale(o.get(), kPickSettle, kPickSettleSeconds).onComplete(this, [this, then] {
      (this->*then)();
    });
  });
}

void mapselection::SelectHouse(int x) {
  if (isSelected || x < 0 || x >= int(items.size())) return;
  // Set before the tween starts, so a second press during the animation cannot change the choice
  // or load twice.
  isSelected = true;
  GameManager* gm = GameManager::Instance();
  gm->HouseChoosed = x;
  clickSound();
  Prefs::setInt(stored_keys::kFirstHouseChosen, 1);
  gm->ForUI = true;
  pickTween(x, kHousePickPeak, &mapselection::Toload);
}

void mapselection::SetBG(int x) {
  GameManager::Instance()->BG = x;
}

// Forgets the previous target first; if no pressed button with a parent is found, the name stays
// empty and UnlockOnVideo does nothing. The house is the parent of its lock button.
void mapselection::ToUnlock() {
  ToUnlockName.clear();
  ObjectToUnlock = nullptr;
  setShown(VideoAdPanel, true);
  GameObject* pressed = pressedButton.get();
  if (GameObject* house = pressed ? pressed->parent() : nullptr) {
    ObjectToUnlock = house;
    ToUnlockName = stored_keys::unlocked(house->name());
  }
}

void mapselection::PressOnWatchVideoAd() {
  // The panel closes before the ad is offered, while ToUnlockName and ObjectToUnlock stay set for
  // the reward callback.
  setShown(VideoAdPanel, false);
  offerRewardedAd("house ad", bindTo(this, [this] { UnlockOnVideo(); }));
}

void mapselection::UnlockOnVideo() {
  if (ToUnlockName.empty()) return;
  // The key is stored before the object is looked up, so the unlock lasts even if the house item
  // is gone. mapunlock reads the same key when the map next starts.
  Prefs::setInt(ToUnlockName, 1);
  if (GameObject* house = ObjectToUnlock.get()) {
    setItemInteractable(house, true);
    if (GameObject* lock = house->child(0)) lock->setActive(false);
  }
}

void mapselection::SelectTruck(int x) {
  if (isSelected || x < 0 || x >= int(items.size())) return;
  isSelected = true;
  GameManager* gm = GameManager::Instance();
  gm->TruckChoosed = x;
  gm->ForUI = true;
  Prefs::setInt(stored_keys::firstTruck(gm->HouseChoosed), 1);
  clickSound();
  pickTween(x, kTruckPickPeak, &mapselection::afterTruckPick);
}

void mapselection::afterTruckPick() {
  // Scheduled apart from the curtain, so loading goes ahead even when there is no curtain object.
  invoke(&mapselection::Toload, kCurtainSeconds);
  // The type is written hh::loading because the member named loading hides it inside this class.
  if (GameObject* l = loading.get())
    if (auto* curtain = l->getComponent<hh::loading>()) curtain->LoadDisable();
  setShown(Adsbutton, false);
}

void mapselection::OnAdbtnClicked() {
  setShown(Adsbutton, false);
  setShown(Adpopup, true);
}

void mapselection::OnWatchAdClicked() {
  offerRewardedAd("truck ad", bindTo(this, [this] { OnAdWatched(); }));
}

void mapselection::OnAdClosed() {
  setShown(Adsbutton, true);
  setShown(Adpopup, false);
}

// Counts one finished ad and saves it at once, so progress for this house carries over to later
// visits. With 2 already counted, the next ad makes 3 and the code goes on to open the trucks.
void mapselection::OnAdWatched() {
  const int house = GameManager::Instance()->HouseChoosed + 1;
  ++TruckCounter;
  Prefs::setInt(stored_keys::houseAdCounter(house), TruckCounter);
  showCounter();
  if (TruckCounter < kAdsForAllTrucks) return;
  setShown(Adsbutton, false);
  setShown(Adpopup, false);
  for (int t = 1; t <= kTrucks; ++t) {
    // Written before the item checks, so all six trucks are unlocked in the store even if items is
    // shorter or has gaps.
    Prefs::setInt(stored_keys::truckInHouse(t, house), 1);
    if (t - 1 >= int(items.size())) continue;
    GameObject* item = items[size_t(t - 1)].get();
    if (!item) continue;
    // Truck items have the open look as child 0 and the lock as child 1, unlike houses, whose
    // child 0 is the lock.
    if (GameObject* open = item->child(0)) open->setActive(true);
    if (GameObject* lock = item->child(1)) lock->setActive(false);
    setItemInteractable(item, true);
  }
}

// Both the house and the truck pick end here; without a main camera or its SettingPopup nothing is
// loaded.
void mapselection::Toload() {
  Camera* cam = Camera::main();
  GameObject* o = cam ? cam->gameObject() : nullptr;
  if (auto* sp = o ? o->getComponent<SettingPopup>() : nullptr) sp->nextforload();
}

}  // namespace hh
