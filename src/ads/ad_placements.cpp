/*
 * Turns the enabling and disabling of scene objects into calls on the shared AdsManager, looked up
 * each time and skipped when absent.
 */
#include "ads/ad_placements.h"

#include "ads/ads_manager.h"

namespace hh {

void ShowInterAd::onEnable() {
  if (!noads) invoke(&ShowInterAd::ShowAd, 1.5f);
  noads = false;
}

void ShowInterAd::ShowAd() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowAd();
}

void MRECHandler::onEnable() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->RequestBanner3MediumRect();
}

void MRECHandler::onDisable() {
  AdsManager* ads = AdsManager::instance.get();
  // There is no rectangle to hide when the remote flags kept it from being created.
  if (ads && ads->mediumRect()) ads->HideBanner3MediumRect();
}

void ShowBannersAfterSplah::onDisable() {
  // Being torn down is not the end of the splash.
  if (gameObject()->destroyed()) return;
  AdsManager* ads = AdsManager::instance.get();
  if (!ads) return;
  ads->RequestBannerOne();
  // ShowAllBanners does nothing until this is set.
  ads->SplashEnded = true;
}

void PanelOff::Off() {
  if (ToOff) ToOff->setActive(false);
}

}  // namespace hh
