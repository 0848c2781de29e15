/*
 * Runs the game's ads from a single surviving component. Each kind of ad has its own slot holding
 * at most one ad, and loads are asynchronous: a load empties its slot, and the callback fills it
 * when the ad arrives. Show calls use what the slot already holds, and an empty one starts a load
 * for a later call. isShowing keeps two full-screen ads from overlapping; it is set just before a
 * show and cleared by the close and failure handlers or when the app resumes. Banners go through
 * showOrHold, so a hold can hide them and later restore them.
 */
#include "ads/ads_manager.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ads/remote_config_manager.h"
#include "ads/timer_checker.h"
#include "platform/app.h"
#include "platform/log.h"

namespace hh {

namespace {

// A reward amount as its shortest decimal text ("10", "2.5").
// (The fewest %g digits that read back as the same value: the browser's C++ library has no
// floating-point to_chars.)
std::string amountText(double v) {
  char buf[64];
  // Seventeen significant digits bring back any finite double exactly, so the loop ends with a
  // faithful text at the latest there. For 2.5, one digit does not read back as the same value and
  // two digits do.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string errorText(const std::optional<AdError>& e) {
  return e ? e->toString() : "no ad was returned";
}

// Destroys the ad explicitly before letting go of it, because another shared_ptr, such as one
// locked in a handler, may keep the object alive after the slot is empty. An empty slot is left
// alone.
template <class Ad>
void dropAd(std::shared_ptr<Ad>& slot) {
  if (!slot) return;
  slot->destroy();
  slot.reset();
}

}  // namespace

// Set by the first manager to wake. Later ones find it taken and destroy their own object.
Ref<AdsManager> AdsManager::instance;

namespace {

// The order of showAfterHold_.
enum BannerIndex { kBannerOne, kBannerTwo, kMediumRect };

}  // namespace

// App-open loads pass false, so their requests carry no keyword. The child-directed tag does not
// depend on that argument.
AdRequest AdsManager::request(bool withKeyword) const {
  AdRequest r;
  if (withKeyword) r.addKeyword(kAdKeyword);
  if (ChildDirected || FamiliesProfile) r.tagForChildDirectedTreatment = ChildDirectedTag::True;
  return r;
}

// Read afresh for every decision, so a remote value that arrives late counts from the next request
// on.
AdsManager::Flags AdsManager::flags() {
  Flags f;
  if (const RemoteConfigManager* rc = RemoteConfigManager::instance.get()) {
    f.hideAds = rc->hide_ads;
    f.hideMrec = rc->Hide_MREC;
    f.hideAppOpen = rc->Hide_App_Open;
  }
  return f;
}

void AdsManager::awake() {
  App::setScreenSleepTimeout(-1);
  // A duplicate must leave before the lines below, or it would replace the live manager both here
  // and in AdBreaks.
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  AdBreaks::provide(this);
  // Tagged from the start: a show request before initialisation (or without it, when consent
  // fails) starts loads of its own.
  if (ChildDirected || FamiliesProfile) {
    // Starts from the current configuration and changes one field, so the other settings survive.
    RequestConfiguration config = Ads::requestConfiguration();
    config.tagForChildDirectedTreatment = ChildDirectedTag::True;
    Ads::setRequestConfiguration(config);
  }
  if (Splash) Splash->setActive(true);
  keepAlive(gameObject());
}

// ---- start-up ----

void AdsManager::InitializeAds() {
  // isInitialized turns true in the callback below, not here, so initialized() stays false until
  // the ad service has answered.
  if (isInitialized) return;
  Ads::setRaiseEventsOnMainThread(true);
  if (ChildDirected || FamiliesProfile) {
    RequestConfiguration config = Ads::requestConfiguration();
    config.tagForChildDirectedTreatment = ChildDirectedTag::True;
    Ads::setRequestConfiguration(config);
  }
  // Banner one takes this size when it is created; a request made before this point gets the
  // standard banner size instead.
  adaptiveSize = Ads::landscapeAnchoredAdaptiveBannerSize(AdSize::kFullWidth);
  Ads::initialize(bindTo(this, [this](const InitializationStatus& status) {
    isInitialized = true;
    for (const auto& [name, adapter] : status.adapters) {
      if (adapter.state != AdapterState::Ready)
        Log::info("Adapter: " + name + " not ready.");
      else
        Log::info("Adapter: " + name + " is initialized.");
    }
  }));
  // Both delays start now, whether or not initialisation has finished. The load at 7 comes before
  // the show at 11 so that the app-open ad has time to arrive; if it has not, the second call
  // starts another load instead of showing.
  invoke(&AdsManager::LoadAllAdsAtStart, 7.0f);
  invoke(&AdsManager::ShowAppOpenOnSplash, 11.0f);
}

void AdsManager::LoadAllAdsAtStart() {
  LoadAppOpenAd(AppOpenAdUnitId);
  LoadInterstitialAdMediation();
  LoadRewardedAdMediation();
  // From here on, a return to the app may bring back banner one or show an app-open ad; until then
  // onAppPause and onAppFocus ignore it.
  firsttime = false;
}

void AdsManager::ShowAppOpenOnSplash() {
  ShowAppOpenAdIfAvailable();
}

// ---- app-open ----

void AdsManager::ShowAppOpenAdIfAvailable() {
  // An ad loaded from here is stored, not shown on arrival, so it waits for the next call.
  if (FamiliesProfile || held_) return;
  const Flags f = flags();
  if (f.hideAds || f.hideAppOpen) return;
  if (appOpenAd && appOpenAd->canShow() && !isShowing) {
    isShowing = true;
    appOpenAd->show();
    return;
  }
  isShowing = false;
  LoadAppOpenAd(AppOpenAdUnitId);
}

void AdsManager::LoadAppOpenAd(std::string adid) {
  if (FamiliesProfile) return;
  // The slot stays empty while the load runs, so a show request in the meantime cannot reach the
  // old ad.
  dropAd(appOpenAd);
  AppOpenAd::load(
      adid, request(false),
      [self = Ref<AdsManager>(this)](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
        // The answer may come after the manager is gone. Nobody would then own the ad, so it is
        // destroyed here.
        AdsManager* m = self.get();
        if (!m) {
          if (ad) ad->destroy();
          return;
        }
        // A failure leaves the slot empty and schedules no retry; the next show request starts a
        // new load.
        if (error || !ad) {
          Log::error("app open ad failed to load an ad with error : " + errorText(error));
          return;
        }
        Log::info("App open ad loaded with response : " + ad->responseInfo().toString());
        // Two loads may overlap; the later ad replaces the earlier one.
        if (m->appOpenAd && m->appOpenAd != ad) m->appOpenAd->destroy();
        m->appOpenAd = ad;
        m->registerAppOpenHandlers(ad);
      });
}

void AdsManager::registerAppOpenHandlers(const std::shared_ptr<AppOpenAd>& ad) {
  FullScreenAdEvents& e = ad->events;
  e.onPaid = [](const AdValue& v) {
    Log::info("App open ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  e.onImpressionRecorded = [] { Log::info("App open ad recorded an impression."); };
  e.onClicked = [] { Log::info("App open ad was clicked."); };
  e.onOpened = [] { Log::info("App open ad full screen content opened."); };
  e.onClosed = [self = Ref<AdsManager>(this)] {
    AdsManager* m = self.get();
    if (m) m->isShowing = false;
    Log::info("App open ad full screen content closed.");
    if (m) m->LoadAppOpenAd(m->AppOpenAdUnitId);
  };
  // A failed open must not leave the guard set, or every later full-screen ad is skipped.
  e.onFailedToOpen = [self = Ref<AdsManager>(this)](const AdError& error) {
    Log::error("App open ad failed to open full screen content with error : " + error.toString());
    if (AdsManager* m = self.get()) m->isShowing = false;
  };
}

// ---- interstitials ----

void AdsManager::ShowAd() {
  // Counted before any check, so refused requests are included.
  ++showAdRequests;
  if (flags().hideAds || held_) return;
  const TimerChecker* timer = TimerChecker::instance.get();
  if (!timer || !timer->canShowAd) return;
  // A filled slot ends the call whether or not its ad could be shown. Only an empty slot starts a
  // load, and that ad serves a later request.
  if (interstitialAd_mediation) {
    if (interstitialAd_mediation->canShow() && !isShowing) {
      isShowing = true;
      // Tells onAppFocus that the coming return to the app is from one of our own ads.
      ++AppOpenCounter;
      interstitialAd_mediation->show();
    }
    return;
  }
  LoadInterstitialAdMediation();
  Log::info("reloading ad mediation");
}

void AdsManager::LoadInterstitialAdHigh() {
  loadInterstitial(&AdsManager::interstitialAd_High, &AdsManager::interstitialid_High);
}

void AdsManager::LoadInterstitialAdMedium() {
  loadInterstitial(&AdsManager::interstitialAd_medium, &AdsManager::interstitialid_medium);
}

void AdsManager::LoadInterstitialAdMediation() {
  loadInterstitial(&AdsManager::interstitialAd_mediation, &AdsManager::interstitialid_mediation);
}

void AdsManager::loadInterstitial(std::shared_ptr<InterstitialAd> AdsManager::*slot,
                                  std::string AdsManager::*unitId) {
  loadSlot(slot, unitId, AdFormat::Interstitial,
           "interstitial ad failed to load an ad with error : ",
           "Interstitial ad loaded with response : ", &AdsManager::registerInterstitialHandlers);
}

// Slot, unit id and handler registration are passed as member pointers because the callback runs
// later and must reach them through a manager it has first checked to be alive.
template <class Ad>
void AdsManager::loadSlot(std::shared_ptr<Ad> AdsManager::*slot, std::string AdsManager::*unitId,
                          AdFormat format, const char* failedLine, const char* loadedLine,
                          void (AdsManager::*registerHandlers)(const std::shared_ptr<Ad>&)) {
  // Test mode overwrites the configured id in the field itself, so later loads keep using the test
  // id. bannerUnit instead chooses on each call and leaves its ids untouched.
  if (TestMode) this->*unitId = std::string(adTestUnitId(format));
  dropAd(this->*slot);
  Ad::load(this->*unitId, request(),
           [self = Ref<AdsManager>(this), slot, failedLine, loadedLine, registerHandlers](
               std::shared_ptr<Ad> ad, std::optional<AdError> error) {
             AdsManager* m = self.get();
             if (!m) {
               if (ad) ad->destroy();
               return;
             }
             if (error || !ad) {
               Log::error(failedLine + errorText(error));
               return;
             }
             Log::info(loadedLine + ad->responseInfo().toString());
             std::shared_ptr<Ad>& held = m->*slot;
             // When two loads of one slot overlap, both may deliver. The last to arrive keeps the
             // slot and the earlier ad is destroyed; the comparison prevents destroying the very
             // ad being stored.
             if (held && held != ad) held->destroy();
             held = ad;
             (m->*registerHandlers)(ad);
           });
}

void AdsManager::registerInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad) {
  FullScreenAdEvents& e = ad->events;
  e.onPaid = [](const AdValue& v) {
    Log::info("Interstitial ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  e.onImpressionRecorded = [] { Log::info("Interstitial ad recorded an impression."); };
  e.onClicked = [] { Log::info("Interstitial ad was clicked."); };
  e.onOpened = [] { Log::info("Interstitial ad full screen content opened."); };
  // The handler lives inside the ad, so it holds the ad weakly: a shared_ptr here would make the
  // ad own itself and never be freed.
  e.onClosed = [self = Ref<AdsManager>(this), weak = std::weak_ptr<InterstitialAd>(ad)] {
    AdsManager* m = self.get();
    if (m) m->isShowing = false;
    Log::info("Interstitial ad full screen content closed.");
    auto closed = weak.lock();
    if (m && closed && closed == m->interstitialAd_mediation) {
      // The description is taken before the reload, which destroys this ad and empties its slot.
      // The locked pointer keeps the object alive meanwhile.
      const std::string text = closed->describe();
      m->LoadInterstitialAdMediation();
      Log::info("reloading ad from close" + text);
    }
    if (TimerChecker* timer = TimerChecker::instance.get()) {
      // The interval before the next interstitial thus counts from the closing, not from the
      // showing. A failed open does not restart it.
      timer->canShowAd = false;
      timer->elapsedTime = 0;
    }
  };
  e.onFailedToOpen = [self = Ref<AdsManager>(this),
                      weak = std::weak_ptr<InterstitialAd>(ad)](const AdError& error) {
    Log::error("Interstitial ad failed to open full screen content with error : " +
               error.toString());
    AdsManager* m = self.get();
    if (!m) return;
    m->isShowing = false;
    // A spent ad would hold the slot for good; the next request needs a fresh one.
    auto failed = weak.lock();
    // An ad that can still be shown stays in the slot for the next request.
    if (failed && failed == m->interstitialAd_mediation && !failed->canShow())
      m->LoadInterstitialAdMediation();
  };
}

// ---- rewarded ----

void AdsManager::ShowRewardedAd(Callback callback) {
  // Unlike ShowAd, this consults neither the remote flags, the hold nor the interstitial timer.
  // The callback runs only when a reward is earned; if no ad can be shown now it is dropped, not
  // kept for the ad that loads.
  if (!rewardedAdHigh && !rewardedAdMedium && !rewardedAdAll && !rewardedAdMediation) {
    if (NoVideo) NoVideo->setActive(true);
  }
  if (rewardedAdMediation) {
    if (rewardedAdMediation->canShow() && !isShowing) {
      isShowing = true;
      ++AppOpenCounter;
      rewardedAdMediation->show([self = Ref<AdsManager>(this),
                                 weak = std::weak_ptr<RewardedAd>(rewardedAdMediation),
                                 callback = std::move(callback)](const Reward& reward) {
        Log::info("reward given from controller");
        AdsManager* m = self.get();
        if (!m) return;
        m->successCallBack = callback;
        // The temporary from lock() lasts until the call returns, so the raw pointer stays valid
        // for its duration. It may be null, and the handler does not use it.
        m->Rewarded_HandleUserEarnedReward(weak.lock().get(), reward);
        m->successCallBack = nullptr;
      });
    }
    return;
  }
  LoadRewardedAdMediation();
  Log::info("rewarded reload ad High");
}

void AdsManager::Rewarded_HandleUserEarnedReward(const RewardedAd*, const Reward& reward) {
  if (successCallBack) {
    // Moved out and cleared before it runs, so a callback that leads back here cannot grant the
    // same reward twice.
    Callback run = std::move(successCallBack);
    successCallBack = nullptr;
    run();
  }
  Log::info("HandleRewardedAdRewarded event received for " + amountText(reward.amount) + " " +
            reward.type);
}

void AdsManager::LoadRewardedAdHigh() {
  loadRewarded(&AdsManager::rewardedAdHigh, &AdsManager::RewardedHighAd_Id);
}

void AdsManager::LoadRewardedAdMedium() {
  loadRewarded(&AdsManager::rewardedAdMedium, &AdsManager::RewardedMediumAd_ID);
}

void AdsManager::LoadRewardedAdAll() {
  loadRewarded(&AdsManager::rewardedAdAll, &AdsManager::RewardedAllAd_ID);
}

void AdsManager::LoadRewardedAdMediation() {
  loadRewarded(&AdsManager::rewardedAdMediation, &AdsManager::RewardedMediationAd_ID);
}

void AdsManager::loadRewarded(std::shared_ptr<RewardedAd> AdsManager::*slot,
                              std::string AdsManager::*unitId) {
  loadSlot(slot, unitId, AdFormat::Rewarded, "Rewarded ad failed to load an ad with error : ",
           "Rewarded ad loaded with response : ", &AdsManager::registerRewardedHandlers);
}

void AdsManager::registerRewardedHandlers(const std::shared_ptr<RewardedAd>& ad) {
  FullScreenAdEvents& e = ad->events;
  e.onPaid = [](const AdValue& v) {
    Log::info("Rewarded ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  e.onImpressionRecorded = [] { Log::info("Rewarded ad recorded an impression."); };
  e.onClicked = [] { Log::info("Rewarded ad was clicked."); };
  e.onOpened = [] { Log::info("Rewarded ad full screen content opened."); };
  // Closing reloads the slot whether or not a reward was earned, and leaves the interstitial
  // interval as it was.
  e.onClosed = bindTo(this, [this, weak = std::weak_ptr<RewardedAd>(ad)] {
    isShowing = false;
    auto closed = weak.lock();
    if (closed && closed == rewardedAdMediation) {
      LoadRewardedAdMediation();
      Log::info("rewarded reload ad High from close");
    }
  });
  e.onFailedToOpen = bindTo(this, [this,
                                   weak = std::weak_ptr<RewardedAd>(ad)](const AdError& error) {
    Log::error("Rewarded ad failed to open full screen content with error : " + error.toString());
    isShowing = false;
    auto failed = weak.lock();
    if (failed && failed == rewardedAdMediation && !failed->canShow()) LoadRewardedAdMediation();
  });
}

// ---- banners ----

std::string AdsManager::bannerUnit(const std::string& configured) const {
  return TestMode ? std::string(adTestUnitId(AdFormat::Banner)) : configured;
}

void AdsManager::RequestBannerOne() {
  if (flags().hideAds) return;
  dropAd(_bannerView);
  _bannerView = BannerView::create(bannerUnit(banner_id1), adaptiveSize, banneroneposition);
  // Shown or held before the load starts, so an ad arriving during a hold belongs to a view
  // already told to hide.
  showOrHold(kBannerOne);
  _bannerView->load(request());
}

void AdsManager::RequestBannertTwo() {
  dropAd(_bannerViewsecond);
  _bannerViewsecond =
      BannerView::create(bannerUnit(banner_id2), AdSize::banner(), bannertwoposition);
  showOrHold(kBannerTwo);
  _bannerViewsecond->load(request());
}

void AdsManager::RequestBanner3MediumRect() {
  const Flags f = flags();
  if (f.hideAds || f.hideMrec) return;
  // An existing rectangle is shown again without a new load, whereas the two banner requests
  // replace their view each time.
  if (_mediumrectbannerview) {
    showOrHold(kMediumRect);
    return;
  }
  _mediumrectbannerview = BannerView::create(
      bannerUnit(mediumrectbanner_id3), AdSize::mediumRectangle(), bannerthreemediumrectposition);
  showOrHold(kMediumRect);
  _mediumrectbannerview->load(request());
}

void AdsManager::ShowAllBanners() {
  // Despite the name, this handles banner one alone: it shows the existing view or requests a new
  // one.
  if (!SplashEnded) return;
  if (_bannerView)
    showOrHold(kBannerOne);
  else
    RequestBannerOne();
}

void AdsManager::HideBannerOne() {
  // Clears the mark as well, or a banner hidden during a hold would reappear when the hold ends.
  forgetHeld(kBannerOne);
  if (_bannerView) _bannerView->hide();
}

void AdsManager::HideBannerTwo() {
  forgetHeld(kBannerTwo);
  if (_bannerViewsecond) _bannerViewsecond->hide();
}

void AdsManager::HideBanner3MediumRect() {
  forgetHeld(kMediumRect);
  if (_mediumrectbannerview) _mediumrectbannerview->hide();
}

void AdsManager::OnPauseHideBannerThree() {
  HideBanner3MediumRect();
}

void AdsManager::DestroyBannerOne() {
  forgetHeld(kBannerOne);
  dropAd(_bannerView);
}

void AdsManager::DestroyBannerTwo() {
  forgetHeld(kBannerTwo);
  dropAd(_bannerViewsecond);
}

void AdsManager::DestroyBannerThreeMediumRect() {
  forgetHeld(kMediumRect);
  dropAd(_mediumrectbannerview);
}

void AdsManager::DestroyThreeMediumrect() {
  if (_mediumrectbannerview) DestroyBannerThreeMediumRect();
}

// ---- the hold of a screen for grown-ups ----

std::shared_ptr<BannerView>& AdsManager::bannerView(int view) {
  // Any index other than the first two gives the medium rectangle.
  return view == kBannerOne   ? _bannerView
         : view == kBannerTwo ? _bannerViewsecond
                              : _mediumrectbannerview;
}

void AdsManager::showOrHold(int view) {
  const std::shared_ptr<BannerView>& v = bannerView(view);
  if (!v) return;
  if (held_) {
    v->hide();
    showAfterHold_[view] = true;
  } else {
    v->show();
  }
}

void AdsManager::forgetHeld(int view) {
  showAfterHold_[view] = false;
}

void AdsManager::HoldBanners(bool on) {
  // A repeated hold would find every view already hidden and record that none should return. Holds
  // therefore do not nest: one HoldBanners(false) ends them all.
  if (on == held_) return;
  held_ = on;
  for (int i : {kBannerOne, kBannerTwo, kMediumRect}) {
    const std::shared_ptr<BannerView>& v = bannerView(i);
    if (on) {
      // Remembers which views were showing. If banner one alone is visible, the marks become true,
      // false, false; a rectangle requested during the hold sets the third, and the release shows
      // both.
      showAfterHold_[i] = v && !v->destroyed() && !v->hidden();
      if (v) v->hide();
    } else {
      if (showAfterHold_[i] && v && !v->destroyed()) v->show();
      showAfterHold_[i] = false;
    }
  }
}

// ---- app notices ----

void AdsManager::onAppPause(bool paused) {
  // Pausing hides banner one and the medium rectangle, but resuming restores banner one alone; the
  // rectangle stays hidden until it is requested again. Resuming during a hold just marks banner
  // one for later.
  if (paused) {
    HideBannerOne();
    HideBanner3MediumRect();
    return;
  }
  if (firsttime) return;
  isShowing = false;
  ShowAllBanners();
}

void AdsManager::onAppFocus(bool focused) {
  if (!focused || firsttime) return;
  // A return from one of the service's own full-screen ads brings no app-open ad.
  if (AppOpenCounter == 0) ShowAppOpenAdIfAvailable();
  // Cleared on every return, so one interstitial or rewarded ad suppresses the app-open ad once:
  // with a count of 1 this return shows none, and the next one may.
  AppOpenCounter = 0;
}

void AdsManager::OpenAdInspector() {
  Ads::openAdInspector([](std::optional<AdError> error) {
    if (error)
      Log::info("Ad Inspector failed to open with error: " + error->toString());
    else
      Log::info("Ad Inspector opened successfully.");
  });
}

}  // namespace hh
