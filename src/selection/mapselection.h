#pragma once
// The controller of the house map (scene 1) and of the truck selection (scene 2): which item
// draws attention, picking an item, and opening locked ones with rewarded ads. It tells the two
// scenes apart by the active build index.

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace hh {

class mapselection : public Component {
 public:
  // The map's panel that offers an ad to open a locked house.
  ObjectRef VideoAdPanel;
  // Key written when that ad has been watched: the house item's name + "unlocked".
  std::string ToUnlockName;
  // Rewarded ads watched for the current house's trucks.
  int TruckCounter = 0;
  ObjectRef Adsbutton;
  ObjectRef Adpopup;
  ObjectRef WatchAdbtn;
  // Houses 1..8 on the map, trucks 1..6 on the truck selection; each has a button and an
  // animator.
  std::vector<ObjectRef> items;
  // The object carrying the scene's curtain.
  ObjectRef loading;
  ObjectRef content;
  Ref<UIScrollView> bar;
  Ref<UIText> counter;
  ObjectRef garage, selection;
  // The button pressed last; the lock buttons record themselves here before calling ToUnlock.
  ObjectRef pressedButton;

  void start() override;

  void SelectHouse(int x);
  void SetBG(int x);
  void ToUnlock();
  void PressOnWatchVideoAd();
  void UnlockOnVideo();
  void SelectTruck(int x);
  void OnAdbtnClicked();
  void OnWatchAdClicked();
  void OnAdClosed();
  void OnAdWatched();
  void Toload();

  // A pick is in progress or the scene is still settling, so presses are ignored.
  bool pickBlocked() const { return isSelected; }

 private:
  void startMap();
  void startTrucks();
  void ChooseHouse();
  void blockPicks();
  void unblockPicks();
  void showCounter();
  void bringIntoView(GameObject* item);
  void pickTween(int x, float peak, void (mapselection::*then)());
  void afterTruckPick();

  ObjectRef ObjectToUnlock;
  bool isSelected = false;
  int choosed = 0;
};

// Opens the animator of an item so its attention animation plays.
void playItemAnimation(GameObject* item);

}  // namespace hh
