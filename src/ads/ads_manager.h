#pragma once
// The ad service of the game: banners, interstitials, rewarded and app-open ads under the remote
// flags and the interstitial interval. When RemoteConfigManager has not registered (offline at
// start) every flag reads as false, its own default; when TimerChecker has not registered, no
// interstitial is shown.

#include <memory>
#include <string>

#include "core/ad_breaks.h"
#include "platform/ads.h"
#include "platform/callback.h"
#include "platform/object.h"

namespace hh {

class AdsManager : public Component, public AdBreaks {
 public:
  static Ref<AdsManager> instance;

  // Interstitial requests made by the game (every ShowAd call, shown or not).
  int showAdRequests = 0;

  // Banner one is re-shown on resume only once the splash has ended.
  bool SplashEnded = false;
  // Interstitial and rewarded ads shown by the service since the app last gained focus.
  int AppOpenCounter = 0;
  // Every load uses the network's test unit id of its format.
  bool TestMode = false;
  // Every ad request of the app is tagged as directed at children.
  bool ChildDirected = false;
  // For young children: the app-open ad is never loaded or shown, whatever the remote flags say.
  bool FamiliesProfile = false;
  // A full-screen ad shown by the service is open.
  bool isShowing = false;

  std::string banner_id1;
  std::string banner_id2;
  std::string mediumrectbanner_id3;
  AdPosition banneroneposition = AdPosition::Top;
  AdPosition bannertwoposition = AdPosition::Bottom;
  AdPosition bannerthreemediumrectposition = AdPosition::BottomLeft;
  std::string interstitialid_High;
  std::string interstitialid_medium;
  std::string interstitialid_mediation;
  std::string RewardedHighAd_Id;
  std::string RewardedMediumAd_ID;
  std::string RewardedAllAd_ID;
  std::string RewardedMediationAd_ID;
  std::string AppOpenAdUnitId;

  // Shown when a rewarded ad is asked for and none is loaded; the service never hides it.
  ObjectRef NoVideo;
  // Shown when the service is created.
  ObjectRef Splash;

  void awake() override;
  void onAppPause(bool paused) override;
  void onAppFocus(bool focused) override;

  void InitializeAds();
  void LoadAllAdsAtStart();
  void ShowAppOpenOnSplash();
  void ShowAppOpenAdIfAvailable();
  void LoadAppOpenAd(std::string adid);
  void ShowAd() override;
  bool showingFullScreen() const override { return isShowing; }
  void ShowRewardedAd(Callback callback);
  void Rewarded_HandleUserEarnedReward(const RewardedAd* sender, const Reward& reward);

  void LoadInterstitialAdHigh();
  void LoadInterstitialAdMedium();
  void LoadInterstitialAdMediation();
  void LoadRewardedAdHigh();
  void LoadRewardedAdMedium();
  void LoadRewardedAdAll();
  void LoadRewardedAdMediation();

  void RequestBannerOne();
  void RequestBannertTwo();
  void RequestBanner3MediumRect();
  void ShowAllBanners();
  void HideBannerOne();
  void HideBannerTwo();
  void HideBanner3MediumRect();
  void OnPauseHideBannerThree();
  void DestroyBannerOne();
  void DestroyBannerTwo();
  void DestroyBannerThreeMediumRect();
  void DestroyThreeMediumrect();
  void OpenAdInspector();

  // While a screen for grown-ups covers the game (the parents' gate), every banner view stays
  // hidden and no interstitial or app-open ad shows; the views that were showing, or were asked
  // to show meanwhile, show again when the hold ends.
  void HoldBanners(bool on);
  bool bannersHeld() const { return held_; }
  // Every request of the service: the keyword where the format takes one, and the
  // child-directed tag whenever ChildDirected or FamiliesProfile is set, from the first request
  // on, before or without initialisation.
  AdRequest request(bool withKeyword = true) const;

  // Read-only views of the slots, for the placement components, the driver and tests.
  bool initialized() const { return isInitialized; }
  bool startupPending() const { return firsttime; }
  const std::shared_ptr<BannerView>& bannerOne() const { return _bannerView; }
  const std::shared_ptr<BannerView>& bannerTwo() const { return _bannerViewsecond; }
  const std::shared_ptr<BannerView>& mediumRect() const { return _mediumrectbannerview; }
  const std::shared_ptr<InterstitialAd>& mediationInterstitial() const {
    return interstitialAd_mediation;
  }
  const std::shared_ptr<RewardedAd>& mediationRewarded() const { return rewardedAdMediation; }
  const std::shared_ptr<AppOpenAd>& appOpen() const { return appOpenAd; }
  AdSize bannerOneSize() const { return adaptiveSize; }

 private:
  struct Flags {
    bool hideAds = false;
    bool hideMrec = false;
    bool hideAppOpen = false;
  };
  static Flags flags();

  void loadInterstitial(std::shared_ptr<InterstitialAd> AdsManager::*slot,
                        std::string AdsManager::*unitId);
  void loadRewarded(std::shared_ptr<RewardedAd> AdsManager::*slot, std::string AdsManager::*unitId);
  // One load behaviour for every interstitial and rewarded slot; the lines name the format.
  template <class Ad>
  void loadSlot(std::shared_ptr<Ad> AdsManager::*slot, std::string AdsManager::*unitId,
                AdFormat format, const char* failedLine, const char* loadedLine,
                void (AdsManager::*registerHandlers)(const std::shared_ptr<Ad>&));
  void registerInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad);
  void registerRewardedHandlers(const std::shared_ptr<RewardedAd>& ad);
  void registerAppOpenHandlers(const std::shared_ptr<AppOpenAd>& ad);
  std::string bannerUnit(const std::string& configured) const;
  // A new or re-shown banner view: shown now, or kept hidden until the hold ends.
  void showOrHold(int view);
  void forgetHeld(int view);
  std::shared_ptr<BannerView>& bannerView(int view);

  bool isInitialized = false;
  bool firsttime = true;
  bool held_ = false;
  // Banner one, banner two and the medium rectangle: show it when the hold ends.
  bool showAfterHold_[3] = {};
  AdSize adaptiveSize = AdSize::banner();
  Callback successCallBack;
  std::shared_ptr<BannerView> _bannerView;
  std::shared_ptr<BannerView> _bannerViewsecond;
  std::shared_ptr<BannerView> _mediumrectbannerview;
  std::shared_ptr<InterstitialAd> interstitialAd_High;
  std::shared_ptr<InterstitialAd> interstitialAd_medium;
  std::shared_ptr<InterstitialAd> interstitialAd_mediation;
  std::shared_ptr<RewardedAd> rewardedAdHigh;
  std::shared_ptr<RewardedAd> rewardedAdMedium;
  std::shared_ptr<RewardedAd> rewardedAdAll;
  std::shared_ptr<RewardedAd> rewardedAdMediation;
  std::shared_ptr<AppOpenAd> appOpenAd;
};

// The one targeting keyword of every interstitial, rewarded and banner request.
inline constexpr const char* kAdKeyword = "construction-game";

}  // namespace hh
