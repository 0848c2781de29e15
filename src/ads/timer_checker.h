#pragma once
// The interstitial interval: an interstitial may show once `AdsTimer` seconds of real time have
// passed since the last one closed.

#include "platform/object.h"

namespace hh {

class TimerChecker : public Component {
 public:
  // The first timer created; later copies stay unregistered in their scenes.
  static Ref<TimerChecker> instance;

  // Minimum seconds between interstitials; replaced by the remote interval when it arrives.
  float AdsTimer = 30.0f;
  // Unscaled seconds since the last reset, so a paused game still counts.
  float elapsedTime = 0;
  bool canShowAd = false;

  void awake() override;
  void update() override;
  void ResetValues();
};

}  // namespace hh
