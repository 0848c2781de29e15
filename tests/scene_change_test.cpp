// The back key, the settings button and an app pause pressed at every frame of a scene change,
// on the headless clock: the game never ends up frozen with no panel to close.
//
// A scene change runs from the press that starts it (Play in the menu, a house, a truck, the last
// pump run of the fuel station) to the next scene. While it runs, the panel stays shut; before it
// starts, the panel opens and closing it lets the change go on. Either way the next scene starts
// unpaused with the flags clear.

#include <string>

#include "core/game_manager.h"
#include "core/loading.h"
#include "core/scene_index.h"
#include "core/setting_popup.h"
#include "minigames/truck/for_fuel.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "scenes/build_list.h"
#include "services/consent_service.h"
#include "services/local_ads.h"
#include "test_util.h"

namespace hh::test {
namespace {

class SceneChangeTest : public EngineTest {
 protected:
  // The ads as the game ships them: no app-open ad when the app comes back.
  WiredServices services;
  SceneChangeTest() {
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
  }
  ~SceneChangeTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }

  // A fresh run whose first house and truck are open.
  void enter(int index) {
    GameManager::ResetForTests();
    Prefs::setInt("FirstTime", 1);
    Prefs::setInt("house1unlocked", 1);
    Prefs::setInt("house1expand", 1);
    for (int n = 1; n <= 8; ++n) Prefs::setInt("Truck1unlockedhouse" + std::to_string(n), 1);
    engine.loadNow(index);
    frames(1);
  }

  void finger(PointerPhase phase, Vec2 screen) {
    engine.pointerEvent(phase, screen);
    frames(1);
  }
  void tapAt(Vec2 screen) {
    finger(PointerPhase::Down, screen);
    finger(PointerPhase::Up, screen);
  }
  void tapUI(const char* name) {
    GameObject* o = findObject(name);
    ASSERT_NE(o, nullptr) << name;
    tapAt(o->getComponent<UIRect>()->screenRect().center());
  }
  Vec2 onScreen(Vec3 w) { return Camera::main()->worldToScreen(w.xy()); }
  void tapWorld(GameObject* o) { tapAt(onScreen(o->position())); }

  // ---- the presses that start each change ----
 public:
  void playMenu() {
    enter(kMainMenuScene);
    seconds(3.5);
    tapUI("PlayButton");
  }
  void pickHouse() {
    enter(kHouseSelectionScene);
    seconds(1.1);
    tapUI("house1");
  }
  void pickTruck() {
    enter(kHouseSelectionScene);
    engine.loadNow(kTruckSelectionScene);
    frames(1);
    seconds(1.1);
    tapUI("Truck1");
  }
  // Truck 1 at the pump: the nozzle into the tank, then three pump runs.
  void fuelUp() {
    enter(kHouseSelectionScene);
    gm()->TruckChoosed = 0;
    engine.loadNow(kFuelStationScene);
    frames(1);
    ForFuel* fuel = findObject("Main Camera")->getComponent<ForFuel>();
    ASSERT_NE(fuel, nullptr);
    seconds(5.8);
    GameObject* nozzle = fuel->filler.get();
    const Vec3 from = nozzle->position();
    const Vec3 to = fuel->chosenTruck()->findChild("Cap")->position();
    finger(PointerPhase::Down, onScreen(from));
    for (int i = 1; i <= 20; ++i)
      finger(PointerPhase::Move, onScreen(lerp(from, to, float(i) / 20.0f)));
    frames(3);
    finger(PointerPhase::Up, onScreen(to));
    seconds(1.1);
    for (int run = 0; run < 3; ++run) {
      tapWorld(fuel->pumpbtn.get());
      if (run < 2) seconds(1.05);
    }
  }

 protected:
  SettingPopup* settings() {
    GameObject* c = findObject("Main Camera");
    return c ? c->getComponent<SettingPopup>() : nullptr;
  }
  bool panelShown() {
    SettingPopup* s = settings();
    return s && s->SettingPanelPopup && s->SettingPanelPopup->activeInHierarchy();
  }
  bool flagsClear() { return !gm()->ForPause && !gm()->ForUI && !gm()->ForEscape; }
  // The curtain of the scene is open and no step holds the panel shut.
  bool settled() {
    GameObject* c = findObject("Curtain");
    loading* l = c ? c->getComponent<loading>() : nullptr;
    return l && (l->IsNot || l->opened()) && !l->closed() && !gm()->SceneChanging;
  }
  int curtainPiecesShown() {
    GameObject* c = findObject("Curtain");
    loading* l = c ? c->getComponent<loading>() : nullptr;
    int n = 0;
    if (l)
      for (auto& p : l->items) n += p && p->activeSelf() ? 1 : 0;
    return n;
  }
  std::string what() {
    return "scene " + std::to_string(Scenes::activeIndex()) + ", time scale " +
           std::to_string(Time::timeScale()) + ", ForPause " + std::to_string(gm()->ForPause) +
           ", ForUI " + std::to_string(gm()->ForUI) + ", panel " + std::to_string(panelShown());
  }
};

struct Change {
  const char* name;
  void (SceneChangeTest::*start)();
  int next;
  // The press itself starts the change; else the closing curtain does.
  bool pressStarts;
};

TEST_F(SceneChangeTest, BackGearAndPauseAtEveryFrameOfAChangeLeaveAWayOn) {
  const Change changes[] = {
      {"menu", &SceneChangeTest::playMenu, kHouseSelectionScene, true},
      {"map", &SceneChangeTest::pickHouse, kTruckSelectionScene, true},
      {"truck selection", &SceneChangeTest::pickTruck, kTruckAssemblyScene, true},
      {"fuel station", &SceneChangeTest::fuelUp, kConstructionSiteScene, false},
  };
  for (const Change& c : changes) {
    // How many frames the change takes when nothing is pressed.
    (this->*c.start)();
    const int from = Scenes::activeIndex();
    int length = 0;
    while (Scenes::activeIndex() == from && length < 60 * 20) {
      frames(1);
      ++length;
    }
    ASSERT_EQ(Scenes::activeIndex(), c.next) << c.name;
    ASSERT_TRUE(loop.runUntil([&] { return settled(); }, 5)) << c.name;
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(flagsClear());

    for (int k = 0; k <= length + 10; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", presses " + std::to_string(k) +
                   " frames after the press that starts the change (the next scene after " +
                   std::to_string(length) + ")");
      (this->*c.start)();
      frames(k);
      // The change is under way once the press was a pick, or once the curtain moves.
      const bool changeStarted =
          c.pressStarts || Scenes::activeIndex() != from || curtainPiecesShown() > 0;
      engine.backKey();
      frames(1);
      if (SettingPopup* s = settings(); s && s->set_btn_main)
        tapAt(s->set_btn_main->getComponent<UIRect>()->screenRect().center());
      engine.appPause(true);
      frames(1);
      engine.appPause(false);
      engine.appFocus(true);
      frames(1);

      if (panelShown()) {
        EXPECT_FALSE(changeStarted) << "the panel opened over a scene change: " << what();
        EXPECT_EQ(Time::timeScale(), 0.0f) << what();
        EXPECT_TRUE(gm()->ForPause);
        seconds(1);
        EXPECT_TRUE(panelShown()) << "the paused game waits for the panel to close";
        tapUI("CloseButton");
        EXPECT_FALSE(panelShown());
      } else {
        EXPECT_EQ(Time::timeScale(), 1.0f) << "frozen with no panel: " << what();
        EXPECT_FALSE(gm()->ForPause) << what();
      }
      // Played on: the next scene starts and settles unpaused, with the flags clear.
      EXPECT_TRUE(loop.runUntil([&] { return Scenes::activeIndex() == c.next; }, 20)) << what();
      EXPECT_TRUE(loop.runUntil([&] { return settled(); }, 5)) << what();
      EXPECT_EQ(Time::timeScale(), 1.0f) << what();
      EXPECT_TRUE(flagsClear()) << what();
      EXPECT_FALSE(panelShown());
      // And its panel still opens and closes.
      engine.backKey();
      frames(1);
      EXPECT_TRUE(panelShown()) << "the back key opens the next scene's panel: " << what();
      engine.backKey();
      frames(1);
      EXPECT_FALSE(panelShown());
      EXPECT_EQ(Time::timeScale(), 1.0f);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace hh::test
