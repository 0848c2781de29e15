// The ad service and the local ad network on the headless clock: the start-up timeline, show
// decisions under the flags and the interval, rewards, app notices, banners, failures and the
// first scene's configuration.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_placements.h"
#include "ads/ads_manager.h"
#include "ads/remote_config_manager.h"
#include "ads/timer_checker.h"
#include "app/services.h"
#include "engine/draw_list.h"
#include "menu/mainemenu.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/time.h"
#include "scenes/ad_services.h"
#include "services/consent_service.h"
#include "services/local_ads.h"
#include "test_util.h"

namespace hh::test {
namespace {

using json = nlohmann::json;

// Records the app notices in the order they arrive, with what the log held at each.
class NoticeProbe : public Component {
 public:
  // Both pointers are set by the test after the component exists. With out null nothing is
  // recorded, and with log null the notices are kept without the suffix. The probe owns neither
  // target, so both must outlive it.
  std::vector<std::string>* out = nullptr;
  const LogCapture* log = nullptr;
  void onAppPause(bool paused) override { note(paused ? "pause" : "resume"); }
  void onAppFocus(bool focused) override { note(focused ? "focus" : "blur"); }

 private:
  // Looks at the log at the moment a notice arrives, which turns the order of a log line and a
  // notice into text a test can compare. The log accumulates, so once one ad's closing line is in
  // it, later notices carry the suffix too.
  void note(std::string what) {
    if (log && log->contains("ad full screen content closed.")) what += " after close";
    if (out) out->push_back(std::move(what));
  }
};

// Fixture that puts a local ad network and a local consent service in the shared Ads and Consent
// slots. A typical test builds the flags, timer and service it needs, runs the start-up with
// startAds, then steps the clock and checks the network's counters, the open ad and the log.
// Settings changed through net() outlive a clearing of the world, so a test with several cases
// sets what it needs in each.
class AdsTest : public EngineTest {
 protected:
  // The waits in the tests follow from these numbers: 0.6 s outlasts the 0.5 s load latency, 3.1 s
  // outlasts the 3 s close button delay, and a rewarded ad must run for 5 s to pay. Changing one
  // means going through those waits.
  AdsTest() {
    LocalAdSettings s;
    s.seed = 99;
    s.loadLatencySeconds = 0.5;
    s.initLatencySeconds = 0.2;
    s.closeButtonSeconds = 3;
    s.rewardSeconds = 5;
    // One adapter is ready and one is not, so a single initialisation produces both kinds of
    // adapter line in the log.
    s.adapters = {{"LocalAds", true}, {"SleepyPartner", false}};
    Ads::install(std::make_unique<LocalAdNetwork>(s));
    Consent::install(std::make_unique<LocalConsentService>());
  }
  // The services are reached through static calls and would otherwise carry over into the next
  // test. This body runs before the log member and the EngineTest base are torn down.
  ~AdsTest() override {
    Ads::install(nullptr);
    Consent::install(nullptr);
  }

  // Dereferences the active network unchecked, so it may be called only while a LocalAdNetwork is
  // installed. Settings changed through it act on the running network.
  LocalAdNetwork& net() { return *LocalAdNetwork::active(); }

  // Builds a service with a different unit id in each slot, so a test can tell from an ad's id
  // which slot asked for it. It does not call InitializeAds: tests either do that, use startAds,
  // or load a slot directly.
  AdsManager* makeAds(bool testMode = false) {
    GameObject* o = createObject("AdServices");
    // The object stays inactive until its fields are filled, so that what the component does on
    // activation finds the ids, the test mode and the NoVideo object in place.
    o->setActive(false);
    auto* a = o->addComponent<AdsManager>();
    a->TestMode = testMode;
    a->ChildDirected = true;
    a->banner_id1 = "unit/banner1";
    a->banner_id2 = "unit/banner2";
    a->mediumrectbanner_id3 = "unit/mrec";
    a->interstitialid_High = "unit/inter-high";
    a->interstitialid_medium = "unit/inter-medium";
    a->interstitialid_mediation = "unit/inter-mediation";
    a->RewardedHighAd_Id = "unit/rew-high";
    a->RewardedMediumAd_ID = "unit/rew-medium";
    a->RewardedAllAd_ID = "unit/rew-all";
    a->RewardedMediationAd_ID = "unit/rew-mediation";
    a->AppOpenAdUnitId = "unit/app-open";
    // Starts inactive, so that finding it active later means the service switched it on.
    GameObject* noVideo = createObject("NoVideo", o);
    noVideo->setActive(false);
    a->NoVideo = noVideo;
    o->setActive(true);
    return a;
  }
  // With the default interval of 0 the timer allows an ad as soon as it has run for a frame or
  // two. Some timer must exist for interstitials to show at all, which is why so many tests call
  // this without using the result.
  TimerChecker* makeTimer(float interval = 0) {
    auto* t = createObject("AdsTimer")->addComponent<TimerChecker>();
    t->AdsTimer = interval;
    return t;
  }
  RemoteConfigManager* makeFlags(bool hideAds, bool hideMrec, bool hideAppOpen) {
    auto* rc = createObject("RemoteConfig")->addComponent<RemoteConfigManager>();
    // The flags are set by hand; no fetch runs.
    rc->setEnabled(false);
    rc->hide_ads = hideAds;
    rc->Hide_MREC = hideMrec;
    rc->Hide_App_Open = hideAppOpen;
    // Registered by hand, so the service finds these flags whatever the disabled component does
    // about registering itself.
    RemoteConfigManager::instance = rc;
    return rc;
  }
  // Past the start-up loads (7 s) and their completion, without the splash app-open attempt.
  void startAds(AdsManager* a) {
    a->InitializeAds();
    // The loads start at 7 s and take 0.5 s, so they have arrived by 7.5 s and half a second is
    // left over.
    seconds(8);
    // That attempt is due at 11 s. Left in place, it would open an app-open ad in the middle of
    // any test that runs on for three more seconds.
    a->cancelInvoke(&AdsManager::ShowAppOpenOnSplash);
  }
  // Compares whole lines, not parts of them, so the expected text must match down to the final
  // full stop. Use log.contains for a fragment.
  int count(std::string_view text) const {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.text == text ? 1 : 0;
    return n;
  }
  // Like count, but a line with the right text at another level does not match, so it also checks
  // that a failure is reported as an error.
  int countError(std::string_view text) const {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.level == LogLevel::Error && l.text == text;
    return n;
  }
  // The network describes the open ad as a JSON object, and as null when there is none.
  bool adOpen() { return !net().describeOpenAd().is_null(); }
  std::string openFormat() {
    auto j = net().describeOpenAd();
    return j.is_null() ? "" : j["format"].get<std::string>();
  }
  // The network refuses to close an ad whose close button is not showing yet, so callers first
  // wait out the delay. The assertion leaves only this helper on failure; the calling test goes
  // on. The frame afterwards lets the consequences of the close reach the game before the caller
  // checks them.
  void closeAd() {
    std::string err;
    ASSERT_TRUE(net().closeOpenAd(err)) << err;
    frames(1);
  }

  // A member is constructed before the constructor's body runs, so the capture is already there
  // when the services are installed.
  LogCapture log;
};

// ---- start-up timeline ----

TEST_F(AdsTest, StartupLoadsAtSevenAndAppOpenAtElevenSecondsOfScaledTime) {
  // A fill of 0 leaves the app-open slot empty at the splash attempt; the half time scale shows
  // that the timeline counts game time, not real time.
  struct Case {
    float timeScale;
    double fill;
    bool appOpenShown;
  };
  for (Case c : {Case{1, 1, true}, Case{0.5f, 1, true}, Case{1, 0, false}}) {
    SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + " fill " + std::to_string(c.fill));
    net().settings().fillRate = c.fill;
    AdsManager* a = makeAds();
    frames(1);
    Time::setTimeScale(c.timeScale);
    // The network lives through all three cases and its counters keep growing, so each case
    // compares against the values it started with.
    const int appOpens = net().loadsStarted(AdFormat::AppOpen);
    const int inters = net().loadsStarted(AdFormat::Interstitial);
    const int rewardeds = net().loadsStarted(AdFormat::Rewarded);
    a->InitializeAds();
    // Real seconds for one second of game time. At a scale of 0.5 it is 2, so the first wait of
    // 6.95 game seconds takes 13.9 real ones.
    const double unit = 1.0 / c.timeScale;
    seconds(6.95 * unit);
    EXPECT_EQ(net().loadsStarted(AdFormat::AppOpen), appOpens);
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), inters);
    EXPECT_TRUE(a->startupPending());
    // Moves from 6.95 to 7.05 s and so crosses the 7 s mark, at which one load of each of the
    // three formats must start.
    seconds(0.1 * unit);
    EXPECT_EQ(net().loadsStarted(AdFormat::AppOpen), appOpens + 1);
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), inters + 1);
    EXPECT_EQ(net().loadsStarted(AdFormat::Rewarded), rewardeds + 1);
    EXPECT_FALSE(a->startupPending());
    // 7.05 + 3.9 = 10.95 s, just short of the app-open attempt; the next 0.1 s takes it to 11.05
    // s.
    seconds(3.9 * unit);
    EXPECT_FALSE(adOpen());
    seconds(0.1 * unit);
    if (c.appOpenShown) {
      EXPECT_EQ(openFormat(), "app-open");
      EXPECT_TRUE(a->isShowing);
      // Not multiplied by unit: the ad's own clock ignores the game's time scale, so 3.1 s is
      // enough for the close button at half speed as well.
      seconds(3.1);
      closeAd();
      EXPECT_FALSE(a->isShowing);
    } else {
      EXPECT_FALSE(adOpen());
      EXPECT_FALSE(a->isShowing);
      // One load at 7 s that came back without an ad, and a second from the attempt at 11 s that
      // found the slot empty.
      EXPECT_EQ(net().loadsStarted(AdFormat::AppOpen), appOpens + 2) << "the attempt reloads";
    }
    // The scale would otherwise slow the next case from its first frame, and a service left alive
    // would make the next one a duplicate that destroys itself.
    Time::setTimeScale(1);
    destroy(a->gameObject());
    frames(1);
  }
  // One line from each of the three cases, as each initialises its own service once.
  EXPECT_EQ(count("Adapter: LocalAds is initialized."), 3);
  EXPECT_EQ(count("Adapter: SleepyPartner not ready."), 3);
}

// The second call comes at 1 s. Had it restarted the timeline, another set of loads would start at
// 8 s, inside the 9 s this test runs, and the interstitial count would be 2.
TEST_F(AdsTest, InitialisationOnceCompleteIgnoresLaterCalls) {
  AdsManager* a = makeAds();
  frames(1);
  a->InitializeAds();
  seconds(1);
  EXPECT_TRUE(a->initialized());
  a->InitializeAds();
  seconds(8);
  EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), 1);
  EXPECT_EQ(Ads::requestConfiguration().tagForChildDirectedTreatment, ChildDirectedTag::True);
}

// ---- interstitials ----

TEST_F(AdsTest, ShowAdDecisions) {
  // The expected number of new loads tells two refusals apart: a request stopped by the flags or
  // the timer leaves an empty slot alone (0), while one that gets past both and finds nothing to
  // show starts a load (1).
  struct Case {
    const char* name;
    bool flagsObject, hideAds, timer;
    float interval;
    bool loaded;
    bool expectShown;
    int expectNewLoads;
  };
  const Case cases[] = {
      {"allowed and ready", true, false, true, 0, true, true, 0},
      {"hide_ads", true, true, true, 0, true, false, 0},
      {"hide_ads with an empty slot", true, true, true, 0, false, false, 0},
      {"before the interval", true, false, true, 60, true, false, 0},
      {"before the interval with an empty slot", true, false, true, 60, false, false, 0},
      {"no timer registered", true, false, false, 0, true, false, 0},
      {"no remote flags registered", false, false, true, 0, true, true, 0},
      {"empty slot", true, false, true, 0, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's service, timer and flags, so that "no timer registered" and "no
    // remote flags registered" really find none.
    engine.world().clear();
    if (c.flagsObject) makeFlags(c.hideAds, false, false);
    if (c.timer) makeTimer(c.interval);
    AdsManager* a = makeAds();
    frames(1);
    if (c.loaded) {
      // Fills the slot directly instead of running the start-up, so the case takes under a second
      // and the 60 s interval is still far from over.
      a->LoadInterstitialAdMediation();
      seconds(0.6);
      ASSERT_TRUE(a->mediationInterstitial());
    }
    // Gives the timer frames in which to see that a zero interval has passed.
    frames(2);
    const int loads = net().loadsStarted(AdFormat::Interstitial);
    a->ShowAd();
    frames(1);
    // Counts the call itself, so a refused request is included.
    EXPECT_EQ(a->showAdRequests, 1);
    EXPECT_EQ(adOpen(), c.expectShown);
    EXPECT_EQ(a->isShowing, c.expectShown);
    // Raised only when an ad is really shown. It marks the coming loss of focus as the service's
    // own doing, so it must stay 0 after a refusal.
    EXPECT_EQ(a->AppOpenCounter, c.expectShown ? 1 : 0);
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial) - loads, c.expectNewLoads);
    // The open ad belongs to the network, not to the world, so clearing the world for the next
    // case is not relied on to close it.
    if (adOpen()) {
      seconds(3.1);
      closeAd();
    }
  }
}

// No check for a load already under way is made: two calls in a row start two loads. The ads
// arrive only as the clock runs, so neither call can show anything.
TEST_F(AdsTest, ShowAdWithAnEmptySlotLoadsAndLogsEveryTime) {
  makeTimer();
  AdsManager* a = makeAds();
  frames(2);
  a->ShowAd();
  a->ShowAd();
  EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), 2) << "a second call while loading";
  EXPECT_EQ(count("reloading ad mediation"), 2);
  EXPECT_FALSE(a->mediationInterstitial()) << "nothing arrives inside the call";
  seconds(0.6);
  EXPECT_TRUE(a->mediationInterstitial());
  EXPECT_EQ(
      count("Interstitial ad loaded with response : { ResponseId: local-2, Adapter: LocalAds }"),
      1);
  EXPECT_FALSE(adOpen()) << "loading shows nothing by itself";
}

TEST_F(AdsTest, ClosingAnInterstitialRestartsTheIntervalAndReloads) {
  TimerChecker* t = makeTimer(2);
  AdsManager* a = makeAds();
  startAds(a);
  ASSERT_TRUE(t->canShowAd);
  const auto shownAd = a->mediationInterstitial();
  ASSERT_TRUE(shownAd);
  // Taken while the ad is alive, because the closing line that is compared below contains this
  // description and the ad is destroyed by then.
  const std::string text = shownAd->describe();
  a->ShowAd();
  frames(1);
  ASSERT_EQ(openFormat(), "interstitial");
  EXPECT_EQ(count("Interstitial ad full screen content opened."), 1);
  EXPECT_EQ(count("Interstitial ad recorded an impression."), 1);
  EXPECT_EQ(count("Interstitial ad paid 1000 USD."), 1);
  seconds(3.1);
  closeAd();
  EXPECT_EQ(count("Interstitial ad full screen content closed."), 1);
  EXPECT_EQ(count("reloading ad from close" + text), 1);
  EXPECT_FALSE(t->canShowAd);
  // The timer is restarted by the close, and only the few frames since then may have been counted.
  EXPECT_LT(t->elapsedTime, 0.05f);
  EXPECT_FALSE(a->isShowing);
  EXPECT_TRUE(shownAd->destroyed()) << "the slot's old ad goes before the reload";
  // The next one waits for the interval again.
  seconds(1);
  // Only 1 s of the 2 s interval has passed. The reload has had time to arrive, so it is the timer
  // that refuses.
  a->ShowAd();
  frames(1);
  EXPECT_FALSE(adOpen());
  // 1 + 1.1 = 2.1 s of game time since the close, just past the 2 s interval.
  seconds(1.1);
  a->ShowAd();
  frames(1);
  EXPECT_EQ(openFormat(), "interstitial");
}

// ---- rewarded ----

TEST_F(AdsTest, RewardedBeforeTheFirstLoadsShowsNoVideoAndNeverRewards) {
  // At 3 s the start-up loads, due at 7 s, have not begun, so the rewarded slot is empty. The
  // request must then switch on the NoVideo object and start a load of its own.
  AdsManager* a = makeAds();
  frames(1);
  a->InitializeAds();
  seconds(3);
  int rewards = 0;
  a->ShowRewardedAd([&rewards] { ++rewards; });
  EXPECT_TRUE(a->NoVideo->activeSelf());
  EXPECT_EQ(net().loadsStarted(AdFormat::Rewarded), 1);
  EXPECT_EQ(count("rewarded reload ad High"), 1);
  // Long enough for the requested ad and the start-up loads to arrive. The callback of the failed
  // request must not be kept for one of them. By now the splash attempt may have opened an
  // app-open ad, so the last check only rules out a rewarded one.
  seconds(20);
  EXPECT_EQ(rewards, 0);
  EXPECT_NE(openFormat(), "rewarded");
}

TEST_F(AdsTest, RewardRunsOnceAndOnlyForAWatchedAd) {
  // The reward is due after 5 s of watching. Closing at 2.5 s gives nothing, closing at 6 s pays
  // once, and with the button itself delayed to 5 s a close at 5.5 s pays too.
  struct Case {
    double closeButton;
    double closeAfter;
    int rewards;
  };
  for (Case c : {Case{2, 2.5, 0}, Case{2, 6, 1}, Case{5, 5.5, 1}}) {
    SCOPED_TRACE("closed after " + std::to_string(c.closeAfter));
    engine.world().clear();
    net().settings().closeButtonSeconds = c.closeButton;
    AdsManager* a = makeAds();
    startAds(a);
    ASSERT_TRUE(a->mediationRewarded());
    int rewards = 0;
    a->ShowRewardedAd([&rewards] { ++rewards; });
    EXPECT_EQ(rewards, 0) << "never inside the call";
    frames(1);
    ASSERT_EQ(openFormat(), "rewarded");
    // A second request while it is open does nothing.
    a->ShowRewardedAd([&rewards] { rewards += 100; });
    seconds(c.closeAfter);
    closeAd();
    // Leaves time for a late or repeated reward to turn up before the count is checked.
    seconds(10);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_FALSE(a->isShowing);
    EXPECT_EQ(a->AppOpenCounter, 0) << "cleared when the app regained focus";
  }
  // Two of the three cases watch long enough for the reward, but each of the three closes an ad
  // and so reloads, which gives 2, 2 and 3.
  EXPECT_EQ(count("reward given from controller"), 2);
  EXPECT_EQ(count("HandleRewardedAdRewarded event received for 1 reward"), 2);
  EXPECT_EQ(count("rewarded reload ad High from close"), 3);
}

TEST_F(AdsTest, RewardAmountIsWrittenInItsShortestDecimalForm) {
  net().settings().rewardAmount = 2.5;
  net().settings().rewardType = "coins";
  AdsManager* a = makeAds();
  startAds(a);
  int rewards = 0;
  a->ShowRewardedAd([&rewards] { ++rewards; });
  // Just past the 5 s reward point with the ad still open: the reward comes when the time is
  // reached and does not wait for the close.
  seconds(5.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(count("HandleRewardedAdRewarded event received for 2.5 coins"), 1);
}

// ---- app notices ----

TEST_F(AdsTest, FocusAfterTheServicesOwnAdShowsNoAppOpenButAfterAnyOtherAbsenceDoes) {
  makeTimer();
  AdsManager* a = makeAds();
  startAds(a);
  // The app-open ad must be ready here. Otherwise its absence after the interstitial would prove
  // only an empty slot.
  ASSERT_TRUE(a->appOpen());
  a->ShowAd();
  frames(1);
  ASSERT_EQ(openFormat(), "interstitial");
  // The focus notice that follows the close finds 1, shows nothing and sets it back to 0, so the
  // next return to the app counts as a real one.
  EXPECT_EQ(a->AppOpenCounter, 1);
  seconds(3.1);
  closeAd();
  frames(2);
  EXPECT_FALSE(adOpen()) << "the return from our own interstitial";
  EXPECT_EQ(a->AppOpenCounter, 0);

  // The player leaves the app and comes back.
  engine.appFocus(false);
  // A full absence is blur, pause, resume, focus. The counter is 0 this time, so coming back
  // brings up the app-open ad.
  engine.appPause(true);
  engine.appPause(false);
  engine.appFocus(true);
  frames(1);
  EXPECT_EQ(openFormat(), "app-open");
  seconds(3.1);
  closeAd();
  EXPECT_EQ(count("App open ad full screen content closed."), 1);
  // 40 frames are about two thirds of a second at 60 frames a second, more than the 0.5 s a load
  // takes.
  frames(40);
  EXPECT_TRUE(a->appOpen()) << "reloaded after it closed";
}

// Either flag alone is enough. Both cases first require a loaded app-open ad, so the flags are
// shown to stop the showing, not the loading.
TEST_F(AdsTest, FocusUnderTheAppOpenFlagsShowsNothing) {
  for (auto [hideAds, hideAppOpen] : {std::pair{true, false}, std::pair{false, true}}) {
    engine.world().clear();
    makeFlags(hideAds, false, hideAppOpen);
    AdsManager* a = makeAds();
    startAds(a);
    ASSERT_TRUE(a->appOpen());
    engine.appFocus(false);
    engine.appFocus(true);
    frames(1);
    EXPECT_FALSE(adOpen());
  }
}

// InitializeAds is never called here. The two fields are set by hand as bait: with the splash
// over, a working resume would request banner one, and isShowing would show whether the notices
// had reset it.
TEST_F(AdsTest, ResumeAndFocusDoNothingBeforeTheStartupLoads) {
  AdsManager* a = makeAds();
  frames(1);
  a->SplashEnded = true;
  a->isShowing = true;
  engine.appPause(true);
  engine.appPause(false);
  engine.appFocus(true);
  EXPECT_TRUE(a->isShowing);
  EXPECT_FALSE(a->bannerOne());
  EXPECT_EQ(net().loadsStarted(AdFormat::AppOpen), 0);
}

// The order matters to code that reacts to resume or focus: the ad's close event has to be handled
// first, so that the service's state is up to date when the notices arrive.
TEST_F(AdsTest, AFullScreenAdPausesAndUnfocusesTheGameAndGivesThemBackAfterItsCloseEvent) {
  makeTimer();
  AdsManager* a = makeAds();
  std::vector<std::string> notices;
  auto* probe = createObject("Probe")->addComponent<NoticeProbe>();
  probe->out = &notices;
  probe->log = &log;
  startAds(a);
  a->ShowAd();
  EXPECT_TRUE(notices.empty()) << "not inside the show call";
  frames(1);
  EXPECT_EQ(notices, (std::vector<std::string>{"blur", "pause"}));
  seconds(3.1);
  closeAd();
  // The suffix proves that the closing line was already logged when resume and focus came in.
  EXPECT_EQ(notices,
            (std::vector<std::string>{"blur", "pause", "resume after close", "focus after close"}));
}

// ---- banners ----

TEST_F(AdsTest, MediumRectangleHiddenOnPauseStaysHiddenUntilItsPanelReturns) {
  AdsManager* a = makeAds();
  startAds(a);
  GameObject* panel = createObject("Panel");
  // Added to an inactive object, so the handler first acts when the panel is switched on.
  panel->setActive(false);
  panel->addComponent<MRECHandler>();
  panel->setActive(true);
  seconds(0.6);
  ASSERT_TRUE(a->mediumRect());
  // Holding the view itself lets the test check later that the same one comes back, not a new one
  // in the same place.
  const auto view = a->mediumRect();
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(view->size(), AdSize::mediumRectangle());
  const int loads = net().loadsStarted(AdFormat::Banner);
  engine.appPause(true);
  EXPECT_FALSE(view->visible());
  engine.appPause(false);
  frames(1);
  EXPECT_FALSE(view->visible()) << "resume does not bring it back";
  // Switching the panel off and on is what restores the rectangle. The load counter and the
  // compared pointer show that it is revealed, not requested again.
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(a->mediumRect(), view) << "the same view";
  EXPECT_EQ(net().loadsStarted(AdFormat::Banner), loads) << "without a reload";
  panel->setActive(false);
  EXPECT_FALSE(view->visible());
  EXPECT_TRUE(a->mediumRect()) << "disabling keeps it";
}

TEST_F(AdsTest, BannerRequestsFollowTheFlags) {
  struct Case {
    bool hideAds, hideMrec;
    bool bannerOne, mrec;
  };
  for (Case c : {Case{false, false, true, true}, Case{true, false, false, false},
                 Case{false, true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.hideAds) + std::to_string(c.hideMrec));
    engine.world().clear();
    makeFlags(c.hideAds, c.hideMrec, false);
    AdsManager* a = makeAds();
    startAds(a);
    GameObject* splash = createObject("Splash");
    splash->addComponent<ShowBannersAfterSplah>();
    // The component gets one frame of life before its object is switched off, since switching it
    // off is what ends the splash.
    frames(1);
    splash->setActive(false);
    EXPECT_TRUE(a->SplashEnded) << "set whatever the flags say";
    a->RequestBanner3MediumRect();
    a->RequestBannertTwo();
    EXPECT_EQ(bool(a->bannerOne()), c.bannerOne);
    EXPECT_EQ(bool(a->mediumRect()), c.mrec);
    EXPECT_TRUE(a->bannerTwo()) << "banner two consults no flag";
    // Resume requests banner one again when there is none, so this checks that the hide_ads flag
    // also holds on that path.
    engine.appPause(true);
    engine.appPause(false);
    EXPECT_EQ(bool(a->bannerOne()), c.bannerOne) << "resume requests again, to the same effect";
  }
}

TEST_F(AdsTest, BannerOneIsHiddenOnPauseAndShownOnResumeAfterTheSplash) {
  AdsManager* a = makeAds();
  startAds(a);
  a->SplashEnded = true;
  a->RequestBannerOne();
  EXPECT_FALSE(a->bannerOne()->visible()) << "visible once loaded";
  seconds(0.6);
  const auto view = a->bannerOne();
  EXPECT_TRUE(view->visible());
  EXPECT_TRUE(view->size().adaptive);
  EXPECT_EQ(view->position(), AdPosition::Top);
  engine.appPause(true);
  // Pausing only hides the view. Resume finds it and reveals it at once, without a frame or a load
  // in between.
  EXPECT_FALSE(view->visible());
  engine.appPause(false);
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(a->bannerOne(), view);
  // A new request replaces the view.
  a->RequestBannerOne();
  // The service destroys the old view before putting a new one in the slot, so a view held from
  // earlier must not be used after another request.
  EXPECT_TRUE(view->destroyed());
  a->DestroyBannerOne();
  EXPECT_FALSE(a->bannerOne());
  engine.appPause(false);
  EXPECT_TRUE(a->bannerOne()) << "resume requests it when there is none";
}

TEST_F(AdsTest, BannersDrawAtTheirAnchorsWithoutBlockingTheGame) {
  AdsManager* a = makeAds();
  startAds(a);
  a->RequestBannerOne();
  // Set before the request, so that the view is created at this corner.
  a->bannerthreemediumrectposition = AdPosition::BottomRight;
  a->RequestBanner3MediumRect();
  seconds(0.6);
  EXPECT_FALSE(engine.gameBlocked());
  DrawList out;
  engine.drawOverlays(out);
  std::vector<Rect> quads;
  for (const DrawItem& it : out.items)
    if (it.kind == DrawItem::Kind::Quad && it.screenSpace) {
      const auto& t = it.quad.transform;
      // The transform holds the centre in tx and ty and the size in a and d, so the edges lie half
      // a size to each side. A quad 320 wide centred at 160 runs from 0 to 320. The absolute
      // values allow for flipped quads.
      const float w = std::abs(t.a), h = std::abs(t.d);
      quads.push_back({t.tx - w / 2, t.ty - h / 2, t.tx + w / 2, t.ty + h / 2});
    }
  ASSERT_GE(quads.size(), 2u);
  const float sw = float(Screen::width()), sh = float(Screen::height());
  // Screen y grows downwards: 0 is the top edge and the screen height the bottom one. Banner one
  // is expected to be drawn first.
  EXPECT_NEAR(quads[0].minY, 0, 1) << "banner one at the top";
  EXPECT_NEAR(quads[0].maxX - quads[0].minX, sw, 1) << "across the full width";
  bool corner = false;
  // Searches the quads for one touching both the right and the bottom edge, so the test does not
  // depend on how many quads a banner draws or where in the list this one comes.
  for (const Rect& r : quads) corner |= std::abs(r.maxX - sw) < 1 && std::abs(r.maxY - sh) < 1;
  EXPECT_TRUE(corner) << "the medium rectangle in the bottom right corner";
}

// ---- test mode ----

TEST_F(AdsTest, TestModeUsesTheTestUnitIdOfEachFormat) {
  for (bool testMode : {true, false}) {
    SCOPED_TRACE(testMode ? "test mode" : "configured ids");
    engine.world().clear();
    AdsManager* a = makeAds(testMode);
    startAds(a);
    a->RequestBannerOne();
    a->RequestBannertTwo();
    a->RequestBanner3MediumRect();
    // These two slots are not part of the start-up loads. Loading them here shows that test mode
    // rewrites the id field of a slot only when that slot is loaded.
    a->LoadInterstitialAdHigh();
    a->LoadRewardedAdAll();
    seconds(0.6);
    auto id = [&](AdFormat f, const char* configured) {
      return testMode ? std::string(adTestUnitId(f)) : std::string(configured);
    };
    EXPECT_EQ(a->mediationInterstitial()->unitId(),
              id(AdFormat::Interstitial, "unit/inter-mediation"));
    // For interstitial and rewarded slots the load writes the test id into the field itself.
    // Banners use the test id for the view and leave the field alone, and the app-open ad ignores
    // test mode.
    EXPECT_EQ(a->interstitialid_mediation, id(AdFormat::Interstitial, "unit/inter-mediation"));
    EXPECT_EQ(a->interstitialid_High, id(AdFormat::Interstitial, "unit/inter-high"));
    EXPECT_EQ(a->interstitialid_medium, "unit/inter-medium") << "not loaded, not overwritten";
    EXPECT_EQ(a->mediationRewarded()->unitId(), id(AdFormat::Rewarded, "unit/rew-mediation"));
    EXPECT_EQ(a->RewardedAllAd_ID, id(AdFormat::Rewarded, "unit/rew-all"));
    EXPECT_EQ(a->bannerOne()->unitId(), id(AdFormat::Banner, "unit/banner1"));
    EXPECT_EQ(a->bannerTwo()->unitId(), id(AdFormat::Banner, "unit/banner2"));
    EXPECT_EQ(a->mediumRect()->unitId(), id(AdFormat::Banner, "unit/mrec"));
    EXPECT_EQ(a->banner_id1, "unit/banner1") << "banner fields are never overwritten";
    EXPECT_EQ(a->appOpen()->unitId(), "unit/app-open") << "the app-open ad keeps its id";
  }
}

// ---- the full-screen overlay ----

TEST_F(AdsTest, TheGameStopsWhileAFullScreenAdIsOpenAndItsCloseButtonComesWithinFiveSeconds) {
  // A setting of 30 is cut to 5 s, and 0 shows the button from the start.
  struct Case {
    double setting;
    double expected;
  };
  for (Case c : {Case{3, 3}, Case{30, 5}, Case{0, 0}}) {
    SCOPED_TRACE("close button setting " + std::to_string(c.setting));
    engine.world().clear();
    net().settings().closeButtonSeconds = c.setting;
    makeTimer();
    AdsManager* a = makeAds();
    startAds(a);
    a->ShowAd();
    frames(1);
    ASSERT_EQ(openFormat(), "interstitial");
    EXPECT_TRUE(engine.gameBlocked());
    const long gameFrames = engine.gameFrames();
    const double gameTime = Time::time();
    // With no delay there is no moment at which closing is refused, so that half is skipped.
    if (c.expected > 0) {
      // The frame run after ShowAd counts too: about 2.97 s of the 3 s have passed here, and the
      // next 0.1 s crosses the line.
      seconds(c.expected - 0.05);
      EXPECT_FALSE(net().describeOpenAd()["canClose"].get<bool>());
      std::string err;
      EXPECT_FALSE(net().closeOpenAd(err));
      EXPECT_EQ(err, "the close button is not showing yet");
    }
    seconds(0.1);
    EXPECT_TRUE(net().describeOpenAd()["canClose"].get<bool>());
    EXPECT_EQ(engine.gameFrames(), gameFrames) << "the game loop does not advance";
    EXPECT_EQ(Time::time(), gameTime);
    // The viewer taps the close button.
    const Rect r = net().closeButtonRect();
    // Goes through the engine's pointer events instead of closeOpenAd, so the route from a tap to
    // the button is covered as well.
    engine.pointerEvent(PointerPhase::Down, r.center());
    engine.pointerEvent(PointerPhase::Up, r.center());
    frames(1);
    EXPECT_FALSE(adOpen());
    EXPECT_FALSE(engine.gameBlocked());
    // The only game frame since the ad opened is the one run after the tap.
    EXPECT_EQ(engine.gameFrames(), gameFrames + 1);
  }
}

TEST_F(AdsTest, TheOpenAdTakesAllInputAndATapOnTheCreativeIsAClick) {
  makeTimer();
  AdsManager* a = makeAds();
  startAds(a);
  int gameTaps = 0;
  // Stands in for the game's input, so the count shows what got past the ad.
  engine.setPointerSink([&](PointerPhase, Vec2) { ++gameTaps; });
  a->ShowAd();
  frames(1);
  engine.pointerEvent(PointerPhase::Down, {960, 540});
  engine.pointerEvent(PointerPhase::Up, {960, 540});
  frames(1);
  EXPECT_EQ(gameTaps, 0);
  EXPECT_EQ(count("Interstitial ad was clicked."), 1);
  const Rect r = net().closeButtonRect();
  // The button's rectangle is known before the button shows, but a tap there must not close the ad
  // early. The same tap after 3.1 s does.
  engine.pointerEvent(PointerPhase::Down, r.center());
  engine.pointerEvent(PointerPhase::Up, r.center());
  frames(1);
  EXPECT_TRUE(adOpen()) << "the close button is not there yet";
  seconds(3.1);
  engine.pointerEvent(PointerPhase::Down, r.center());
  engine.pointerEvent(PointerPhase::Up, r.center());
  frames(1);
  EXPECT_FALSE(adOpen());
  // With the ad gone, the press reaches the game, which gives the first and only count.
  engine.pointerEvent(PointerPhase::Down, {960, 540});
  EXPECT_EQ(gameTaps, 1);
}

TEST_F(AdsTest, TheNetworkOpensNoAdWhileAnotherFullScreenAdIsOpen) {
  std::vector<std::shared_ptr<FullScreenAd>> ads;
  std::vector<std::string> failures;
  // One completion serves three ad types, and the list keeps them as their common base.
  // Completions are expected in the order of the load calls, and the casts below rely on it: index
  // 0 is the interstitial, 1 the app-open ad and 2 the rewarded one.
  auto keep = [&](auto ad, std::optional<AdError> err) {
    ASSERT_FALSE(err);
    ad->events.onFailedToOpen = [&failures](const AdError& e) { failures.push_back(e.message); };
    ads.push_back(ad);
  };
  InterstitialAd::load("unit/a", {}, keep);
  AppOpenAd::load("unit/b", {}, keep);
  RewardedAd::load("unit/c", {}, keep);
  EXPECT_TRUE(ads.empty()) << "completions never run inside the load call";
  seconds(0.6);
  ASSERT_EQ(ads.size(), 3u);
  std::static_pointer_cast<InterstitialAd>(ads[0])->show();
  frames(1);
  std::static_pointer_cast<AppOpenAd>(ads[1])->show();
  // A rewarded ad that is refused must not pay, so its callback fails the test.
  std::static_pointer_cast<RewardedAd>(ads[2])->show([](const Reward&) { FAIL(); });
  frames(1);
  EXPECT_EQ(openFormat(), "interstitial");
  EXPECT_EQ(failures, (std::vector<std::string>{"Another full-screen ad is already showing.",
                                                "Another full-screen ad is already showing."}));
  // A refusal does not use the ad up. Having been shown does: the second show of the first ad
  // below fails with a different message, even though no other ad is open.
  EXPECT_TRUE(ads[1]->canShow()) << "a refused ad can be shown later";
  seconds(3.1);
  closeAd();
  std::static_pointer_cast<InterstitialAd>(ads[0])->show();
  frames(1);
  EXPECT_EQ(failures.back(), "The ad has already been shown.");
  EXPECT_FALSE(adOpen());
}

TEST_F(AdsTest, TheSameSeedGivesTheSameFills) {
  // Each run has its own engine, loop and network, so nothing but the seed differs between runs.
  // The 24 outcomes become one string: F for an ad, N for no fill, E for another error.
  auto run = [](uint64_t seed) {
    Engine e;
    HeadlessLoop second(e);
    LocalAdSettings s;
    s.seed = seed;
    s.fillRate = 0.5;
    s.networkErrorRate = 0.2;
    LocalAdNetwork n(s);
    std::string outcomes;
    for (int i = 0; i < 24; ++i)
      n.loadInterstitial("unit/x", {}, [&outcomes](auto ad, std::optional<AdError> err) {
        outcomes += ad ? 'F' : err->code == AdErrorCode::NoFill ? 'N' : 'E';
      });
    second.runSeconds(1);
    return outcomes;
  };
  const std::string a = run(5);
  EXPECT_EQ(a.size(), 24u);
  EXPECT_EQ(a, run(5));
  EXPECT_NE(a, run(6));
  // Guards against a string of 24 equal letters, which would pass the comparison for the same seed
  // without any draw having mattered.
  EXPECT_NE(a.find('F'), std::string::npos);
  EXPECT_NE(a.find('N'), std::string::npos);
}

// ---- failures ----

TEST_F(AdsTest, LoadFailuresLogTheirLineAndLeaveTheSlotEmpty) {
  // The second case fails although its fill rate is 1, so a network error takes precedence over a
  // fill.
  struct Case {
    double fill, networkErrors;
    std::string error;
  };
  for (const Case& c : {Case{0, 0, "Code: 3, Message: No fill."},
                        Case{1, 1, "Code: 2, Message: The network could not be reached."}}) {
    SCOPED_TRACE(c.error);
    engine.world().clear();
    // The lines are counted per case, so those of the previous case have to go first.
    log.take();
    net().settings().fillRate = c.fill;
    net().settings().networkErrorRate = c.networkErrors;
    makeTimer();
    AdsManager* a = makeAds();
    const int loads = net().loadsStarted(AdFormat::Interstitial);
    startAds(a);
    EXPECT_EQ(countError("interstitial ad failed to load an ad with error : " + c.error), 1);
    EXPECT_EQ(countError("Rewarded ad failed to load an ad with error : " + c.error), 1);
    EXPECT_EQ(countError("app open ad failed to load an ad with error : " + c.error), 1);
    EXPECT_FALSE(a->mediationInterstitial() || a->mediationRewarded() || a->appOpen());
    // The failed load started at 7 s. If failures were retried on a timer, five more seconds would
    // give the retry room to show in the counter.
    seconds(5);
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), loads + 1) << "no retry on a timer";
    a->ShowAd();
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), loads + 2)
        << "the next show request loads";
  }
  engine.world().clear();
  net().settings().fillRate = 1;
  net().settings().networkErrorRate = 0;
  AdsManager* a = makeAds();
  // Cleared after makeAds filled it and before the load. The request still completes later like
  // the others, with an error in place of an ad.
  a->interstitialid_mediation.clear();
  a->LoadInterstitialAdMediation();
  seconds(0.6);
  EXPECT_EQ(countError("interstitial ad failed to load an ad with error : Code: 1, Message: The "
                       "ad unit id is empty."),
            1);
}

TEST_F(AdsTest, AFailedOpenClearsIsShowingSoTheNextAdsShow) {
  // The loads succeed and only the opening fails, so the slots are full when ShowAd is called.
  net().settings().failToOpenRate = 1;
  makeTimer();
  AdsManager* a = makeAds();
  startAds(a);
  const auto ad = a->mediationInterstitial();
  const int loads = net().loadsStarted(AdFormat::Interstitial);
  a->ShowAd();
  frames(1);
  EXPECT_FALSE(adOpen());
  EXPECT_EQ(countError("Interstitial ad failed to open full screen content with error : Code: 7, "
                       "Message: The ad could not open its full-screen content."),
            1);
  EXPECT_FALSE(a->isShowing);
  // An ad that failed to open is spent. The service must replace it at once, as keeping it would
  // make the next request fail in the same way.
  EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial), loads + 1) << "the spent ad is replaced";
  net().settings().failToOpenRate = 0;
  seconds(2);
  ASSERT_TRUE(a->mediationInterstitial());
  EXPECT_NE(a->mediationInterstitial(), ad);
  a->ShowAd();
  frames(1);
  EXPECT_TRUE(adOpen()) << "the next interstitial shows without a resume";
  seconds(6);
  closeAd();

  // The rewarded "Watch" after a failed open pays out on the next try.
  net().settings().failToOpenRate = 1;
  int rewards = 0;
  a->ShowRewardedAd([&rewards] { ++rewards; });
  seconds(1);
  EXPECT_EQ(count("Rewarded ad failed to open full screen content with error : Code: 7, Message: "
                  "The ad could not open its full-screen content."),
            1);
  EXPECT_FALSE(a->isShowing);
  net().settings().failToOpenRate = 0;
  // Gives the replacement for the failed rewarded ad time to load, or the next request would find
  // an empty slot.
  seconds(2);
  a->ShowRewardedAd([&rewards] { ++rewards; });
  seconds(12);
  closeAd();
  // Only the second callback runs. The one passed to the failed opening is dropped, not carried
  // over to the next ad.
  EXPECT_EQ(rewards, 1);
}

// ---- inspector ----

TEST_F(AdsTest, AdInspectorListsEveryAdAndReportsItsOutcome) {
  AdsManager* a = makeAds();
  startAds(a);
  a->OpenAdInspector();
  EXPECT_FALSE(log.contains("Ad Inspector")) << "reported later";
  frames(1);
  EXPECT_EQ(count("Ad Inspector opened successfully."), 1);
  EXPECT_TRUE(net().inspectorOpen());
  EXPECT_TRUE(engine.gameBlocked());
  // No time passes before the list is read, so this ad is still loading. It is the fourth entry
  // after the three start-up loads.
  a->LoadRewardedAdAll();
  const auto list = net().inspect();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["format"], "app-open");
  EXPECT_EQ(list[0]["state"], "ready");
  EXPECT_EQ(list[3]["unitId"], "unit/rew-all");
  EXPECT_EQ(list[3]["state"], "loading");
  DrawList out;
  engine.drawOverlays(out);
  bool listed = false;
  for (const DrawItem& it : out.items)
    listed |= it.kind == DrawItem::Kind::Text &&
              it.text.text.find("unit/inter-mediation") != std::string::npos;
  EXPECT_TRUE(listed);
  net().closeInspector();
  EXPECT_FALSE(engine.gameBlocked());
  // The failure is reported like the success, a frame after the request and not inside it.
  net().settings().inspectorFails = true;
  a->OpenAdInspector();
  frames(1);
  EXPECT_EQ(count("Ad Inspector failed to open with error: Code: 0, Message: The ad inspector is "
                  "not available."),
            1);
}

// ---- placements ----

TEST_F(AdsTest, ShowInterAdSchedulesOneShowAdPerEnabling) {
  makeTimer();
  AdsManager* a = makeAds();
  startAds(a);
  GameObject* o = createObject("Panel");
  o->setActive(false);
  o->addComponent<ShowInterAd>();
  o->setActive(true);
  seconds(0.5);
  o->setActive(false);
  o->setActive(true);
  // This is 1.55 s after the first enabling and 1.05 s after the second. The first call has opened
  // an ad, which stops game time, so the second call is still waiting. Switching the panel off did
  // not cancel the first one.
  seconds(1.05);
  EXPECT_EQ(a->showAdRequests, 1);
  EXPECT_EQ(openFormat(), "interstitial");
  EXPECT_EQ(a->showAdRequests, 1) << "the game is frozen under the ad";
  seconds(3.1);
  closeAd();
  // Game time runs again for half a second, in which the call from the second enabling comes due.
  frames(30);
  EXPECT_EQ(a->showAdRequests, 2) << "the second finds the interval restarted";
  EXPECT_FALSE(adOpen());

  // The flag swallows one enabling: it is reset at once, and no request follows in the 2 s after
  // it.
  mainemenu::noads = true;
  o->setActive(false);
  o->setActive(true);
  EXPECT_FALSE(mainemenu::noads) << "cleared in every case";
  seconds(2);
  EXPECT_EQ(a->showAdRequests, 2);
}

TEST_F(AdsTest, PanelOffHidesItsTarget) {
  GameObject* target = createObject("Target");
  auto* p = createObject("Off")->addComponent<PanelOff>();
  // Called first with no target set, which must be harmless.
  p->Off();
  p->ToOff = target;
  p->Off();
  EXPECT_FALSE(target->activeSelf());
}

// ---- the families profile ----

TEST_F(AdsTest, FamiliesProfileShowsNoAppOpenAdWhenTheRemoteFlagsAllowIt) {
  net().settings().fillRate = 1;
  for (bool families : {false, true}) {
    SCOPED_TRACE(families ? "families profile" : "no profile");
    engine.world().clear();
    makeFlags(false, false, false);
    makeTimer();
    AdServiceSettings s = testAdServiceSettings();
    // Switched off on purpose: with the profile on, the service must tag requests as
    // child-directed all the same.
    s.childDirected = false;
    s.familiesProfile = families;
    engine.build([&] { buildAdServices(s); });
    AdsManager* a = AdsManager::instance.get();
    ASSERT_NE(a, nullptr);
    // The first round of this loop already loaded app-open ads on the same network, so the
    // profile's round checks for no increase, not for zero.
    const int loads = net().loadsStarted(AdFormat::AppOpen);
    int appOpens = 0;
    // The splash attempt at 11 s, then two returns to the app.
    for (int round = 0; round < 3; ++round) {
      if (round > 0) {
        engine.appFocus(false);
        engine.appFocus(true);
      }
      // Steps frame by frame so that an ad is noticed as soon as it opens, then closed to let the
      // game go on. 14 s of frames cover the attempt at 11 s; 4 s are enough after a return.
      for (int f = 0; f < 60 * (round == 0 ? 14 : 4); ++f) {
        frames(1);
        if (openFormat() == "app-open") {
          ++appOpens;
          seconds(3.1);
          closeAd();
        }
      }
    }
    if (families) {
      EXPECT_EQ(appOpens, 0);
      EXPECT_EQ(net().loadsStarted(AdFormat::AppOpen), loads) << "never even loaded";
      EXPECT_EQ(Ads::requestConfiguration().tagForChildDirectedTreatment, ChildDirectedTag::True);
      EXPECT_TRUE(a->ChildDirected);
    } else {
      EXPECT_GE(appOpens, 1) << "the flags allow it";
    }
  }
}

// The profile's service tags each request itself, so a request made before initialisation (or
// with the network's configuration lost) still goes out directed at children. A request that
// reaches a families network untagged is logged, and fails a debug build at once.
TEST_F(AdsTest, EveryRequestOfTheFamiliesProfileIsTaggedAndAnUntaggedOneFailsADebugBuild) {
  // Makes the network object to a request that lacks the child-directed tag.
  net().settings().childDirectedRequired = true;
  AdsManager* a = makeAds();
  a->ChildDirected = false;
  a->FamiliesProfile = true;
  // Wipes the network-wide configuration, so that the tag can come only from the requests
  // themselves. It is wiped again after InitializeAds for the start-up loads.
  Ads::setRequestConfiguration({});
  // Three requests before initialisation, for a rewarded ad, a banner and an interstitial. The
  // start-up loads add the rest.
  a->ShowRewardedAd([] {});
  a->RequestBannerOne();
  a->LoadInterstitialAdMediation();
  a->InitializeAds();
  Ads::setRequestConfiguration({});
  seconds(8);
  const json requests = net().recentRequests();
  ASSERT_GE(requests.size(), 5u) << requests.dump();
  for (const json& r : requests) EXPECT_EQ(r["childDirected"], true) << r.dump();
  EXPECT_FALSE(log.contains("without the child-directed tag"));

  // In this style the child process runs the test again from its start instead of going on from a
  // fork, so everything above must be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a debug build the statement runs in a child process that must die, so its log line and
  // request do not appear in this process. With NDEBUG it runs here like ordinary code, and only
  // then can the checks below see its effects.
  EXPECT_DEBUG_DEATH(
      {
        InterstitialAd::load("unit/untagged", AdRequest{}, {});
        frames(1);
      },
      "directed at children");
#ifdef NDEBUG
  EXPECT_TRUE(
      log.contains("Local ads: the interstitial request for \"unit/untagged\" went out without the "
                   "child-directed tag"));
  EXPECT_EQ(net().recentRequests().back()["childDirected"], false) << "listed as it went out";
#endif
}

TEST_F(AdsTest, FamiliesProfileIsReadFromTheSettingsAndCapsTheCloseButton) {
  ServiceSettings shipped;
  readAdSettings(adSettingsPath(HH_SOURCE_ASSET_DIR), shipped);
  EXPECT_TRUE(shipped.ads.familiesProfile) << "the game ships for young children";
  const auto path = std::filesystem::temp_directory_path() / "hh-ads-families.json";
  // The temporary stream is destroyed at the end of the statement, which closes the file before it
  // is read. The same form is used for the files below.
  std::ofstream(path) << R"({"familiesProfile": true, "childDirected": false,
                             "network": {"closeButtonSeconds": 5}})";
  ServiceSettings s;
  readAdSettings(path.string(), s);
  EXPECT_TRUE(s.ads.familiesProfile);
  // The file says false, but the profile overrides it.
  EXPECT_TRUE(s.ads.childDirected);
  EXPECT_LE(s.network.closeButtonSeconds, kFamiliesCloseSeconds);
  // No value that cannot be read turns it off, nor a file that cannot be read.
  const std::string mustBe = "\"familiesProfile\" must be true or false; its default is kept";
  // Each text is paired with a fragment of the line it must log: three values of the wrong type, a
  // truncated object, valid JSON that is not an object, and an empty file.
  for (auto [text, line] :
       {std::pair{R"({"familiesProfile": "yes", "childDirected": false})", mustBe},
        std::pair{R"({"familiesProfile": 0})", mustBe},
        std::pair{R"({"familiesProfile": null})", mustBe},
        std::pair{R"({"familiesProfile": false)", std::string("not valid JSON")},
        std::pair{"[false]", std::string("not a JSON object")},
        std::pair{"", std::string("not valid JSON")}}) {
    SCOPED_TRACE(text);
    std::ofstream(path) << text;
    log.take();
    ServiceSettings bad;
    // Set to the opposite first, so that true afterwards must come from readAdSettings and not
    // from the value the struct started with.
    bad.ads.familiesProfile = false;
    readAdSettings(path.string(), bad);
    EXPECT_TRUE(bad.ads.familiesProfile);
    EXPECT_TRUE(bad.ads.childDirected);
    EXPECT_TRUE(bad.network.childDirectedRequired);
    EXPECT_TRUE(log.contains("Ad settings: " + path.string()));
    EXPECT_TRUE(log.contains(line)) << line;
  }
  std::ofstream(path) << R"({"familiesProfile": false})";
  ServiceSettings off;
  readAdSettings(path.string(), off);
  // Also switches off the network's tag requirement, which follows the profile.
  EXPECT_FALSE(off.ads.familiesProfile) << "only a readable false turns it off";
  EXPECT_FALSE(off.network.childDirectedRequired);
  std::filesystem::remove(path);
}

// ---- the first scene's configuration ----

TEST_F(AdsTest, SettingsFileConfiguresTheServiceAndABadFileFallsBackToTestIds) {
  ServiceSettings all;
  readAdSettings(adSettingsPath(HH_SOURCE_ASSET_DIR), all);
  const AdServiceSettings& s = all.ads;
  EXPECT_FALSE(log.contains("Ad settings:")) << "the shipped file reads cleanly";
  EXPECT_TRUE(s.childDirected);
  EXPECT_EQ(s.testMode, developmentBuild());
  EXPECT_EQ(s.interstitialid_mediation, "honkhaul/interstitial-mediation");
  EXPECT_EQ(s.bannerthreemediumrectposition, AdPosition::BottomLeft);
  EXPECT_LE(all.network.closeButtonSeconds, kMaxCloseButtonSeconds);
  EXPECT_LT(all.network.fillRate, 1.0) << "the file's network, not the default one";

  const auto dir = std::filesystem::temp_directory_path();
  // A value that cannot be read is logged with its key and the reason and keeps its default;
  // the other values of the file stay. A file that cannot be read gives the test unit ids.
  const LocalAdSettings net;
  const LocalConsentSettings consent;
  // One unreadable file each. The last three fields give the value expected afterwards, either the
  // file's own or the default, which shows that one bad entry does not take its neighbours with
  // it.
  struct Case {
    const char* name;
    const char* text;
    const char* line;  // logged after the path; null: the whole file is refused
    std::string rewarded;
    double fillRate;
    double closeSeconds;
    bool formFails;
  };
  const std::string fileRewarded = "honkhaul/rewarded-mediation";
  const std::string testRewarded(adTestUnitId(AdFormat::Rewarded));
  for (
      const Case& c : {
          Case{"corrupt", "{ not json", "the file is not valid JSON", testRewarded, net.fillRate,
               net.closeButtonSeconds, consent.formFails},
          Case{"missing", nullptr, "the file cannot be read", testRewarded, net.fillRate,
               net.closeButtonSeconds, consent.formFails},
          Case{
              "wrong type",
              R"({"units": {"banner_id1": 3, "RewardedMediationAd_ID": "honkhaul/rewarded-mediation"},
                    "network": {"fillRate": 0.5}})",
              "unit id \"banner_id1\" must be a text that is not empty; its default is kept",
              fileRewarded, 0.5, net.closeButtonSeconds, consent.formFails},
          Case{"late close button",
               R"({"network": {"closeButtonSeconds": 9, "fillRate": 0.25},
                    "consent": {"formFails": true}})",
               "\"closeButtonSeconds\" must be a number from 0 to 5; its default is kept",
               testRewarded, 0.25, net.closeButtonSeconds, true},
          Case{"bad consent",
               R"({"network": {"fillRate": 0.5, "closeButtonSeconds": 2},
                    "consent": {"formFails": 1}})",
               "\"formFails\" must be true or false; its default is kept", testRewarded, 0.5, 2,
               consent.formFails},
          Case{"bad section", R"({"network": 3, "consent": {"formFails": true}})",
               "\"network\" must be an object; its default is kept", testRewarded, net.fillRate,
               net.closeButtonSeconds, true},
      }) {
    SCOPED_TRACE(c.name);
    const auto path = dir / ("hh-ads-" + std::string(c.name) + ".json");
    // Clears a leftover of an earlier run. The case without text depends on there being no file.
    std::filesystem::remove(path);
    if (c.text) std::ofstream(path) << c.text;
    log.take();
    // Starts from the shipped values, not from an empty struct. The test ids expected below
    // therefore show that reading a file resets what was there before.
    ServiceSettings bad = all;
    readAdSettings(path.string(), bad);
    EXPECT_TRUE(log.contains("Ad settings: " + path.string() + ": " + c.line)) << c.line;
    // A file refused whole is in test mode; the read ones say "development".
    const std::string line = c.line;
    // Problems with a single value or section end in this phrase, while those that refuse the
    // whole file do not, so the expected line also tells which test mode to expect.
    const bool refused = line.find("its default is kept") == std::string::npos;
    EXPECT_EQ(bad.ads.testMode, refused || developmentBuild());
    EXPECT_EQ(bad.ads.RewardedMediationAd_ID, c.rewarded);
    EXPECT_EQ(bad.ads.AppOpenAdUnitId, adTestUnitId(AdFormat::AppOpen));
    EXPECT_EQ(bad.ads.banner_id1, adTestUnitId(AdFormat::Banner));
    EXPECT_EQ(bad.network.fillRate, c.fillRate);
    EXPECT_EQ(bad.network.closeButtonSeconds, c.closeSeconds);
    EXPECT_EQ(bad.consent.formFails, c.formFails);
    EXPECT_TRUE(bad.ads.familiesProfile);
    std::filesystem::remove(path);
  }
}

// The executable's wiring: the file's network, consent and remote config are installed, and the
// first scene's ad service is built with the file's unit ids.
TEST_F(AdsTest, InstalledServicesReachTheFirstSceneBuiltWithoutSettings) {
  ServiceSettings s = loadServiceSettings(HH_SOURCE_ASSET_DIR);
  s.remoteConfig.url.clear();
  // Differs from the fixture's seed of 99, so finding 4 proves that the network was replaced by
  // one built from these settings.
  s.network.seed = 4;
  installServices(s);
  ASSERT_NE(LocalAdNetwork::active(), nullptr);
  EXPECT_EQ(LocalAdNetwork::active()->settings().seed, 4u);
  ASSERT_NE(LocalConsentService::active(), nullptr);
  EXPECT_NE(dynamic_cast<HttpRemoteConfig*>(&RemoteConfig::service()), nullptr);

  // Takes no argument and so uses the settings that installServices left behind.
  engine.build([] { buildAdServices(); });
  AdsManager* a = AdsManager::instance.get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->RewardedMediationAd_ID, "honkhaul/rewarded-mediation");

  uninstallServices();
  EXPECT_FALSE(Ads::installed());
  EXPECT_FALSE(Consent::installed());
  // The old service must be gone before the second build, as a new copy destroys itself while one
  // exists. The frame lets the destruction take effect.
  destroy(a->gameObject());
  frames(1);
  engine.build([] { buildAdServices(); });
  ASSERT_NE(AdsManager::instance.get(), nullptr);
  EXPECT_EQ(AdsManager::instance->RewardedMediationAd_ID, adTestUnitId(AdFormat::Rewarded))
      << "uninstalling puts the test ids back";
}

TEST_F(AdsTest, FirstSceneServicesShowTheSplashThenRequestBannerOne) {
  AdServiceSettings s = testAdServiceSettings();
  engine.build([&] { buildAdServices(s); });
  AdsManager* a = AdsManager::instance.get();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ChildDirected);
  EXPECT_TRUE(a->Splash->activeSelf());
  EXPECT_FALSE(a->NoVideo->activeSelf());
  EXPECT_TRUE(TimerChecker::instance);
  frames(1);
  seconds(1);
  EXPECT_TRUE(a->initialized()) << "no consent form is needed by default";
  // About 3.1 s in all since the build, by which time the splash has switched itself off and
  // banner one has been requested.
  seconds(2.1);
  EXPECT_FALSE(a->Splash->activeSelf());
  EXPECT_TRUE(a->SplashEnded);
  ASSERT_TRUE(a->bannerOne());
  EXPECT_EQ(a->bannerOne()->unitId(), adTestUnitId(AdFormat::Banner));
  EXPECT_EQ(Ads::requestConfiguration().tagForChildDirectedTreatment, ChildDirectedTag::True);

  // A second copy of the services destroys itself and keeps the first.
  engine.build([&] { buildAdServices(s); });
  // The copy needs a frame to go. Afterwards the count over all objects must be 1, and the
  // instance must still be the first service.
  frames(1);
  EXPECT_EQ(AdsManager::instance.get(), a);
  int copies = 0;
  for (GameObject* o : engine.world().allObjects()) copies += o->getComponent<AdsManager>() ? 1 : 0;
  EXPECT_EQ(copies, 1);
}

TEST_F(AdsTest, TheDriverViewDescribesTheOpenAdAndTheService) {
  makeTimer();
  AdsManager* a = makeAds(true);
  startAds(a);
  json before = describeAdServices();
  EXPECT_TRUE(before["open"].is_null());
  EXPECT_EQ(before["service"]["TestMode"], true);
  a->ShowAd();
  frames(1);
  seconds(1);
  const json j = describeAdServices();
  EXPECT_EQ(j["open"]["format"], "interstitial");
  EXPECT_EQ(j["open"]["unitId"], adTestUnitId(AdFormat::Interstitial));
  // The ad has been open for one second and at most about a frame more, which is roughly 0.017 s,
  // so the tolerance of 0.02 covers it.
  EXPECT_NEAR(j["open"]["secondsShown"].get<double>(), 1.0, 0.02);
  EXPECT_EQ(j["open"]["canClose"], false);
  EXPECT_EQ(j["service"]["isShowing"], true);
  EXPECT_EQ(j["consent"]["canRequestAds"], false) << "no update has run in this test";
}

TEST_F(AdsTest, TheServicesOutliveSceneChangesAndARevisitAddsNoSecondService) {
  engine.setBuildList({{"menu",
                        [] {
                          // Without the families profile, which shows no app-open ad.
                          AdServiceSettings s = testAdServiceSettings();
                          s.familiesProfile = false;
                          buildAdServices(s);
                          createObject("MenuThing");
                        }},
                       {"other", [] { createObject("OtherThing"); }}});
  engine.loadNow(0);
  frames(1);
  AdsManager* a = AdsManager::instance.get();
  ASSERT_NE(a, nullptr);
  seconds(12);
  ASSERT_EQ(openFormat(), "app-open") << "the splash app-open attempt at 11 s";
  seconds(3.1);
  closeAd();
  engine.loadNow(1);
  frames(1);
  // The pointer is compared, not just tested for null: a service rebuilt by the new scene would
  // have lost its loaded ads and banners.
  ASSERT_EQ(AdsManager::instance.get(), a);
  EXPECT_TRUE(a->NoVideo) << "the notice travels with the service";
  EXPECT_TRUE(a->bannerOne());
  a->ShowRewardedAd([] {});
  frames(1);
  EXPECT_EQ(openFormat(), "rewarded");
  seconds(5.1);
  closeAd();
  engine.loadNow(0);
  frames(1);
  EXPECT_EQ(AdsManager::instance.get(), a);
  EXPECT_FALSE(a->Splash->activeSelf()) << "the splash shows once per run";
  int services = 0;
  for (GameObject* o : engine.world().allObjects())
    services += o->getComponent<AdsManager>() != nullptr;
  EXPECT_EQ(services, 1);
  // A repeated start-up would reach its app-open attempt at 11 s, within this wait.
  seconds(12);
  EXPECT_FALSE(adOpen()) << "the revisit starts no second consent step or start-up";
}

}  // namespace
}  // namespace hh::test
