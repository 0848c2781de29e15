#pragma once
// The video offers (the house map's and the truck selection's video buttons, the unlock
// pop-up's video button). With the families profile on, a press on one opens the parents' gate
// first, and the rewarded ad is asked for only once a grown-up has passed it; a closed gate asks
// for nothing. With the profile off the ad is asked for at once. `onReward` is the rewarded ad's
// callback (AdsManager::ShowRewardedAd); `what` names the offer in the log when there is no ad
// service.

#include <string_view>

#include "platform/callback.h"

namespace hh {

void offerRewardedAd(std::string_view what, Callback onReward);

}  // namespace hh
