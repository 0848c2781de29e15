// The scene flow of the game on the headless clock: curtain timing, interstitial pacing, the
// settings panel, navigation and the keep-alive rules.

#include "ads/ads_manager.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/scene_index.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "scenes/build_list.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Plays the game's scenes through their own methods and reads the outcome from GameManager, the
// curtain, the sound sources and the stored prefs. enter() loads a scene and lets its components
// start, then after() or frames() moves time on to the step under test. GameManager keeps its
// flags and counters from scene to scene, which the pacing tests count on, so it is reset before
// and after each test. Objects belong to their scene: curtain() and settings() look them up anew
// on each call, and whatever must outlast a load goes through keepAlive.
class FlowTest : public EngineTest {
 protected:
  WiredServices services;
  FlowTest() {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
  }
  ~FlowTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }
  loading* curtain() {
    GameObject* c = findObject("Curtain");
    return c ? c->getComponent<loading>() : nullptr;
  }
  SettingPopup* settings() {
    GameObject* c = findObject("Main Camera");
    return c ? c->getComponent<SettingPopup>() : nullptr;
  }
  int visiblePieces() {
    int n = 0;
    // Needs a scene that has a curtain. An empty slot counts as hidden.
    for (auto& p : curtain()->items) n += p && p->activeSelf() ? 1 : 0;
    return n;
  }
  // Makes the manager only when the scene brought none, so repeated calls give the same one.
  // Adding the component is what sets AdsManager::instance.
  AdsManager* ads() {
    if (!AdsManager::instance) {
      GameObject* o = createObject("AdServices");
      o->addComponent<AdsManager>();
    }
    return AdsManager::instance.get();
  }
  // Loads a scene and runs its first frame (the components start).
  void enter(int index) {
    engine.loadNow(index);
    frames(1);
  }
  // Seconds of scaled time, rounded up to whole frames.
  void after(double s) { seconds(s); }
};

TEST_F(FlowTest, CurtainOpensPieceByPieceAndClosesInFiveSteps) {
  enter(3);
  ASSERT_NE(curtain(), nullptr);
  ASSERT_EQ(curtain()->items.size(), 4u);
  EXPECT_TRUE(gm()->ForUI);
  EXPECT_EQ(visiblePieces(), 4);
  // Pieces 3, 2, 1, 0 vanish 0.1 s apart, then one empty step clears ForUI.
  for (int k = 1; k <= 4; ++k) {
    after(0.1);
    EXPECT_EQ(visiblePieces(), 4 - k) << "after step " << k;
    // The piece that has just vanished: step 1 hides piece 3, step 4 hides piece 0.
    EXPECT_FALSE(curtain()->items[size_t(4 - k)]->activeSelf());
    EXPECT_TRUE(gm()->ForUI);
  }
  after(0.1);
  EXPECT_FALSE(gm()->ForUI) << "open after 0.5 s";
  EXPECT_TRUE(curtain()->opened());

  curtain()->LoadDisable();
  EXPECT_TRUE(gm()->ForUI);
  for (int k = 1; k <= 4; ++k) {
    // Closing steps are shorter than opening ones: five of 0.08 s take 0.4 s, against 0.5 s for
    // opening.
    after(0.08);
    EXPECT_EQ(visiblePieces(), k);
    EXPECT_TRUE(curtain()->items[size_t(k - 1)]->activeSelf()) << "first to last";
  }
  // All four pieces are back, yet the closing is not counted until the empty fifth step.
  EXPECT_EQ(gm()->ads, 0);
  after(0.08);
  EXPECT_EQ(gm()->ads, 1) << "the fifth step finishes the closing";
  EXPECT_FALSE(gm()->ForUI);
  // A second closing in the same scene only raises the curtain flag.
  curtain()->LoadDisable();
  after(1);
  EXPECT_EQ(gm()->ads, 1);
  EXPECT_TRUE(gm()->ForUI);
}

TEST_F(FlowTest, InterstitialOnOddClosingsAndNeverInTruckSelection) {
  // The very first closing asks for nothing; from the third on, odd ones do. Closing 7 is odd but
  // falls in scene 2, truck selection, so it counts as a closing without a request, and closings 9
  // and 11 bring the total to 4.
  const std::vector<std::pair<int, int>> closings = {
      // scene, interstitial requests expected after this closing
      {3, 0}, {4, 0}, {5, 1}, {6, 1}, {3, 2}, {2, 2}, {2, 2}, {2, 2}, {7, 3}, {2, 3}, {9, 4}};
  int n = 0;
  for (auto [scene, expected] : closings) {
    ++n;
    enter(scene);
    AdsManager* a = ads();
    // Outlasts the 0.5 s opening; the 0.5 s after LoadDisable outlasts the 0.4 s closing.
    after(0.6);
    curtain()->LoadDisable();
    after(0.5);
    EXPECT_EQ(gm()->ads, n);
    EXPECT_EQ(a->showAdRequests, expected) << "closing " << n << " in scene " << scene;
    // Carries the manager over the next load, as showAdRequests has to add up across all the
    // scenes.
    keepAlive(a->gameObject());
  }
}

TEST_F(FlowTest, BackOperationPacesInterstitialsAndLoadsItsTarget) {
  enter(4);
  AdsManager* a = ads();
  keepAlive(a->gameObject());
  curtain()->customloader = 2;
  // Running totals: the second and the fourth use each add a request.
  const int expected[] = {0, 1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    enter(4);
    // Set again on every turn, because the load has just brought a new curtain.
    curtain()->customloader = 2;
    // Slowed time and raised flags show that ForBack resets them itself. The delay then runs at
    // full speed: 0.15 s is 9 frames, 8 still in scene 4 and the ninth in scene 2.
    Time::setTimeScale(0.5f);
    gm()->ForPause = gm()->ForUI = gm()->ForEscape = true;
    curtain()->ForBack();
    EXPECT_EQ(a->showAdRequests, expected[k]) << "use " << k + 1;
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(gm()->ForPause || gm()->ForUI || gm()->ForEscape);
    frames(8);
    EXPECT_EQ(Scenes::activeIndex(), 4);
    frames(1);
    EXPECT_EQ(Scenes::activeIndex(), 2) << "0.15 s later";
  }
}

TEST_F(FlowTest, FirstStartVolumesAndLaterStartsDeriveTheSame) {
  enter(0);
  enter(3);
  auto check = [&] {
    SoundManager* sm = SoundManager::instance.get();
    ASSERT_NE(sm, nullptr);
    // The first source plays at a fifth of the stored step and the others at a tenth, so step 5
    // gives 1.0 and 0.5.
    EXPECT_FLOAT_EQ(sm->effectSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(sm->effectSource2->volume, 0.5f);
    EXPECT_FLOAT_EQ(sm->loopSource->volume, 0.5f);
    ASSERT_NE(settings()->music(), nullptr);
    EXPECT_FLOAT_EQ(settings()->music()->volume, 0.5f);
  };
  check();
  EXPECT_EQ(Prefs::getInt("IsFirstTime"), 1);
  EXPECT_EQ(Prefs::getInt("VolumeF"), 5);
  EXPECT_EQ(Prefs::getInt("MusicF"), 5);
  for (const char* k : {"Music", "Volume", "vibration"}) EXPECT_EQ(Prefs::getInt(k), 1) << k;
  enter(4);
  check();
  EXPECT_FLOAT_EQ(settings()->ForBgs->value(), 5);
  // A stored step out of range plays clamped to full volume.
  Prefs::setInt("VolumeF", 40);
  enter(5);
  EXPECT_FLOAT_EQ(SoundManager::instance->effectSource->volume, 8.0f);
}

TEST_F(FlowTest, PanelFreezesTheGameMusicSliderActsAtOnceEffectsOnClose) {
  enter(0);
  enter(3);
  SettingPopup* sp = settings();
  // The curtain has only begun to open, so ForUI is still set and the call changes nothing.
  sp->settingPanelOpen();
  EXPECT_FALSE(sp->SettingPanelPopup->activeSelf()) << "refused while the curtain moves";
  after(0.6);
  sp->settingPanelOpen();
  EXPECT_TRUE(sp->SettingPanelPopup->activeSelf());
  EXPECT_TRUE(gm()->ForPause && gm()->ForUI && gm()->ForEscape);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  SoundManager* sm = SoundManager::instance.get();
  EXPECT_FLOAT_EQ(sm->effectSource->volume, 0);

  sp->ForBgs->setValue(8);
  EXPECT_FLOAT_EQ(sp->music()->volume, 0.8f) << "music follows the slider at once";
  sp->ForVolume->setValue(2);
  // The slider has only changed soundV so far. Closing turns step 2 into 0.4 for the first source
  // and 0.2 for the other two.
  EXPECT_FLOAT_EQ(sm->effectSource->volume, 0) << "effects wait for the close";
  EXPECT_EQ(sp->soundV, 2);

  sp->settingPanelClose();
  EXPECT_FLOAT_EQ(sm->effectSource->volume, 0.4f);
  EXPECT_FLOAT_EQ(sm->effectSource2->volume, 0.2f);
  EXPECT_FLOAT_EQ(sm->loopSource->volume, 0.2f);
  EXPECT_EQ(Prefs::getInt("VolumeF"), 2);
  EXPECT_EQ(Prefs::getInt("MusicF"), 8);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(gm()->ForPause || gm()->ForUI || gm()->ForEscape);
  EXPECT_FALSE(sp->SettingPanelPopup->activeSelf());

  // Effects toggle twice: off, then on at 0.5 whatever the slider says.
  sp->VolumeBtn();
  EXPECT_FLOAT_EQ(sm->effectSource->volume, 0);
  EXPECT_EQ(Prefs::getInt("Volume"), 0);
  sp->VolumeBtn();
  // All three sources get the same value here, so the first one loses its double share.
  for (auto* s : {sm->effectSource.get(), sm->effectSource2.get(), sm->loopSource.get()})
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
}

TEST_F(FlowTest, NavigationDelays) {
  struct Case {
    const char* name;
    void (SettingPopup::*op)();
    int loadingBefore;
    // One less than the delay in frames: 0.15 s is 9 frames and gives 8, 0.25 s is 15 and gives
    // 14.
    int framesBefore;  // frames in which the old scene is still active
    // The first two go to the scene held in loading; the other three have a fixed target, and next
    // leaves loading as it was.
    int target;
    int loadingAfter;
  };
  const Case cases[] = {
      {"nextforload", &SettingPopup::nextforload, 6, 8, 6, 6},         // 0.15 s
      {"ForBack", &SettingPopup::ForBack, 7, 8, 7, 7},                 // same as nextforload
      {"HomeBtn", &SettingPopup::HomeBtn, 6, 0, 0, 0},                 // at once
      {"SelectionScene", &SettingPopup::SelectionScene, 6, 14, 1, 2},  // 0.25 s
      {"next", &SettingPopup::next, 6, 0, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enter(4);
    // HomeBtn is tried with time stopped: it has no delay, so it must work even then.
    Time::setTimeScale(c.op == &SettingPopup::HomeBtn ? 0.0f : 1.0f);
    gm()->loading = c.loadingBefore;
    gm()->ForPause = true;
    (settings()->*c.op)();
    EXPECT_FALSE(gm()->ForPause);
    EXPECT_EQ(gm()->loading, c.loadingAfter);
    frames(c.framesBefore);
    // Holds for a row with 0 frames too: the load happens in the next frame, not inside the call.
    EXPECT_EQ(Scenes::activeIndex(), 4);
    frames(1);
    EXPECT_EQ(Scenes::activeIndex(), c.target);
    Time::setTimeScale(1);
  }
}

TEST_F(FlowTest, ReplayReloadsAndCountsOneZeroOneZero) {
  enter(4);
  const int expected[] = {1, 0, 1, 0};
  for (int e : expected) {
    GameObject* before = findObject("Main Camera");
    // Turns false once the object is destroyed, which the plain pointer cannot show after the
    // reload.
    ObjectRef old(before);
    settings()->re();
    // The flag flips on each replay and survives the reload, as it lives in GameManager and not in
    // the scene.
    EXPECT_EQ(gm()->re, e);
    frames(1);
    EXPECT_EQ(Scenes::activeIndex(), 4);
    EXPECT_FALSE(old) << "the scene was rebuilt";
  }
}

TEST_F(FlowTest, KeepAliveLeavesExactlyOneMusicObject) {
  enter(0);
  ObjectRef first(findObject("BgS"));
  ASSERT_TRUE(first);
  // Coming back to scene 0 would pile up music objects if a newcomer did not give way to the kept
  // one.
  for (int i = 0; i < 3; ++i) {
    enter(0);
    enter(3);
  }
  int count = 0;
  // Counts over all objects, because findObject returns a single match and would hide a second
  // one.
  for (GameObject* o : engine.world().allObjects()) count += o->name() == "BgS" ? 1 : 0;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(findObject("BgS"), first.get()) << "the earlier one stays";
  EXPECT_EQ(BgSoundController::instance->gameObject(), first.get());
}

TEST_F(FlowTest, SoundManagerEffectsAndLoops) {
  enter(3);
  SoundManager* sm = SoundManager::instance.get();
  ASSERT_NE(sm, nullptr);
  sm->PlayEffect3("pop");
  EXPECT_TRUE(sm->effectSource2->isPlaying());
  sm->PlayEffect3("win");  // dropped: the source is busy
  // Longer than pop but shorter than win, so a win that had been accepted would still be playing.
  after(0.2);
  EXPECT_FALSE(sm->effectSource2->isPlaying()) << "only the 0.15 s pop played";
  sm->PlayEffect2("pop");
  sm->PlayEffect2("win");
  after(0.2);
  EXPECT_TRUE(sm->effectSource2->isPlaying()) << "two quick PlayEffect2 calls overlap";

  sm->PlayLoop("pump");
  // The second loop replaces the first on the one loop source.
  sm->PlayLoop("foam");
  EXPECT_EQ(sm->loopSource->clip, "foam");
  after(5);
  EXPECT_TRUE(sm->loopSource->isPlaying());
  sm->StopLoop();
  EXPECT_FALSE(sm->loopSource->isPlaying());
  EXPECT_TRUE(sm->loopSource->clip.empty());
}

TEST_F(FlowTest, EverySceneOpensItsCurtain) {
  ASSERT_EQ(Scenes::count(), 14);
  // The number in a name is not its index: this scene stands at 8, where loading it by name must
  // arrive.
  EXPECT_EQ(engine.buildList()[8].name, "7.BalloonCutscene2");
  // The break scene (13) comes last: it has no curtain to open and no settings button.
  for (int i = 0; i < kBreakScene; ++i) {
    SCOPED_TRACE(i);
    enter(i);
    ASSERT_NE(curtain(), nullptr);
    ASSERT_NE(settings(), nullptr);
    EXPECT_EQ(visiblePieces(), 4);
    after(0.6);
    EXPECT_EQ(visiblePieces(), 0);
    EXPECT_FALSE(gm()->ForUI);
    EXPECT_NE(findObject("SettingsButton"), nullptr);
  }
  Scenes::load("7.BalloonCutscene2");
  frames(1);
  EXPECT_EQ(Scenes::activeIndex(), 8);
}

}  // namespace
}  // namespace hh::test
