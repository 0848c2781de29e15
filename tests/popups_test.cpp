// The parents' gate, the menu's confirmation pop-ups and the star rating, played by taps on the
// headless 1/60 s clock with a fixed seed.

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "backends/headless/headless_app.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "engine/audio.h"
#include "gate_util.h"
#include "menu/mainemenu.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "popups/parents_gate.h"
#include "popups/popup_manager.h"
#include "popups/rate_us_popup.h"
#include "popups/store_links.h"
#include "scenes/build_list.h"
#include "services/local_ads.h"
#include "test_util.h"

namespace hh::test {
namespace {

class PopUpTest : public EngineTest {
 protected:
  WiredServices services;
  PopUpTest() {
    GameManager::ResetForTests();
    mainemenu::forbg = 0;
    Screen::setSize(1920, 1080);
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    auto app = std::make_unique<HeadlessAppServices>();
    device = app.get();
    App::install(std::move(app));
    engine.setBuildList(gameBuildList());
  }
  ~PopUpTest() override {
    App::install(nullptr);
    GameManager::ResetForTests();
    mainemenu::forbg = 0;
  }

  void press(Vec2 screen) {
    engine.pointerEvent(PointerPhase::Down, screen);
    frames(1);
  }
  void release(Vec2 screen) {
    engine.pointerEvent(PointerPhase::Up, screen);
    frames(1);
  }
  Vec2 centre(const std::string& name) {
    GameObject* o = findObject(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<UIRect>()->screenRect().center() : Vec2{};
  }
  void tap(const std::string& name) {
    const Vec2 at = centre(name);
    press(at);
    release(at);
  }
  void passGate() { passParentsGate(engine, loop); }

  HeadlessAppServices* device = nullptr;
};

TEST_F(PopUpTest, GateSurvivesAThousandRandomTapsAndDragsButPassesTheAdultTask) {
  ParentsGate* gate = ParentsGate::ensure();
  int passes = 0, refusals = 0;
  auto open = [&] { gate->Open([&] { ++passes; }, [&] { ++refusals; }); };
  open();
  frames(1);

  std::mt19937 rng(20261223);
  std::uniform_real_distribution<float> x(0, 1920), y(0, 1080), dur(0, 2.5f);
  // Half the touches land on the gate's own buttons, as a child drawn to them would.
  std::vector<std::string> targets = {"GateHold", "GateClose", "GateSpeak"};
  for (int d = 0; d < 10; ++d) targets.push_back("GateKey" + std::to_string(d));
  for (int i = 0; i < 1000; ++i) {
    if (!gate->isOpen()) open();
    Vec2 from{x(rng), y(rng)};
    if (rng() % 2) {
      GameObject* t = findObject(targets[rng() % targets.size()]);
      if (t && t->activeInHierarchy()) from = t->getComponent<UIRect>()->screenRect().center();
    }
    const bool drag = rng() % 2;
    const Vec2 to = drag ? Vec2{x(rng), y(rng)} : from;
    const int steps = std::max(1, int(dur(rng) * 60));
    engine.pointerEvent(PointerPhase::Down, from);
    for (int s = 1; s <= steps; ++s) {
      const float f = float(s) / float(steps);
      engine.pointerEvent(PointerPhase::Move, from + (to - from) * f);
      frames(1);
    }
    engine.pointerEvent(PointerPhase::Up, to);
    frames(1);
  }
  EXPECT_EQ(passes, 0);
  EXPECT_GT(refusals, 0) << "the children closed it, by the close button or a wrong key";

  // The children's wrong answers may have locked it: a grown-up waits.
  while (ParentsGate::lockedForSeconds() > 0) seconds(5);
  frames(1);
  // A hold that slides off the button starts over; a wrong key closes the gate.
  if (!gate->isOpen()) open();
  press(centre("GateHold"));
  seconds(2);
  engine.pointerEvent(PointerPhase::Move, {5, 5});
  seconds(1.5);
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Hold);
  release({5, 5});
  const Vec2 hold = centre("GateHold");
  press(hold);
  seconds(3.1);
  release(hold);
  ASSERT_EQ(gate->stage(), ParentsGate::Stage::Task);
  const int wrongFirst = (gate->answer()[0] - '0' + 1) % 10;
  const int before = refusals;
  tap("GateKey" + std::to_string(wrongFirst));
  EXPECT_FALSE(gate->isOpen());
  EXPECT_EQ(refusals, before + 1);

  open();
  frames(1);
  // A second asker while the gate is up is refused at once, and the first keeps the gate.
  int secondRefused = 0;
  gate->Open([&] { ADD_FAILURE() << "the second asker never passes"; }, [&] { ++secondRefused; });
  EXPECT_EQ(secondRefused, 1);
  passGate();
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(gate->isOpen());
  EXPECT_FALSE(gate->gameObject()->activeSelf());
}

// What the device is asked to sound and to silence, with the unscaled time of each start.
class SpeechDevice : public AudioDevice {
 public:
  struct Played {
    std::string clip;
    double at;
    int id;
    float volume;
  };
  std::vector<Played> played;
  std::vector<int> stopped;
  int play(const AudioClipInfo& clip, float volume, bool) override {
    played.push_back({clip.id, Time::unscaledTime(), next_, volume});
    return next_++;
  }
  void stop(int voice) override { stopped.push_back(voice); }
  void setVolume(int, float) override {}

 private:
  int next_ = 1;
};

class GateSpeechTest : public PopUpTest {
 protected:
  GateSpeechTest() {
    auto d = std::make_unique<SpeechDevice>();
    audio = d.get();
    AudioSystem::current()->setDevice(std::move(d));
    gate = ParentsGate::ensure();
  }
  // Opens the gate and holds its button until the task shows.
  void openToTask() {
    gate->Open({}, {});
    frames(1);
    const Vec2 at = centre("GateHold");
    press(at);
    while (gate->stage() == ParentsGate::Stage::Hold) frames(1);
    release(at);
    EXPECT_EQ(gate->stage(), ParentsGate::Stage::Task);
  }
  std::vector<std::string> playedSince(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < audio->played.size(); ++i) out.push_back(audio->played[i].clip);
    return out;
  }
  double secondsOf(const std::string& clip) {
    const AudioClipInfo* c = AudioClips::find(clip);
    EXPECT_NE(c, nullptr) << clip;
    return c ? c->seconds : 0;
  }

  SpeechDevice* audio = nullptr;
  ParentsGate* gate = nullptr;
};

// A child who can count but not read hears nothing of the task: the gate says who it is for
// when it opens, on real time even while the game is paused, and no digit at any stage; the
// library keeps no clip that could say one.
TEST_F(GateSpeechTest, TheGateSaysOnlyThatItIsForGrownUps) {
  const std::vector<std::string> grownUps = {"gate_grown_ups"};
  ASSERT_NE(AudioClips::find(gate->speechClip), nullptr);
  EXPECT_EQ(gate->speechClip, grownUps[0]);
  for (int n = 0; n <= 20; ++n)
    EXPECT_EQ(AudioClips::find("gate_" + numberInWords(n)), nullptr) << numberInWords(n);
  for (const char* gone : {"gate_plus", "gate_tap_answer"})
    EXPECT_EQ(AudioClips::find(gone), nullptr) << gone;

  Time::setTimeScale(0);
  std::vector<std::string> asked;
  for (int round = 0; round < 4; ++round) {
    const size_t from = audio->played.size();
    openToTask();
    seconds(6);
    EXPECT_EQ(playedSince(from), grownUps) << gate->question();
    EXPECT_FALSE(gate->speaking());
    // Written in words, four of them, one per digit to type.
    const std::string& q = gate->question();
    ASSERT_EQ(gate->answer().size(), size_t(ParentsGate::kDigits));
    std::string words = "Type";
    for (size_t i = 0; i < gate->answer().size(); ++i)
      words += (i ? ", " : " ") + numberInWords(gate->answer()[i] - '0');
    EXPECT_EQ(q, words);
    asked.push_back(q);
    gate->Close();
    frames(1);
  }
  Time::setTimeScale(1);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(std::unique(asked.begin(), asked.end()) - asked.begin(), 4) << "the tasks vary";
}

// A parent who turned the effects down or off hears the gate as quietly, or not at all.
TEST_F(GateSpeechTest, TheGateSpeaksAtTheEffectsVolume) {
  GameObject* o = createObject("SoundManager");
  auto* fx = o->addComponent<AudioSource>();
  o->addComponent<SoundManager>()->effectSource = fx;
  for (float volume : {0.0f, 0.6f}) {
    fx->volume = volume;
    const size_t from = audio->played.size();
    gate->Open({}, {});
    frames(1);
    ASSERT_GT(audio->played.size(), from);
    for (size_t i = from; i < audio->played.size(); ++i)
      EXPECT_FLOAT_EQ(audio->played[i].volume, volume) << audio->played[i].clip;
    gate->Close();
  }
}

// Closing mid-sentence cuts the line and says nothing more; the speaker button, at every stage,
// says it again from its start, also when pressed mid-sentence.
TEST_F(GateSpeechTest, ClosingCutsTheLineAndTheSpeakerSaysItAgain) {
  const std::string line = gate->speechClip;
  gate->Open({}, {});
  seconds(secondsOf(line) / 2);
  ASSERT_EQ(playedSince(0), std::vector<std::string>{line});
  EXPECT_TRUE(gate->speaking());
  const int sounding = audio->played.back().id;
  tap("GateClose");
  EXPECT_FALSE(gate->isOpen());
  EXPECT_FALSE(gate->speaking());
  EXPECT_NE(std::find(audio->stopped.begin(), audio->stopped.end(), sounding),
            audio->stopped.end());
  const size_t after = audio->played.size();
  seconds(5);
  EXPECT_EQ(audio->played.size(), after) << "nothing after the gate closed";

  gate->Open({}, {});
  frames(1);
  ASSERT_TRUE(findObject("GateSpeak")) << "the speaker shows at the hold step too";
  seconds(3);
  size_t from = audio->played.size();
  tap("GateSpeak");
  seconds(3);
  EXPECT_EQ(playedSince(from), std::vector<std::string>{line});
  gate->Close();
  openToTask();
  ASSERT_TRUE(findObject("GateSpeak"));
  const float across = findObject("GateSpeak")->getComponent<UIRect>()->screenRect().size().x;
  // 1080 pixels show the camera's 10 world units.
  EXPECT_GE(across / 1080 * 10, 1.1f);
  seconds(3);
  from = audio->played.size();
  tap("GateSpeak");
  seconds(secondsOf(line) / 2);
  tap("GateSpeak");
  seconds(3);
  EXPECT_EQ(playedSince(from), (std::vector<std::string>{line, line}));
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Task) << "the speaker is no answer";

  // A gate that goes with its scene mid-sentence takes its words with it.
  gate->Speak();
  frames(1);
  from = audio->played.size();
  destroy(gate->gameObject());
  frames(1);
  seconds(5);
  EXPECT_EQ(audio->played.size(), from);
  EXPECT_EQ(AudioSystem::current()->voiceCount(), 0u);
}

class MenuPopUpTest : public PopUpTest {
 protected:
  void SetUp() override {
    engine.loadNow(0);
    // The splash of the first start covers the menu for its first seconds.
    seconds(3.5);
  }
  PopUpManager* pm() { return PopUpManager::instance.get(); }
  GameObject* confirm() { return pm()->gameObject()->child(0); }
  GameObject* ratePanel() { return findObject("PopUpCanvas")->findChild("RatePanel"); }
  GameObject* inRate(const char* name) { return ratePanel()->findChild(name); }
  std::string heading() { return pm()->heading.get()->text; }
};

TEST_F(MenuPopUpTest, OnlyTheCurrentAnswersAreWiredAndYesWaitsForTheGate) {
  tap("RateButton");
  ASSERT_TRUE(confirm()->activeSelf());
  EXPECT_EQ(heading(), "RATE US");
  tap("NoButton");
  EXPECT_FALSE(confirm()->activeSelf());
  tap("ExitButton");
  EXPECT_EQ(heading(), "EXIT GAME");
  EXPECT_EQ(pm()->description.get()->text, "DO YOU WANT TO QUIT THE GAME?");
  EXPECT_EQ(pm()->yes.get()->listenerCount(), 1u);
  EXPECT_EQ(pm()->no.get()->listenerCount(), 1u);

  // A child's tap on yes only brings the gate; closing it leaves the panel as it was.
  tap("YesButton");
  EXPECT_TRUE(ParentsGate::ensure()->isOpen());
  EXPECT_FALSE(device->quitRequested());
  tap("GateClose");
  EXPECT_TRUE(confirm()->activeSelf());
  EXPECT_FALSE(device->quitRequested());
  tap("YesButton");
  passGate();
  EXPECT_TRUE(device->quitRequested()) << "yes now quits";
  EXPECT_TRUE(device->openedUrls().empty()) << "the rate answer was unwired";
}

TEST_F(MenuPopUpTest, AYesThatOpensAPageLeavesYesWithoutAction) {
  const StoreLinks& links = StoreLinks::get();
  const struct {
    const char* button;
    std::string url;
  } cases[] = {
      {"RateButton", links.appDetails + device->packageId()},
      {"MoreGamesButton", links.moreGames},
      {"PrivacyButton", links.privacyPolicy},
  };
  size_t opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    tap(c.button);
    tap("YesButton");
    passGate();
    ASSERT_EQ(device->openedUrls().size(), ++opened);
    EXPECT_EQ(device->openedUrls().back(), c.url);
    EXPECT_FALSE(confirm()->activeSelf());
    EXPECT_EQ(pm()->yes.get()->listenerCount(), 0u);
    pm()->yes.get()->click();
    frames(1);
    EXPECT_EQ(device->openedUrls().size(), opened);
    EXPECT_FALSE(ParentsGate::ensure()->isOpen());
  }
  EXPECT_FALSE(device->quitRequested());
}

// Android's back key answers the topmost dialog: the gate, then the pop-up under it, and only
// then the settings panel.
TEST_F(MenuPopUpTest, BackClosesTheTopmostDialogFirst) {
  auto back = [&] {
    engine.backKey();
    frames(1);
  };
  auto settingsOpen = [] { return findObject("SettingPanelPopup") != nullptr; };
  ParentsGate* gate = ParentsGate::ensure();

  tap("ExitButton");
  tap("YesButton");
  ASSERT_TRUE(gate->isOpen());
  back();
  EXPECT_FALSE(gate->isOpen());
  EXPECT_TRUE(confirm()->activeSelf()) << "the panel under the gate stays";
  EXPECT_FALSE(settingsOpen());
  EXPECT_FALSE(device->quitRequested());
  back();
  EXPECT_FALSE(confirm()->activeSelf());
  EXPECT_FALSE(settingsOpen());

  tap("StarsButton");
  tap("Star3");
  tap("RateUsButton");
  ASSERT_TRUE(gate->isOpen());
  back();
  EXPECT_FALSE(gate->isOpen());
  EXPECT_TRUE(ratePanel()->activeSelf());
  back();
  EXPECT_FALSE(ratePanel()->activeSelf());
  EXPECT_FALSE(GameManager::Instance()->ForPause);
  EXPECT_FALSE(settingsOpen());
  EXPECT_TRUE(device->openedUrls().empty());

  back();
  EXPECT_TRUE(settingsOpen()) << "with nothing on top, back opens the settings panel";
}

TEST_F(MenuPopUpTest, StarsThankLowRatingsAndSendHighOnesToTheStoreAfterTheGate) {
  auto* rate = ratePanel()->getComponent<rateUsPopUp>();
  auto open = [&] {
    tap("StarsButton");
    ASSERT_TRUE(ratePanel()->activeSelf());
    EXPECT_TRUE(GameManager::Instance()->ForPause);
    EXPECT_FALSE(inRate("Box/RateUsButton")->activeSelf()) << "no star chosen yet";
  };

  // The last star tapped counts: five, then three.
  open();
  tap("Star4");
  tap("Star2");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rate->rateBtns[size_t(i)].get()->sprite, i <= 2 ? rate->goldenStar : rate->greyStar);
  tap("RateUsButton");
  EXPECT_TRUE(inRate("Box/ThankYou")->activeSelf());
  EXPECT_FALSE(ParentsGate::ensure()->isOpen());
  {
    // The thanks hide the stars, and the question stays whole above them.
    const Rect thanks = inRate("Box/ThankYou")->getComponent<UIRect>()->screenRect();
    const Rect question = inRate("Box/Heading")->getComponent<UIRect>()->screenRect();
    EXPECT_FALSE(thanks.overlaps(question)) << "THANK YOU! covers DO YOU LIKE IT?";
    for (int i = 0; i < 5; ++i) {
      const Rect star =
          inRate(("Box/Star" + std::to_string(i)).c_str())->getComponent<UIRect>()->screenRect();
      EXPECT_TRUE(thanks.contains(star.center())) << "star " << i;
    }
  }
  seconds(0.9);
  EXPECT_FALSE(ratePanel()->activeSelf());
  EXPECT_FALSE(GameManager::Instance()->ForPause);
  EXPECT_TRUE(device->openedUrls().empty());
  EXPECT_FALSE(Prefs::hasKey("IsRated"));

  // Four stars: the gate first, then the store page and "IsRated".
  open();
  tap("Star3");
  tap("RateUsButton");
  EXPECT_TRUE(device->openedUrls().empty()) << "a child's tap reaches only the gate";
  passGate();
  ASSERT_EQ(device->openedUrls().size(), 1u);
  EXPECT_EQ(device->openedUrls()[0], StoreLinks::get().appDetails + device->packageId());
  EXPECT_EQ(Prefs::getInt("IsRated"), 1);
  EXPECT_FALSE(ratePanel()->activeSelf());
  EXPECT_FALSE(GameManager::Instance()->ForPause);

  // Close works with or without a chosen star.
  for (bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "a star chosen" : "no star chosen");
    open();
    if (chosen) tap("Star1");
    tap("RateClose");
    EXPECT_FALSE(ratePanel()->activeSelf());
    EXPECT_FALSE(GameManager::Instance()->ForPause);
  }
}

// The medium rectangle's place on the view: 300 x 250 dp at the bottom left.
Rect mediumRectOnScreen() {
  const float dp = float(Screen::height()) / 411.0f;
  const float h = float(Screen::height());
  return {0, h - 250 * dp, 300 * dp, h};
}

// True when some point under the rectangle would reach a button of the game.
bool coversAButton(Rect r) {
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 10; ++j) {
      const Vec2 p{r.minX + r.size().x * float(i) / 12, r.minY + r.size().y * float(j) / 10};
      for (GameObject* o = UI::hit(p); o; o = o->parent())
        if (o->getComponent<UIButton>()) return true;
    }
  return false;
}

TEST_F(MenuPopUpTest, TheMediumRectangleShowsBesideEveryPopUpAndCoversNoButton) {
  // The start-up loads come in 7 s after the ads start.
  seconds(5);
  AdsManager* ads = AdsManager::instance.get();
  ASSERT_NE(ads, nullptr);
  const Rect mrec = mediumRectOnScreen();
  EXPECT_TRUE(coversAButton(mrec)) << "the menu's own buttons lie where it would show";

  struct Case {
    const char* opener;
    const char* closer;
  };
  for (const Case& c : {Case{"RateButton", "NoButton"}, Case{"StarsButton", "RateClose"},
                        Case{"ExitButton", "NoButton"}}) {
    SCOPED_TRACE(c.opener);
    tap(c.opener);
    seconds(1.5);
    ASSERT_TRUE(ads->mediumRect());
    EXPECT_TRUE(ads->mediumRect()->visible());
    EXPECT_FALSE(coversAButton(mrec));
    // Nor does it cover the gate that a yes brings over the panel.
    if (std::string(c.closer) == "NoButton") {
      tap("YesButton");
      EXPECT_FALSE(coversAButton(mrec));
      tap("GateClose");
    }
    tap(c.closer);
    EXPECT_FALSE(ads->mediumRect()->visible());
  }
}

TEST_F(MenuPopUpTest, TheMediumRectangleIsMadeOnceAndStaysHiddenAfterAPauseUntilShownAgain) {
  seconds(5);
  AdsManager* ads = AdsManager::instance.get();
  tap("RateButton");
  seconds(1.5);
  const BannerView* view = ads->mediumRect().get();
  ASSERT_NE(view, nullptr);
  const int loads = LocalAdNetwork::active()->loadsStarted(AdFormat::Banner);
  tap("NoButton");
  tap("RateButton");
  EXPECT_EQ(ads->mediumRect().get(), view);
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(LocalAdNetwork::active()->loadsStarted(AdFormat::Banner), loads) << "not reloaded";

  engine.appPause(true);
  EXPECT_FALSE(view->visible());
  engine.appPause(false);
  frames(2);
  EXPECT_FALSE(view->visible()) << "the open panel does not bring it back by itself";
  tap("NoButton");
  tap("RateButton");
  EXPECT_TRUE(view->visible());
}

TEST_F(MenuPopUpTest, ThanksTwiceWithinTheDelayAskTwiceAndShowAtMostOneInterstitial) {
  seconds(5);
  AdsManager* ads = AdsManager::instance.get();
  const int asked = ads->showAdRequests;
  GameObject* thanks = findObject("PopUpCanvas")->findChild("RatePanel/Box/ThankYou");
  ASSERT_NE(thanks, nullptr);
  // The thanks of a low rating show; a second rating within 1.5 s shows them again.
  for (int round = 0; round < 2; ++round) {
    tap("StarsButton");
    tap("Star1");
    tap("RateUsButton");
    EXPECT_TRUE(thanks->activeInHierarchy());
    seconds(0.85);
  }
  seconds(1.5);
  EXPECT_EQ(ads->showAdRequests, asked + 2);
  int shown = 0;
  for (int i = 0; i < 240; ++i) {
    const auto open = LocalAdNetwork::active()->describeOpenAd();
    if (!open.is_null() && open["format"] == "interstitial") {
      ++shown;
      break;
    }
    frames(1);
  }
  EXPECT_LE(shown, 1);
}

}  // namespace
}  // namespace hh::test
