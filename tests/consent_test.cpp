// The consent step of the first scene on the headless clock: the slowed time on every path, the
// form over a frozen game, the stored consent state and the returning user's double start.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/consent_manager.h"
#include "engine/draw_list.h"
#include "gate_util.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"
#include "scenes/ad_services.h"
#include "services/consent_service.h"
#include "services/local_ads.h"
#include "test_util.h"

namespace hh::test {
namespace {

// The built-in service, noting the time scale whenever the consent component asks for its form.
class RecordingConsent final : public ConsentService {
 public:
  // Does the actual work; the tests reach its settings, its form and its answers through
  // consent().
  LocalConsentService inner;
  std::vector<float> scaleAtForm;
  void update(const ConsentRequestParameters& params, ConsentCallback done) override {
    inner.update(params, std::move(done));
  }
  bool canRequestAds() const override { return inner.canRequestAds(); }
  ConsentStatus consentStatus() const override { return inner.consentStatus(); }
  bool isConsentFormAvailable() const override { return inner.isConsentFormAvailable(); }
  void loadAndShowConsentFormIfRequired(ConsentCallback done) override {
    // Noted before the call is passed on, so it is the scale the component had set when it asked,
    // whatever the form or its completion does to time later.
    scaleAtForm.push_back(Time::timeScale());
    inner.loadAndShowConsentFormIfRequired(std::move(done));
  }
  void reset() override { inner.reset(); }
};

// Puts a local ad network and the recording consent service in place for one test. A test changes
// the service's settings first, then builds the services and steps frames, because the consent
// step begins with the first frames after the build.
class ConsentTest : public EngineTest {
 protected:
  ConsentTest() {
    LocalAdSettings s;
    s.initLatencySeconds = 0.2;
    Ads::install(std::make_unique<LocalAdNetwork>(s));
    auto recording = std::make_unique<RecordingConsent>();
    // Read before the move below, which hands the object to Consent and leaves the unique_ptr
    // empty. The pointer is good only while that service stays installed.
    recorder = recording.get();
    Consent::install(std::move(recording));
  }
  // This body runs before the EngineTest part is destroyed, so both services are taken out while
  // the engine still exists.
  ~ConsentTest() override {
    Ads::install(nullptr);
    Consent::install(nullptr);
  }

  LocalConsentService& consent() { return recorder->inner; }
  LocalAdNetwork& net() { return *LocalAdNetwork::active(); }

  // The first scene's services, as the game builds them.
  AdsManager* buildServices() {
    // Building fills AdsManager::instance, from which the next line takes the result. A test that
    // builds more than once clears the world first, so that the manager it gets is a new one.
    engine.build([] { buildAdServices(testAdServiceSettings()); });
    return AdsManager::instance.get();
  }
  // Runs frame by frame, noting the lowest time scale seen between frames.
  float lowestScaleOver(double s) {
    float lowest = Time::timeScale();
    for (double t = 0; t < s; t += 1.0 / 60.0) {
      frames(1);
      // Read once after each frame, so a slow-down that starts and ends within a single frame does
      // not show here. RecordingConsent catches that one instead.
      lowest = std::min(lowest, Time::timeScale());
    }
    return lowest;
  }
  // True while the delayed call is pending, so it has to be asked soon after the consent step
  // ends. What was loaded in the end is counted by loadsStarted instead.
  bool started(AdsManager* a) { return a->isInvoking(&AdsManager::LoadAllAdsAtStart); }

  RecordingConsent* recorder = nullptr;
  LogCapture log;
};

// Each row is one launch: clean state, stored answer, service settings, build, then frames until
// the update has completed. The rows share one engine and one consent service, so whatever a row
// leaves behind has to be undone at the top of the loop.
TEST_F(ConsentTest, EveryPathSlowsTimeOnlyWhileTheConsentServiceWorksAndEndsAtOne) {
  struct Case {
    const char* name;
    bool required, updateFails, formFails;
    int storedAnswer;  // -1: never answered
    int answer;        // -1: no form to answer
    bool adsStart;
    const char* error;
  };
  const Case cases[] = {
      {"no form needed", false, false, false, -1, -1, true, nullptr},
      {"update error", false, true, false, -1, -1, false,
       "Consent error 1: The consent information could not be updated."},
      {"form answered yes", true, false, false, -1, 1, true, nullptr},
      {"form answered no", true, false, false, -1, 0, false, nullptr},
      {"form fails to load", true, false, true, -1, -1, false,
       "Consent error 2: The consent form could not be loaded."},
      {"returning user who allowed ads", true, false, false, 1, -1, true, nullptr},
      {"returning user who declined", true, false, false, 0, -1, false, nullptr},
      {"returning user, update error", true, true, false, 1, -1, true,
       "Consent error 1: The consent information could not be updated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.world().clear();
    Time::setTimeScale(1);
    // Has to come before the stored answer is written below: rows with -1 rely on it to leave no
    // answer from the row before.
    consent().reset();
    recorder->scaleAtForm.clear();
    // Empties the log, so an error line from an earlier row cannot satisfy the search at the end
    // of this one.
    log.take();
    // 0 is a stored answer too, that of a user who declined, so only negative values mean that
    // nothing is stored.
    if (c.storedAnswer >= 0) {
      // The state says that the question was settled and the other key says how: someone who
      // declined has Obtained together with 0.
      engine.serviceStore().setInt(kConsentStateKey, int(ConsentStatus::Obtained));
      engine.serviceStore().setInt(kConsentObtainedKey, c.storedAnswer);
    }
    // The last value is the delay of the update in seconds. The single frame below ends well
    // before 0.3 s, and the 0.35 s after it reach past the completion.
    consent().settings() = {c.required, c.updateFails, c.formFails, 0.3};
    AdsManager* a = buildServices();
    ASSERT_NE(a, nullptr);
    frames(1);
    EXPECT_FALSE(consent().lastRequest().tagForUnderAgeOfConsent);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "nothing slows before the update completes";
    const float lowest = lowestScaleOver(0.35);
    if (c.answer >= 0) {
      // The form is for grown-ups: the gate stands before it while the game waits.
      ASSERT_TRUE(ParentsGate::ensure()->isOpen());
      EXPECT_FALSE(consent().formShowing());
      EXPECT_FLOAT_EQ(Time::timeScale(), ConsentManager::kConsentTimeScale);
      EXPECT_TRUE(a->Splash->activeSelf()) << "the splash waits";
      passParentsGate(engine, loop);
      ASSERT_TRUE(consent().formShowing());
      EXPECT_TRUE(engine.gameBlocked());
      EXPECT_FLOAT_EQ(Time::timeScale(), ConsentManager::kConsentTimeScale);
      const long gameFrames = engine.gameFrames();
      seconds(2);
      EXPECT_EQ(engine.gameFrames(), gameFrames) << "the form freezes the game";
      EXPECT_TRUE(a->Splash->activeSelf()) << "the splash waits";
      EXPECT_FALSE(started(a));
      // An answer of 1 picks the yes choice and 0 the no choice.
      const Rect r = consent().choiceRect(c.answer == 1);
      engine.pointerEvent(PointerPhase::Down, r.center());
      // The release itself closes the form and stores the answer, as the checks below run without
      // a frame in between.
      engine.pointerEvent(PointerPhase::Up, r.center());
      EXPECT_FALSE(consent().formShowing());
      EXPECT_EQ(engine.serviceStore().getInt(kConsentObtainedKey, -1), c.answer);
      EXPECT_EQ(engine.serviceStore().getInt(kConsentStateKey, -1), int(ConsentStatus::Obtained));
    } else {
      EXPECT_FALSE(consent().formShowing());
    }
    // Gives the completion time to run, since it never runs inside the call that caused it; only
    // then are the time scale and the ad start settled.
    frames(2);
    if (c.updateFails) {
      EXPECT_TRUE(recorder->scaleAtForm.empty()) << "no form step after an update error";
    } else {
      // Exactly one entry: the form step is asked for once, at slowed time, even in rows where no
      // form is needed and the service has nothing to show.
      EXPECT_EQ(recorder->scaleAtForm, std::vector<float>{ConsentManager::kConsentTimeScale});
    }
    if (c.answer < 0) {
      // Rows that asked for the form step at slowed time still read 1 here, because the scale was
      // back before the frame ended.
      EXPECT_FLOAT_EQ(lowest, 1) << "without a form the game loses no frame";
    }
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(started(a), c.adsStart);
    // After an update error the stored answer decides: the returning user who allowed ads gets
    // them, the first launch does not.
    EXPECT_EQ(consent().canRequestAds(), c.adsStart);
    if (c.error) {
      bool logged = false;
      for (const LogLine& l : log.lines())
        logged |= l.level == LogLevel::Error && l.text == c.error;
      EXPECT_TRUE(logged);
    }
  }
}

// The stored state starts the ads on the first frame and the completed update tries again. With
// 1.0 s of initialisation the network is not ready at the second try, so the start-up loads run
// twice; with 0.1 s it is ready and they run once.
TEST_F(ConsentTest, AReturningUserReachesInitializeAdsTwice) {
  struct Case {
    double initLatency;
    int startupRuns;
  };
  // The second call only returns early once the network has reported its start-up complete.
  for (Case c : {Case{1.0, 2}, Case{0.1, 1}}) {
    SCOPED_TRACE("initialisation takes " + std::to_string(c.initLatency) + " s");
    engine.world().clear();
    Time::setTimeScale(1);
    net().settings().initLatencySeconds = c.initLatency;
    engine.serviceStore().setInt(kConsentStateKey, int(ConsentStatus::NotRequired));
    // The network and its counter live through both cases, so only the difference counts.
    const int before = net().loadsStarted(AdFormat::Interstitial);
    AdsManager* a = buildServices();
    frames(1);
    EXPECT_TRUE(started(a)) << "at once, from the stored state";
    // Long enough for the initialisation and for the delayed LoadAllAdsAtStart to run.
    seconds(9);
    EXPECT_EQ(net().loadsStarted(AdFormat::Interstitial) - before, c.startupRuns);
    EXPECT_TRUE(a->initialized());
    // An ad still open here would carry over into the next case, as clearing the world does not
    // replace the network.
    if (!net().describeOpenAd().is_null()) {
      seconds(3.1);
      std::string err;
      net().closeOpenAd(err);
      frames(1);
    }
  }
}

// The counterpart of the returning user: with no stored state the first frame must not start the
// ads, and only the completed update does.
TEST_F(ConsentTest, FirstLaunchWithoutAStoredStateWaitsForTheUpdate) {
  AdsManager* a = buildServices();
  frames(1);
  EXPECT_FALSE(started(a));
  EXPECT_EQ(consent().consentStatus(), ConsentStatus::Unknown);
  seconds(0.4);
  EXPECT_TRUE(started(a));
  // The default of -1 tells a missing key from any stored state.
  EXPECT_EQ(engine.serviceStore().getInt(kConsentStateKey, -1), int(ConsentStatus::NotRequired));
}

TEST_F(ConsentTest, TheFormIsLargeAndOffersTwoChoicesThatOnlyAnswerOnAFullTap) {
  consent().settings().consentRequired = true;
  buildServices();
  frames(1);
  seconds(0.4);
  passParentsGate(engine, loop);
  ASSERT_TRUE(consent().formShowing());
  DrawList out;
  engine.drawOverlays(out);
  std::vector<std::string> choices;
  // Sizes are measured against the screen height: on a screen 1080 pixels high, text counts from
  // 54 pixels and a choice must be at least 216 high.
  const float h = float(Screen::height());
  for (const DrawItem& it : out.items)
    if (it.kind == DrawItem::Kind::Text && it.text.pixelSize >= 0.05f * h)
      choices.push_back(it.text.text);
  EXPECT_NE(std::find(choices.begin(), choices.end(), "Yes, show ads"), choices.end());
  EXPECT_NE(std::find(choices.begin(), choices.end(), "No ads"), choices.end());
  const Rect yes = consent().choiceRect(true), no = consent().choiceRect(false);
  EXPECT_GE(yes.size().y, 0.2f * h) << "big enough for a quick, clear choice";
  EXPECT_FALSE(yes.overlaps(no));
  // A press that slides off one choice onto the other answers nothing.
  engine.pointerEvent(PointerPhase::Down, yes.center());
  engine.pointerEvent(PointerPhase::Up, no.center());
  EXPECT_TRUE(consent().formShowing());
  std::string err;
  // Succeeds only because the sliding press left the form open. It closes the form, so the second
  // answer is refused and err says why.
  EXPECT_TRUE(consent().answerForm(false, err));
  EXPECT_FALSE(consent().answerForm(true, err));
  EXPECT_EQ(err, "no consent form is showing");
}

TEST_F(ConsentTest, AChildWhoClosesTheGateGetsNoFormAndNoAds) {
  consent().settings().consentRequired = true;
  AdsManager* a = buildServices();
  frames(1);
  seconds(0.4);
  ASSERT_TRUE(ParentsGate::ensure()->isOpen());
  // A tap on "Yes, show ads" where the form would be reaches only the gate.
  const Rect yes = consent().choiceRect(true);
  // choiceRect gives the place of a choice even while no form is showing.
  engine.pointerEvent(PointerPhase::Down, yes.center());
  engine.pointerEvent(PointerPhase::Up, yes.center());
  frames(1);
  tapUI(engine, loop, "GateClose");
  frames(2);
  EXPECT_FALSE(ParentsGate::ensure()->isOpen());
  EXPECT_FALSE(consent().formShowing());
  EXPECT_TRUE(recorder->scaleAtForm.empty());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(started(a));
  // Closing the gate is not an answer: no key is written, whereas a parent's "No ads" stores 0 and
  // is remembered.
  EXPECT_FALSE(engine.serviceStore().hasKey(kConsentObtainedKey)) << "asked again next launch";
}

// The ads folder opens the form only through the gate it is handed; a service object built
// without one keeps the form closed, as a gate never passed would.
TEST_F(ConsentTest, WithoutAGateToAskTheFormStaysClosed) {
  consent().settings().consentRequired = true;
  AdsManager* a = buildServices();
  // askGrownUp is static and outlives this test, so it is kept here and put back at the end. The
  // checks in between are all EXPECT, which do not return early, so the last line is reached.
  ConsentManager::GrownUpCheck handed = std::move(ConsentManager::askGrownUp);
  ConsentManager::askGrownUp = nullptr;
  frames(1);
  seconds(0.4);
  EXPECT_FALSE(ParentsGate::anyOpen());
  EXPECT_FALSE(consent().formShowing());
  EXPECT_TRUE(recorder->scaleAtForm.empty());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the game is not left waiting";
  EXPECT_FALSE(started(a));
  ConsentManager::askGrownUp = std::move(handed);
}

TEST_F(ConsentTest, CompletionsNeverRunInsideTheCallsThatStartThem) {
  // With no delay at all the completions are as early as they can be, the case in which one could
  // slip into the call itself.
  consent().settings().updateLatencySeconds = 0;
  std::vector<std::string> order;
  consent().update({}, [&order](std::optional<FormError>) { order.push_back("update"); });
  consent().loadAndShowConsentFormIfRequired(
      [&order](std::optional<FormError>) { order.push_back("form"); });
  order.push_back("returned");
  frames(2);
  // Stops here if a completion is missing, before order is indexed. The order of the two
  // completions between themselves is left open.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "returned");
}

TEST_F(ConsentTest, AfterAParentDeclinesTheGamesOwnRequestsGetNoAds) {
  consent().settings().consentRequired = true;
  AdsManager* a = buildServices();
  frames(1);
  seconds(0.4);
  passParentsGate(engine, loop);
  std::string err;
  ASSERT_TRUE(consent().answerForm(false, err));
  frames(2);
  EXPECT_FALSE(started(a));
  int rewards = 0;
  a->ShowRewardedAd([&rewards] { ++rewards; });
  EXPECT_TRUE(a->NoVideo->activeSelf());
  // Banners go through the same consent check; mediumRect() must still be unloaded at the end.
  a->RequestBanner3MediumRect();
  seconds(1);
  a->ShowRewardedAd([&rewards] { ++rewards; });
  seconds(6);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(net().describeOpenAd().is_null());
  EXPECT_FALSE(a->mediumRect()->loaded());
  int refused = 0;
  for (const LogLine& l : log.lines())
    refused += l.text ==
               "Rewarded ad failed to load an ad with error : Code: 1, Message: Ad "
               "requests are not allowed by consent.";
  // One refusal for each of the two ShowRewardedAd calls. The whole text is compared, so a refused
  // banner does not count.
  EXPECT_EQ(refused, 2);
}

}  // namespace
}  // namespace hh::test
