#pragma once
// The main menu: one of three backgrounds in turn, a short train ride with the camera following,
// the first-launch unlocks, and the play button that leads to the house map.

#include <vector>

#include "ads/ad_placements.h"
#include "platform/object.h"

namespace hh {

class mainemenu : public Component {
 public:
  // Read and cleared by the interstitial placement when its object shows; the menu never sets it.
  static inline bool& noads = ShowInterAd::noads;
  // Which background the next visit shows; starts at 0 in every run of the process.
  static int forbg;

  int number = 1;
  ObjectRef setbtn, privacybtn, rateusbtn, NoAds, moregames, exit, grownups;
  ObjectRef settingpanel;
  ObjectRef playbtn;
  ObjectRef loading;
  ObjectRef temp;
  // Carries a TruckControl for its wheels.
  ObjectRef train;
  ObjectRef train2, train1;
  ObjectRef LastTrain;
  std::vector<ObjectRef> Bgs;

  void start() override;

  void OnPlay();
  void Toload();
  void ForRateUs();
  void RateYes();
  void RateNo();
  void PrivacyShow();
  void ShowAd();

 private:
  void trainAnimation();
  void driveWheels(bool on);

  ObjectRef cam;
};

// On the train, for its animation events.
class trainstop : public Component {
 public:
  void soundstart();
  void soundoff();
};

}  // namespace hh
