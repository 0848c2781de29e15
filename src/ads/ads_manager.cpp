#include "ads/ads_manager.h"

#include "platform/log.h"

namespace hh {

Ref<AdsManager> AdsManager::instance;

void AdsManager::awake() {
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  keepAlive(gameObject());
}

void AdsManager::ShowAd() {
  ++showAdRequests;
  Log::info("ShowAd: no ad network is connected yet");
}

void AdsManager::ShowRewardedAd(Callback) {
  Log::info("ShowRewardedAd: no ad network is connected yet");
}

}  // namespace hh
