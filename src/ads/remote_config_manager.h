#pragma once
// The remote ad flags: fetched once per run when the device is online at start, then read by the
// ad service through `instance`.

#include "platform/object.h"
#include "platform/remote_config.h"

namespace hh {

class RemoteConfigManager : public Component {
 public:
  // Empty until StartRemoteConfig has run; a later copy never replaces the first.
  static Ref<RemoteConfigManager> instance;

  // "Hide_Ads": no banner one, medium rectangle, interstitial or app-open ad.
  bool hide_ads = false;
  // "Hide_MREC": no medium rectangle.
  bool Hide_MREC = false;
  // "Hide_Banner_Left": kept for the record; nothing consults it.
  bool Hide_Banner_Top = false;
  // "Hide_Appopen": no app-open ad.
  bool Hide_App_Open = false;
  // "Min_Ads_Interval" in seconds, handed to TimerChecker.
  float min_Ads_Interval = 0;

  void start() override;
  void StartRemoteConfig();

 private:
  void onDependencies(RemoteConfigStatus status);
  void FetchDataAsync();
  void onFetched(bool completed);
  void onActivated(bool completed);
};

}  // namespace hh
