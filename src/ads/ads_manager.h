#pragma once
// The ad service of the game: banners, interstitials, rewarded and app-open ads under the remote
// flags and the interstitial interval.

#include "platform/callback.h"
#include "platform/object.h"

namespace hh {

class AdsManager : public Component {
 public:
  static Ref<AdsManager> instance;

  // Interstitial requests made by the game (the curtain and the back operation).
  int showAdRequests = 0;

  void awake() override;
  // Shows an interstitial when one is ready and the flags and interval allow it; never blocks.
  void ShowAd();
  // Shows a rewarded ad; `reward` runs once, only when the reward is earned.
  void ShowRewardedAd(Callback reward);
};

}  // namespace hh
