/*
 * Brings the remote ad flags into the fields the ad service reads, and the interval into the
 * interstitial timer. One second after an online start a chain of callbacks runs: dependency
 * check, fetch, activate, read. Each step begins only when the one before reports success; a
 * failure is logged and ends the chain with the fields as they were. The values are checked as a
 * set before the first field changes.
 */
#include "ads/remote_config_manager.h"

#include <cfloat>
#include <string>

#include "ads/timer_checker.h"
#include "platform/app.h"
#include "platform/log.h"

namespace hh {

Ref<RemoteConfigManager> RemoteConfigManager::instance;

void RemoteConfigManager::start() {
  // Offline at start means no flags and no registration for the whole run.
  if (App::internetReachable()) invoke(&RemoteConfigManager::StartRemoteConfig, 1.0f);
}

void RemoteConfigManager::StartRemoteConfig() {
  RemoteConfig::service().checkDependencies(
      bindTo(this, [this](RemoteConfigStatus status) { onDependencies(status); }));
  // The check above has already begun, so a later copy still fetches; it only goes without
  // registration and keepAlive.
  if (instance) return;
  instance = this;
  Log::info("Remote Config instance created.");
  keepAlive(gameObject());
}

void RemoteConfigManager::onDependencies(RemoteConfigStatus status) {
  if (status == RemoteConfigStatus::Available) {
    FetchDataAsync();
    return;
  }
  Log::error("Could not resolve all Remote Config dependencies: " +
             std::string(remoteConfigStatusName(status)));
}

void RemoteConfigManager::FetchDataAsync() {
  RemoteConfig::service().fetch(0.0,
                                bindTo(this, [this](bool completed) { onFetched(completed); }));
}

void RemoteConfigManager::onFetched(bool completed) {
  if (!completed) {
    Log::error("Failed to fetch remote config values.");
    return;
  }
  RemoteConfig::service().activate(bindTo(this, [this](bool done) { onActivated(done); }));
}

void RemoteConfigManager::onActivated(bool completed) {
  if (!completed) {
    Log::error("Failed to activate remote config values.");
    return;
  }
  const RemoteConfigService& rc = RemoteConfig::service();
  const auto ads = rc.getBool("Hide_Ads");
  const auto bannerTop = rc.getBool("Hide_Banner_Left");
  const auto mrec = rc.getBool("Hide_MREC");
  const auto appOpen = rc.getBool("Hide_Appopen");
  const auto interval = rc.getDouble("Min_Ads_Interval");
  // A value of the wrong type, or an interval that is negative or beyond a float, rejects the
  // whole set: the flags and the timer keep what they had.
  std::string rejected;
  for (const auto& [key, v] :
       {std::pair{"Hide_Ads", &ads}, std::pair{"Hide_Banner_Left", &bannerTop},
        std::pair{"Hide_MREC", &mrec}, std::pair{"Hide_Appopen", &appOpen}}) {
    if (!v->valid) {
      rejected = std::string(key) + ": expected a boolean";
      break;
    }
  }
  // The negated comparison also catches NaN, for which >= is false. The upper bound keeps the cast
  // to float below in range: 45.0 passes, -1 and 1e39 are refused.
  if (rejected.empty() && !interval.valid)
    rejected = "Min_Ads_Interval: expected a number";
  else if (rejected.empty() && (!(interval.value >= 0.0) || interval.value > FLT_MAX))
    rejected = "Min_Ads_Interval: expected a number of seconds from 0 up";
  if (!rejected.empty()) {
    Log::info("Remote Config value rejected: " + rejected);
    Log::error("Failed to activate remote config values.");
    return;
  }
  // A copy's fetch still fills its own fields, and the ad service reads the registered one.
  RemoteConfigManager* registered = instance.get();
  // The second entry is null when this manager is the registered one, so no manager is written
  // twice, and also when none is registered.
  for (RemoteConfigManager* m : {this, registered == this ? nullptr : registered}) {
    if (!m) continue;
    m->hide_ads = ads.value;
    m->Hide_Banner_Top = bannerTop.value;
    m->Hide_MREC = mrec.value;
    m->Hide_App_Open = appOpen.value;
    m->min_Ads_Interval = static_cast<float>(interval.value);
  }
  Log::info("Remote Config values fetched and activated:");
  Log::info(std::string("hide_ads=") + (hide_ads ? "true" : "false") + " Hide_Banner_Top=" +
            (Hide_Banner_Top ? "true" : "false") + " Hide_MREC=" + (Hide_MREC ? "true" : "false") +
            " Hide_App_Open=" + (Hide_App_Open ? "true" : "false") +
            " min_Ads_Interval=" + std::to_string(min_Ads_Interval));
  // Without a registered timer the interval stays in min_Ads_Interval alone. With one, an interval
  // of 45 arriving 20 seconds after a reset makes it wait 25 more.
  if (auto* timer = TimerChecker::instance.get()) timer->AdsTimer = min_Ads_Interval;
}

}  // namespace hh
