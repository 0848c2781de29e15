// The main menu and the balloon celebration, played as a child plays them: taps on the screen on
// the headless 1/60 s clock, and through the real executable on pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_app.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "engine/audio.h"
#include "menu/mainemenu.h"
#include "minigames/building/cut_scene.h"
#include "minigames/building/spawner_for_baloons.h"
#include "platform/animator.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "popups/parents_gate.h"
#include "scenes/build_list.h"
#include "services/consent_service.h"
#include "test_util.h"

extern char** environ;

namespace hh::test {
namespace {

// Keeps the clips the game asks for, in order.
class RecordingDevice : public AudioDevice {
 public:
  // The log is borrowed from the caller and must outlive any call to play.
  explicit RecordingDevice(std::vector<std::string>* log) : log_(log) {}
  // Nothing sounds here. Each call logs the clip and hands out the next voice number, from 1 up;
  // stop leaves the log alone, so it holds what was started, not what is still playing.
  int play(const AudioClipInfo& clip, float, bool) override {
    log_->push_back(clip.id);
    return next_++;
  }
  void stop(int) override {}
  void setVolume(int, float) override {}

 private:
  std::vector<std::string>* log_;
  int next_ = 1;
};

// Base of the menu and balloon tests: the real scene list on the headless app, with the audio
// device replaced by one that logs clips. A test enters a scene, lets time pass with frames or
// seconds, taps through the engine's pointer events, and then reads the scene's components, the
// stored keys or the log. The game manager and the background turn are static and outlive a scene,
// so they are reset both before and after each test.
class GameTest : public EngineTest {
 protected:
  WiredServices services;
  GameTest() {
    GameManager::ResetForTests();
    // Each test is a fresh run of the process.
    mainemenu::forbg = 0;
    Screen::setSize(1920, 1080);
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    auto app = std::make_unique<HeadlessAppServices>();
    // The plain pointer is taken before the move, which leaves app empty. The tests use it to ask
    // about the sleep timeout and opened addresses, and it must not be used once the destructor
    // has installed nullptr.
    device = app.get();
    App::install(std::move(app));
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(&played));
    engine.setBuildList(gameBuildList());
  }
  ~GameTest() override {
    App::install(nullptr);
    GameManager::ResetForTests();
    mainemenu::forbg = 0;
  }

  GameManager* gm() { return GameManager::Instance(); }
  SoundManager* sound() { return SoundManager::instance.get(); }
  GameObject* camera() { return findObject("Main Camera"); }
  // Loads at once and then runs one frame, so 1/60 s has already passed when this returns. Tests
  // that check exact times have to count that frame.
  void enter(int index) {
    engine.loadNow(index);
    frames(1);
  }

  // A finger on the screen: down and up in one frame.
  void tapScreen(Vec2 screen) {
    engine.pointerEvent(PointerPhase::Down, screen);
    engine.pointerEvent(PointerPhase::Up, screen);
    frames(1);
  }
  // The point is converted with the camera as it stands now, so a world position should be tapped
  // before more time passes.
  void tapWorld(Vec2 world) { tapScreen(Camera::main()->worldToScreen(world)); }
  // A failed ASSERT_NE leaves this helper but not the test that called it, which then goes on
  // without the tap.
  void tapUI(const char* name) {
    GameObject* o = findObject(name);
    ASSERT_NE(o, nullptr) << name;
    tapScreen(o->getComponent<UIRect>()->screenRect().center());
  }
  // Counts since the fixture was built, over all scenes, so a test that wants the effect of one
  // tap compares with the count from before it.
  int clipsPlayed(const std::string& id) const {
    return int(std::count(played.begin(), played.end(), id));
  }

  HeadlessAppServices* device = nullptr;
  std::vector<std::string> played;
};

// ---- main menu ----

// Long enough for the splash of the first start to have gone.
constexpr double kSplash = 3.5;

class MenuTest : public GameTest {
 protected:
  // The train is a child of the camera, so its world x is the camera's x plus its local x.
  GameObject* train() { return findObject("Main Camera/Train"); }
  mainemenu* menu() { return camera()->getComponent<mainemenu>(); }
  // Returns the index when exactly one background is active. Otherwise the result is negative and
  // tells how many were: none gives -1, two give -3, three give -4. A background that findObject
  // does not return is taken from the menu's own list instead.
  int shownBackground() {
    int shown = -1, count = 0;
    for (int b = 0; b < 3; ++b) {
      GameObject* o = findObject("Bg" + std::to_string(b));
      if (!o) o = menu()->Bgs[size_t(b)].get();
      if (o && o->activeSelf()) {
        shown = b;
        ++count;
      }
    }
    return count == 1 ? shown : -1 - count;
  }
  // A train without tyres counts as not turning, so an empty list cannot pass for a moving train.
  bool wheelsTurning() {
    auto* tc = train()->getComponent<TruckControl>();
    bool all = !tc->Tyres.empty();
    for (auto& w : tc->Tyres) {
      auto* a = w->getComponent<Animator>();
      all = all && a->enabled() && a->currentState() == "tyreforward";
    }
    return all;
  }
  // The whole store is compared, so a key that should not have been written fails a test just as a
  // missing one does.
  std::map<std::string, int> store() { return engine.prefs().all(); }
};

TEST_F(MenuTest, FirstLaunchWritesTheStartingKeysAndLaterVisitsWriteNone) {
  std::map<std::string, int> unlocks = {
      {"FirstTime", 1}, {"house1unlocked", 1}, {"house1expand", 1}};
  for (int n = 1; n <= 8; ++n) unlocks["Truck1unlockedhouse" + std::to_string(n)] = 1;
  // The settings panel of the same scene initialises the sound settings on the first start.
  const std::map<std::string, int> sound = {{"IsFirstTime", 1}, {"Music", 1},   {"Volume", 1},
                                            {"vibration", 1},   {"VolumeF", 5}, {"MusicF", 5}};
  struct Case {
    const char* name;
    std::map<std::string, int> before;
    bool unlocksWritten;
    bool sounds1Written;
  };
  // The starting stores are built from each other: settled holds every key, oldInstall lacks just
  // Sounds1, and flagNotOne is settled with FirstTime at 2 and house1unlocked at 0. The last one
  // shows that the unlocks are written again whenever FirstTime is not 1, even over values already
  // there.
  std::map<std::string, int> settled = sound;
  settled["Sounds1"] = 1;
  settled.insert(unlocks.begin(), unlocks.end());
  std::map<std::string, int> oldInstall = sound;
  oldInstall.insert(unlocks.begin(), unlocks.end());
  std::map<std::string, int> flagNotOne = settled;
  flagNotOne["FirstTime"] = 2;
  flagNotOne["house1unlocked"] = 0;
  const Case cases[] = {
      {"fresh install", {}, true, true},
      {"unlocks done, first-run voice flag missing", oldInstall, false, true},
      {"everything done", settled, false, false},
      {"FirstTime is not 1", flagNotOne, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets an empty store and a new game manager before the menu loads, so nothing
    // carries over from the case before.
    engine.setPrefs(std::make_unique<MemoryPrefs>());
    for (auto& [k, v] : c.before) Prefs::setInt(k, v);
    GameManager::ResetForTests();
    enter(0);
    std::map<std::string, int> expected = c.before;
    if (c.before.empty()) expected.insert(sound.begin(), sound.end());
    // Assignment replaces what the store had, where insert would keep it: in the last case
    // FirstTime goes from 2 to 1 and house1unlocked from 0 to 1.
    if (c.unlocksWritten)
      for (auto& [k, v] : unlocks) expected[k] = v;
    if (c.sounds1Written) expected["Sounds1"] = 1;
    EXPECT_EQ(store(), expected);
    // The construction flag must be set in just those cases where Sounds1 is written for the first
    // time.
    EXPECT_EQ(gm()->construction, c.sounds1Written);
    EXPECT_EQ(gm()->loading, 1);
    EXPECT_EQ(device->sleepTimeout(), -1) << "the screen never sleeps on the menu";

    // A second visit, after the first has played for a while, writes nothing.
    seconds(3);
    const auto afterFirst = store();
    enter(0);
    seconds(1);
    EXPECT_EQ(store(), afterFirst);
  }
}

TEST_F(MenuTest, WorkCounterComesFromTheStore) {
  // Stored before the scene loads, because the value is checked right after the menu's first
  // frame.
  Prefs::setInt("work", 4);
  enter(0);
  EXPECT_EQ(gm()->work, 4);
}

TEST_F(MenuTest, BackgroundsTakeTurnsOverVisits) {
  // The turn starts at 0, as the fixture resets it, and wraps after the third background, so
  // visits four and five show 0 and 1 again.
  const int expected[] = {0, 1, 2, 0, 1};
  for (int visit = 0; visit < 5; ++visit) {
    enter(0);
    EXPECT_EQ(shownBackground(), expected[visit]) << "visit " << visit + 1;
    // Going home from another scene is a visit like any other.
    enter(3);
  }
}

TEST_F(MenuTest, TrainRideWithTheCameraFollowing) {
  struct Checkpoint {
    double at;  // seconds since the menu started
    float trainX, trainLocalX, cameraX;
    bool look1, look2, turning, engineSound, trackSound, lastTrain;
  };
  // Up to the station the camera moves with the train, whose local x stays at 0 from 2.5 s on.
  // Afterwards the camera stays at 32 while the train drives on: at 12.5 s it is at 42, which is
  // 32 plus a local 10.
  const Checkpoint plan[] = {
      {1.0, -7, -7, 0, true, false, true, true, true, false},        // rolling in
      {2.5, 2.29f, 0, 2.29f, true, false, true, true, true, false},  // the camera follows
      {5.5, 16, 0, 16, true, false, true, true, true, false},
      {9.9, 32, 0, 32, false, true, false, false, false, false},  // waiting at the station
      {12.5, 42, 10, 32, true, false, true, true, true, false},   // leaving
      {14.2, 52, 20, 32, true, false, true, true, true, true},    // gone; the far train shows
      {15.0, 52, 20, 32, true, false, true, false, false, true},  // and the engine goes quiet
  };
  enter(0);
  // enter has already run one frame, so the clock starts at 1/60 s.
  double now = 1.0 / 60;
  for (const Checkpoint& c : plan) {
    SCOPED_TRACE(c.at);
    // The plan holds times since the start, so just the difference is played: 1.5 s from the
    // checkpoint at 1.0 to the one at 2.5.
    seconds(c.at - now);
    now = c.at;
    EXPECT_NEAR(train()->position().x, c.trainX, 0.5f);
    EXPECT_NEAR(train()->localPosition().x, c.trainLocalX, 0.5f);
    EXPECT_NEAR(camera()->position().x, c.cameraX, 0.5f);
    EXPECT_EQ(menu()->train1->activeSelf(), c.look1);
    EXPECT_EQ(menu()->train2->activeSelf(), c.look2);
    EXPECT_EQ(wheelsTurning(), c.turning);
    EXPECT_EQ(sound()->loopSource->isPlaying(), c.engineSound);
    // The clip is compared only while the source plays; at the station and at the end the silence
    // is what counts.
    if (c.engineSound) {
      EXPECT_EQ(sound()->loopSource->clip, sound()->train2);
    }
    EXPECT_EQ(sound()->ForTracks->isPlaying(), c.trackSound);
    EXPECT_EQ(menu()->LastTrain->activeSelf(), c.lastTrain);
  }
}

TEST_F(MenuTest, PlayFreezesTheRideAndOpensTheHouseMapAfterAFifthOfASecond) {
  // The first visit of a run lies under the ad service's splash for its first seconds.
  enter(0);
  seconds(kSplash);
  // Each moment is counted from a new visit to the menu, and they are spread over the ride, from
  // driving in to after the train has gone.
  const double moments[] = {0.5, 4.0, 10.0, 12.0, 16.0};
  for (double at : moments) {
    SCOPED_TRACE(at);
    enter(0);
    seconds(at);
    // Both positions are copied before the tap, and the loop below compares them before every
    // frame, so a ride that went on for a single frame would fail.
    const Vec3 trainAt = train()->position();
    const Vec3 cameraAt = camera()->position();
    tapUI("PlayButton");
    EXPECT_FALSE(findObject("PlayButton")->getComponent<UIButton>()->interactable);
    for (const char* b : {"PrivacyButton", "RateButton", "MoreGamesButton", "NoAdsButton",
                          "ExitButton", "SettingsButton"})
      EXPECT_EQ(findObject(b), nullptr) << b << " is hidden";
    EXPECT_TRUE(sound()->effectSource2->isPlaying()) << "the click";
    int framesInMenu = 0;
    // The limit of 60 frames ends the loop if the scene never changes; the check of the active
    // scene then fails.
    while (Scenes::activeIndex() == 0 && framesInMenu < 60) {
      EXPECT_EQ(train()->position(), trainAt);
      EXPECT_EQ(camera()->position(), cameraAt);
      frames(1);
      ++framesInMenu;
    }
    EXPECT_EQ(Scenes::activeIndex(), 1);
    // 0.15 s times 60 is 9 frames, and 8 to 10 are accepted. The frame that tapUI itself runs is
    // not in this count.
    EXPECT_NEAR(framesInMenu, 9, 1) << "0.15 s at 60 frames a second";
  }
}

// What the device is sounding: loops started and not yet stopped, by clip.
class LoopsDevice : public AudioDevice {
 public:
  // One-shot sounds get a voice number too but are not kept, so a click does not appear among the
  // loops.
  int play(const AudioClipInfo& clip, float, bool loop) override {
    if (loop) on[next_] = clip.id;
    return next_++;
  }
  // Erasing a voice that is not in the map does nothing, so stopping a one-shot does no harm.
  void stop(int voice) override { on.erase(voice); }
  void setVolume(int, float) override {}
  // Two voices looping the same clip come out as one entry, since the test asks which clips are
  // heard and not how often.
  std::set<std::string> clips() const {
    std::set<std::string> c;
    for (const auto& [voice, id] : on) c.insert(id);
    return c;
  }
  std::map<int, std::string> on;

 private:
  int next_ = 1;
};

TEST_F(MenuTest, TheTrainIsSilentOnTheHouseMapWhenPlayIsPressedAnywhereInItsRide) {
  auto loops = std::make_unique<LoopsDevice>();
  LoopsDevice* heard = loops.get();
  // This replaces the fixture's logging device, so played gets no entries from here on. It is done
  // before the first scene loads so that every loop started by a scene is seen.
  AudioSystem::current()->setDevice(std::move(loops));
  enter(0);
  seconds(kSplash);
  // Driving in, at the station, leaving it, and after the last train on the hills.
  for (double at : {1.0, 4.0, 10.0, 12.0, 14.0, 18.0}) {
    SCOPED_TRACE(at);
    enter(0);
    seconds(at);
    tapUI("PlayButton");
    for (int i = 0; i < 60 && Scenes::activeIndex() == 0; ++i) frames(1);
    ASSERT_EQ(Scenes::activeIndex(), 1);
    frames(1);
    // The whole set is compared, so a train loop left running fails the test and so does missing
    // music. The second check 3 s later catches a loop that starts late.
    EXPECT_EQ(heard->clips(), std::set<std::string>{"music_bg1"});
    seconds(3);
    EXPECT_EQ(heard->clips(), std::set<std::string>{"music_bg1"});
  }
}

TEST_F(MenuTest, PlayCannotBePressedTwice) {
  enter(0);
  seconds(kSplash);
  tapUI("PlayButton");
  // The place is read after the first tap, while the button still exists, so the second tap lands
  // on the very button that was just pressed.
  const Rect playAt = findObject("PlayButton")->getComponent<UIRect>()->screenRect();
  const int clicks = clipsPlayed("click");
  tapScreen(playAt.center());
  EXPECT_EQ(clipsPlayed("click"), clicks) << "a non-interactable button does nothing";
  // Together with the two taps this makes 22 frames, well over the 9 or so that the change of
  // scene takes.
  frames(20);
  EXPECT_EQ(Scenes::activeIndex(), 1);
}

// They click; the outward ones open a question whose no leaves the player on the menu, and the
// Remove-Ads button the parents' gate, whose close does the same.
TEST_F(MenuTest, OtherButtonsClickAndLeaveTheMenuOnlyAfterAYes) {
  struct Case {
    const char* button;
    bool firstSource;  // else the second
    bool gate = false;
  };
  const Case cases[] = {{"PrivacyButton", true},
                        {"RateButton", false},
                        {"MoreGamesButton", false},
                        {"NoAdsButton", false, true},
                        {"ExitButton", false}};
  enter(0);
  seconds(kSplash);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The source used by the previous button has to be quiet again, because the checks below
    // expect exactly one of the two sources to play.
    seconds(0.2);
    const int clicks = clipsPlayed("click");
    tapUI(c.button);
    EXPECT_EQ(clipsPlayed("click"), clicks + 1);
    EXPECT_EQ(sound()->effectSource->isPlaying(), c.firstSource);
    EXPECT_EQ(sound()->effectSource2->isPlaying(), !c.firstSource);
    seconds(0.3);
    // Skipped for a button that opens no question. Where there is one, its no must close the panel
    // without leaving the scene, quitting or opening an address, as checked below.
    if (GameObject* panel = findObject("ConfirmPanel")) {
      tapUI("NoButton");
      EXPECT_FALSE(panel->activeSelf());
    }
    EXPECT_EQ(ParentsGate::anyOpen(), c.gate);
    if (c.gate) {
      tapUI("GateClose");
      EXPECT_FALSE(ParentsGate::anyOpen());
    }
    EXPECT_EQ(Scenes::activeIndex(), 0);
    EXPECT_FALSE(App::quitRequested());
    EXPECT_TRUE(device->openedUrls().empty());
  }
  // The menu's settings button opens the pause panel.
  tapUI("SettingsButton");
  EXPECT_TRUE(findObject("SettingPanelPopup") != nullptr);
  // The scale of 0 stops game time, which is why the settings button comes last and not among the
  // cases above.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

// ---- balloon celebration ----

class BalloonTest : public GameTest {
 protected:
  CutScene* cut() { return camera()->getComponent<CutScene>(); }
  SpawnerForBaloons* spawner() { return findObject("Spawner")->getComponent<SpawnerForBaloons>(); }

  // Arrives the way the wash scene sends the game here.
  void arrive(int next, int mini, uint64_t seed = 1234) {
    Random::seed(seed);
    gm()->loading = next;
    gm()->mini = mini;
    engine.loadNow(8);
    frames(1);
  }
  // Finds vehicles by their TruckControl. One that is inactive or already marked as destroyed does
  // not count as being on the road.
  std::vector<GameObject*> vehicles() {
    std::vector<GameObject*> out;
    for (GameObject* o : engine.world().allObjects())
      if (o->activeInHierarchy() && o->getComponent<TruckControl>() && !o->destroyed())
        out.push_back(o);
    return out;
  }
  // A popped balloon is inactive, so it drops out of this list from the tap on.
  std::vector<GameObject*> balloons() {
    std::vector<GameObject*> out;
    for (GameObject* o : engine.world().allObjects())
      if (o->activeInHierarchy() && o->getComponent<forballoons>()) out.push_back(o);
    return out;
  }
  static Rect box(GameObject* b) { return b->getComponent<Collider2D>()->bounds(); }
  // The margin of 0.3 units keeps the tapped point away from the very edge of the view.
  bool onScreen(Vec2 p) {
    const Rect v = Camera::main()->viewRect();
    return p.x > v.minX + 0.3f && p.x < v.maxX - 0.3f && p.y > v.minY + 0.3f && p.y < v.maxY - 0.3f;
  }
  // A point on screen inside exactly one balloon, waiting for one to come along.
  std::optional<std::pair<GameObject*, Vec2>> loneBalloon(double maxWait = 20) {
    // It looks before it waits, so a maxWait of 0 gives exactly one look at the present moment. If
    // that look finds nothing, 0.1 s still passes before it gives up.
    for (double waited = 0; waited <= maxWait; waited += 0.1) {
      const auto all = balloons();
      for (GameObject* b : all) {
        const Vec2 c = box(b).center();
        if (!onScreen(c)) continue;
        // The balloon's own box holds its centre and is counted too, so 1 means that no other
        // balloon would be popped by the same tap.
        int inside = 0;
        for (GameObject* o : all) inside += box(o).contains(c) ? 1 : 0;
        if (inside == 1) return std::make_pair(b, c);
      }
      seconds(0.1);
    }
    return std::nullopt;
  }
  // Pops one balloon with a tap; returns its look index.
  int popOne() {
    auto found = loneBalloon();
    EXPECT_TRUE(found.has_value()) << "no balloon came by";
    // ASSERT cannot be used in a function that returns a value, so a failed wait is recorded above
    // and reported to the caller as -1.
    if (!found) return -1;
    // The look is read before the tap, while the balloon is still there to ask.
    const int index = found->first->getComponent<forballoons>()->index;
    ObjectRef b(found->first);
    tapWorld(found->second);
    EXPECT_FALSE(b->activeSelf()) << "the tapped balloon is gone";
    return index;
  }
  std::string targetText() { return cut()->target->text; }
  std::string poppedText() { return cut()->current->text; }
};

TEST_F(BalloonTest, FirstVehicleAtFiveSecondsThenOneEveryInterval) {
  LogCapture log;
  arrive(3, 1);
  // With the frame from arrive this stops 2 frames before 5 s, and the 4 frames below go on to 2
  // frames after it. The first vehicle must appear between the two.
  seconds(5 - 3.0 / 60);
  EXPECT_TRUE(vehicles().empty());
  EXPECT_FALSE(log.contains("generated"));
  frames(4);
  ASSERT_EQ(vehicles().size(), 1u);
  EXPECT_TRUE(log.contains("generated"));
  GameObject* v = vehicles().front();
  EXPECT_NEAR(v->position().x, -12, 0.4f);
  EXPECT_GE(v->position().y, -1.1f);
  EXPECT_LE(v->position().y, -0.5f);
  for (auto& w : v->getComponent<TruckControl>()->Tyres) {
    EXPECT_TRUE(w->getComponent<Animator>()->enabled());
    EXPECT_EQ(w->getComponent<Animator>()->currentState(), "tyreforward");
  }
  // Each balloon wears one of the looks and remembers which.
  for (auto& b : v->getComponent<TruckControl>()->balloons) {
    const int i = b->getComponent<forballoons>()->index;
    ASSERT_GE(i, 0);
    ASSERT_LT(i, int(cut()->balloons.size()));
    EXPECT_EQ(b->getComponent<SpriteRenderer>()->sprite, cut()->balloons[size_t(i)]);
  }
  // They bob gently where they are tied, above the vehicle.
  std::vector<std::pair<ObjectRef, Vec3>> tied;
  for (auto& b : v->getComponent<TruckControl>()->balloons) tied.push_back({b, b->localPosition()});
  // 40 rounds of 3 frames are 120 frames, or 2 s, which the wait for the second vehicle takes off
  // again below.
  for (int k = 0; k < 40; ++k) {
    frames(3);
    for (auto& [b, at] : tied) {
      EXPECT_NEAR(b->localPosition().x, at.x, 0.25f);
      EXPECT_NEAR(b->localPosition().y, at.y, 0.25f);
      EXPECT_GT(b->position().y, v->position().y + 1.5f);
    }
  }
  const float r = spawner()->interval();
  EXPECT_GE(r, 4.0f);
  EXPECT_LE(r, 6.0f);
  // The clock stands at 2 s and 2 frames past the fifth second. This brings it to r seconds less 3
  // frames after that mark, and the 8 frames below to 5 frames beyond it. With r at 4 the checks
  // fall at 8.95 s and about 9.08 s, on either side of 9.
  seconds(r - 5.0 / 60 - 2);
  EXPECT_EQ(vehicles().size(), 1u);
  frames(8);
  EXPECT_EQ(vehicles().size(), 2u);
}

TEST_F(BalloonTest, SceneOffersAtLeastSixColoursAndBurstsMatchThem) {
  arrive(3, 1);
  ASSERT_GE(cut()->balloons.size(), 6u);
  // The two lists are parallel: a balloon's index picks both its sprite and the colour of its
  // burst, so a colour must be added to both.
  ASSERT_EQ(cut()->particolor.size(), cut()->balloons.size());
  // A set drops duplicates, so equal sizes prove that no sprite is listed twice.
  std::set<std::string> looks(cut()->balloons.begin(), cut()->balloons.end());
  EXPECT_EQ(looks.size(), cut()->balloons.size()) << "every colour is its own sprite";
  for (auto& s : cut()->balloons) EXPECT_NE(Sprites::find(s), nullptr) << s;
  seconds(5.1);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    auto found = loneBalloon();
    ASSERT_TRUE(found);
    const int index = found->first->getComponent<forballoons>()->index;
    tapWorld(found->second);
    frames(1);
    ParticleSystem* burst = cut()->popparti.get();
    // The burst must sit at the tapped point, which is the centre of the balloon's box.
    EXPECT_NEAR(burst->gameObject()->position().x, found->second.x, 1e-3f);
    EXPECT_NEAR(burst->gameObject()->position().y, found->second.y, 1e-3f);
    ASSERT_FALSE(cut()->partichild.empty());
    for (auto& part : cut()->partichild) {
      EXPECT_EQ(part->startColor, cut()->particolor[size_t(index)]);
      EXPECT_GT(part->particleCount(), 0) << "the coloured part bursts too";
    }
  }
  EXPECT_EQ(clipsPlayed("pop"), 4);
}

TEST_F(BalloonTest, TargetPerLevelAndTheWinComesThreeSecondsAfterTheLastNeededPop) {
  struct Case {
    int mini;
    int target;
    int kinds;  // templates the level may send
  };
  // Each level adds two balloons to the target and one vehicle template: level 1 has 6 and 4,
  // level 5 has 14 and 8.
  const Case cases[] = {{1, 6, 4}, {2, 8, 5}, {3, 10, 6}, {4, 12, 7}, {5, 14, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mini);
    arrive(3, c.mini, 100 + uint64_t(c.mini));
    EXPECT_EQ(targetText(), "Target : " + std::to_string(c.target));
    // Spawned vehicles carry the template's name with "(Clone)" added. The templates are taken
    // from the front of the list, so their order in items decides the level at which each first
    // appears.
    std::set<std::string> allowed;
    for (int k = 0; k < c.kinds; ++k)
      allowed.insert(spawner()->items[size_t(k)]->name() + "(Clone)");
    auto sentOnlyAllowed = [&] {
      for (GameObject* v : vehicles()) EXPECT_TRUE(allowed.count(v->name())) << v->name();
    };
    // Stops one short of the target. The wait of 3.2 s that follows is longer than the win's delay
    // of 3 s, so a win started too early would show.
    for (int popped = 1; popped < c.target; ++popped) {
      popOne();
      EXPECT_EQ(poppedText(), "Popped : " + std::to_string(popped));
      sentOnlyAllowed();
    }
    seconds(3.2);
    EXPECT_FALSE(cut()->IsDone);
    EXPECT_FALSE(cut()->images->activeSelf()) << "one short of the target";
    popOne();
    EXPECT_TRUE(cut()->IsDone);
    // 2.9 s and then 0.2 s more put the two checks on either side of the 3 s mark.
    seconds(2.9);
    EXPECT_FALSE(cut()->images->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(cut()->images->activeSelf());
    EXPECT_TRUE(cut()->win->isPlaying());
    sentOnlyAllowed();
    // Popping on after the target still counts.
    if (auto more = loneBalloon(0)) {
      tapWorld(more->second);
      EXPECT_EQ(poppedText(), "Popped : " + std::to_string(c.target + 1));
    }
  }
}

TEST_F(BalloonTest, OneTapOnOverlappingBalloonsPopsBoth) {
  arrive(3, 1);
  std::optional<Vec2> both;
  std::vector<ObjectRef> pair;
  // Looks every 0.05 s, for up to 20 s, for a point that lies in exactly two balloons and keeps
  // that pair for the checks after the tap.
  for (double waited = 0; waited < 20 && !both; waited += 0.05) {
    seconds(0.05);
    const auto all = balloons();
    for (size_t i = 0; i < all.size() && !both; ++i)
      for (size_t j = i + 1; j < all.size() && !both; ++j) {
        const Rect a = box(all[i]), b = box(all[j]);
        if (!a.overlaps(b)) continue;
        // The overlap runs from the larger minimum to the smaller maximum on each axis: boxes from
        // 0 to 2 and from 1.5 to 3.5 share 1.5 to 2, with its centre at 1.75.
        const Rect in{std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX),
                      std::min(a.maxY, b.maxY)};
        // Overlaps slimmer than 0.06 units in either direction are passed over, as are those whose
        // centre is too near the edge of the view.
        if (in.size().x < 0.06f || in.size().y < 0.06f || !onScreen(in.center())) continue;
        int inside = 0;
        for (GameObject* o : all) inside += box(o).contains(in.center()) ? 1 : 0;
        if (inside != 2) continue;
        both = in.center();
        pair = {all[i], all[j]};
      }
  }
  ASSERT_TRUE(both) << "the scene's balloons never overlapped";
  // A tap on the open sky pops nothing.
  const Rect view = Camera::main()->viewRect();
  tapWorld({view.minX + 0.5f, view.maxY - 0.5f});
  EXPECT_EQ(cut()->count, 0);
  tapWorld(*both);
  EXPECT_FALSE(pair[0]->activeSelf());
  EXPECT_FALSE(pair[1]->activeSelf());
  EXPECT_EQ(cut()->count, 2);
  EXPECT_EQ(poppedText(), "Popped : 2");
  EXPECT_EQ(clipsPlayed("pop"), 2);
}

TEST_F(BalloonTest, BalloonsPopWhileTheGameIsPaused) {
  arrive(3, 1);
  // The first vehicle comes at 5 s, so after 7.5 s its balloons have had time to drive into view.
  seconds(7.5);
  tapUI("SettingsButton");
  ASSERT_FLOAT_EQ(Time::timeScale(), 0);
  // Game time stands still, so waiting would bring no new balloon and one look is enough.
  auto found = loneBalloon(0);
  ASSERT_TRUE(found);
  tapWorld(found->second);
  EXPECT_EQ(cut()->count, 1);
}

TEST_F(BalloonTest, HandsOverToTheSceneChosenBeforeIt) {
  for (int next : {3, 1}) {
    SCOPED_TRACE(next);
    Random::seed(7);
    gm()->loading = next;
    gm()->mini = 1;
    // The wash scene opens the celebration by its name.
    Scenes::load("7.BalloonCutscene2");
    frames(2);
    ASSERT_EQ(Scenes::activeIndex(), 8);
    for (int k = 0; k < 6; ++k) popOne();
    ASSERT_TRUE(cut()->IsDone);
    // The clip log runs on through both rounds of the loop, so the second round needs its own
    // starting count.
    const int wins = clipsPlayed("win");
    const double t0 = Time::time();
    // Takes times measured from the last pop and plays just what is left: until(5.4) after
    // until(4.9) runs 0.5 s. Checks can therefore be added between others without shifting the
    // later ones.
    auto until = [&](double t) { seconds(t0 + t - Time::time()); };
    // The curtain's pieces are held by reference from before the change, and curtainShown counts a
    // piece that no longer exists as not shown.
    const std::vector<ObjectRef> pieces(cut()->loading->items.begin(), cut()->loading->items.end());
    auto curtainShown = [&] {
      int n = 0;
      for (auto& p : pieces) n += p && p->activeSelf() ? 1 : 0;
      return n;
    };
    until(2.9);
    EXPECT_FALSE(cut()->images->activeSelf());
    until(3.1);
    EXPECT_TRUE(cut()->images->activeSelf());
    EXPECT_EQ(clipsPlayed("win"), wins + 1);
    until(4.9);
    EXPECT_EQ(curtainShown(), 0);
    until(5.4);
    EXPECT_EQ(curtainShown(), 4) << "the curtain closes 5 s after the target";
    until(7.1);
    EXPECT_EQ(Scenes::activeIndex(), 8);
    EXPECT_EQ(gm()->loading, next) << "the celebration leaves the choice alone";
    // The change of scene must fall between 7.1 and 7.25 s after the last pop.
    until(7.25);
    EXPECT_EQ(Scenes::activeIndex(), next);
    GameManager::ResetForTests();
  }
}

TEST_F(BalloonTest, RainComesOnlyWithTheSecondBackground) {
  std::set<int> seen;
  for (int visit = 1; visit <= 16; ++visit) {
    SCOPED_TRACE(visit);
    // Each visit has its own seed, so the choice of background can differ, while the game manager
    // lives on and its ForRain count goes up by one.
    arrive(3, 1, uint64_t(visit));
    EXPECT_EQ(gm()->ForRain, visit) << "every visit counts";
    const bool bg0 = cut()->Bgs[0]->activeSelf();
    const bool bg1 = cut()->Bgs[1]->activeSelf();
    ASSERT_NE(bg0, bg1) << "exactly one background";
    seen.insert(bg1 ? 1 : 0);
    EXPECT_EQ(cut()->Rain->activeSelf(), bg1);
    EXPECT_EQ(sound()->ForRain->isPlaying(), bg1);
    if (bg1) {
      EXPECT_EQ(sound()->ForRain->clip, sound()->rain);
    }
    EXPECT_EQ(sound()->loopSource->clip, sound()->truckgo) << "the vehicles' engines";
    EXPECT_EQ(sound()->bgambiance->clip, sound()->ambiance[size_t(gm()->BG)]);
  }
  // Both backgrounds must have come up within the 16 visits, or one side of the rain checks would
  // not have been tried.
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(BalloonTest, VehiclesLeaveAndGoOneSecondAfterTheFarSide) {
  arrive(3, 1);
  seconds(5.1);
  ASSERT_EQ(vehicles().size(), 1u);
  ObjectRef v(vehicles().front());
  double t = 0;
  // The way from -12 to 22 is 34 units. The reference turns false if the vehicle is destroyed,
  // which ends the loop early, and 12 s is the limit if it never arrives.
  while (v && v->position().x < 22 - 1e-3f && t < 12) {
    frames(1);
    t += 1.0 / 60;
  }
  ASSERT_TRUE(v);
  // Counting starts about 0.1 s after the vehicle sets off, so a crossing of 8 to 10 s is measured
  // slightly short; the tolerances allow for that.
  EXPECT_GE(t, 8 - 0.2);
  EXPECT_LE(t, 10 + 0.1);
  for (auto& b : v->getComponent<TruckControl>()->balloons)
    if (b) {
      EXPECT_FALSE(Tweens::isTweening(b.get())) << "the balloons stop bobbing";
    }
  // 0.9 s and then 0.2 s more check both sides of the one second between arriving and being
  // destroyed.
  seconds(0.9);
  EXPECT_TRUE(v);
  seconds(0.2);
  EXPECT_FALSE(v);
}

}  // namespace
}  // namespace hh::test
