/*
 * Passes a video offer to the ad service, directly or through the parents' gate.
 */
#include "popups/grown_up_ads.h"

#include <string>
#include <utility>

#include "ads/ads_manager.h"
#include "platform/log.h"
#include "popups/parents_gate.h"

namespace hh {

namespace {

void showRewarded(std::string_view what, Callback onReward) {
  if (AdsManager* ads = AdsManager::instance.get())
    ads->ShowRewardedAd(std::move(onReward));
  else
    Log::error("no ad service for the " + std::string(what));
}

}  // namespace

void offerRewardedAd(std::string_view what, Callback onReward) {
  const AdsManager* ads = AdsManager::instance.get();
  // With no service the gate is skipped too, and the error is logged.
  if (!ads || !ads->FamiliesProfile) {
    showRewarded(what, std::move(onReward));
    return;
  }
  // The callback holds `what` as a view, so its text must outlive the wait.
  ParentsGate::ensure()->Open([what, onReward = std::move(onReward)]() mutable {
    showRewarded(what, std::move(onReward));
  });
}

}  // namespace hh
