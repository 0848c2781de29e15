#include "ads/timer_checker.h"

#include "platform/time.h"

namespace hh {

Ref<TimerChecker> TimerChecker::instance;

void TimerChecker::awake() {
  if (instance) return;
  instance = this;
  keepAlive(gameObject());
}

void TimerChecker::update() {
  elapsedTime += Time::unscaledDeltaTime();
  // Only a closed interstitial clears it, so a longer interval arriving later waits for that.
  if (AdsTimer <= elapsedTime) canShowAd = true;
}

void TimerChecker::ResetValues() {
  canShowAd = false;
  elapsedTime = 0;
}

}  // namespace hh
