// The grown-ups' corner played through the real executable: the daily play time that ends in the
// break scene, the break across launches and days, the parents' page behind the gate, its reset,
// and its sound switches beside the settings panel's. Every run starts on a virtual local clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

constexpr int kMenu = 0, kHouseMap = 1, kTruckPick = 2, kAssembly = 3, kFuel = 4, kBreak = 13;
constexpr const char* kMonday = "2027-01-04T09:00:00";

// Keys a progress reset keeps: the settings and the play time.
const std::set<std::string> kKept = {
    "IsFirstTime",   "Volume",      "Music",        "vibration",       "VolumeF",     "MusicF",
    "PlayTimeLimit", "PlayTimeDay", "PlayTimeUsed", "PlayTimeAllowed", "PlayTimeFree"};

class Game : public DriverProcess {
 public:
  explicit Game(std::filesystem::path dir = {}, const char* clock = kMonday, bool offline = true)
      : DriverProcess(args(clock, offline), std::move(dir)) {}

  static std::vector<std::string> args(const char* clock, bool offline) {
    std::vector<std::string> a = {"--seed", "3", "--clock", clock};
    if (offline) a.push_back("--offline");
    return a;
  }

  json state() { return ok({{"cmd", "state"}}); }
  int scene() { return state()["scene"]; }
  json playTime() { return state()["game"]["playTime"]; }
  double used() { return playTime()["usedSeconds"]; }
  json page() { return state()["game"]["parentsPage"]; }
  std::map<std::string, int> prefs() { return ok({{"cmd", "prefs"}})["prefs"]; }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  json tap(const std::string& name) { return ok({{"cmd", "tap"}, {"object", name}}); }

  // What a grown-up does at the gate: hold for three seconds, then type its digits.
  void passGate() {
    ok({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
    const json gate = state()["game"]["parentsGate"];
    ASSERT_EQ(gate["stage"], "task");
    for (char d : gate["answer"].get<std::string>()) tap(std::string("GateKey") + d);
  }
  void openPage(const std::string& button = "GrownUpsButton") {
    tap(button);
    passGate();
    ASSERT_EQ(page()["open"], true);
  }
  void setLimit(int minutes) {
    openPage();
    tap("Limit" + std::to_string(minutes));
    tap("PageClose");
    ASSERT_EQ(playTime()["limitMinutes"], minutes);
  }
  // Runs game time in steps until `seconds` of play are counted today.
  void playUntil(double seconds) {
    for (double left = seconds - used(); left > 1e-6; left = seconds - used())
      advance(std::min(left, 60.0));
  }
  // Waits until the scene is no longer `from`; false if it stays `max` seconds.
  bool leave(int from, double max = 60) {
    for (double t = 0; t < max; t += 0.25) {
      if (scene() != from) return true;
      advance(0.25);
    }
    return scene() != from;
  }
  // The splash, then the play button, house 1 and the first truck: the truck assembly.
  void intoAssembly() {
    advance(3.5);
    tap("PlayButton");
    ASSERT_TRUE(leave(kMenu));
    ASSERT_EQ(scene(), kHouseMap);
    advance(1.2);
    tap("house1");
    ASSERT_TRUE(leave(kHouseMap));
    advance(1.2);
    tap("Truck1");
    ASSERT_TRUE(leave(kTruckPick));
    ASSERT_EQ(scene(), kAssembly);
  }
  // Drags every loose part of truck 1 onto its outline.
  void assembleTruck() {
    std::vector<std::string> parts;
    const json list = ok({{"cmd", "objects"}, {"component", "dragassem"}})["objects"];
    for (const json& o : list)
      if (o["path"].get<std::string>().starts_with("Pieces1/")) parts.push_back(o["name"]);
    ASSERT_FALSE(parts.empty());
    for (const std::string& name : parts) {
      advance(0.6);
      ok({{"cmd", "drag"},
          {"object", "Pieces1/" + name},
          {"to", "Truck1/Outlines/" + name},
          {"seconds", 0.6}});
    }
  }
  json audioOf(const std::string& path) {
    const json list = ok({{"cmd", "objects"}, {"path", path}})["objects"];
    return list.empty() ? json() : list[0]["audio"];
  }
};

// The play button on the menu, and the scene it leads to.
int pressPlay(Game& g) {
  g.tap("PlayButton");
  EXPECT_TRUE(g.leave(kMenu));
  return g.scene();
}

std::filesystem::path freshDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           ("hh_playtime_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// A copy of a game's data, so each case starts from the same store.
std::filesystem::path copyOf(const std::filesystem::path& dir) {
  const auto copy = freshDir("copy");
  std::filesystem::copy(
      dir, copy,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// A game that reached the break on Monday, its data kept in `dir`.
void restOnMonday(const std::filesystem::path& dir) {
  Game g(dir);
  g.advance(3.5);
  g.setLimit(10);
  g.playUntil(601);
  ASSERT_EQ(g.scene(), kMenu) << "the menu is no mini-game: nothing moves until the next scene";
  ASSERT_EQ(pressPlay(g), kBreak);
  g.ok({{"cmd", "quit"}});
}

TEST(PlayTimeDriver, AtTheLimitTheMiniGameFinishesAndTheBreakTakesTheNextScene) {
  Game g;
  g.advance(4);
  g.setLimit(10);
  g.intoAssembly();
  g.playUntil(600.5);
  // Mid-game at ten minutes: the assembly goes on, the time is up, the break is not on yet.
  EXPECT_EQ(g.scene(), kAssembly);
  json pt = g.playTime();
  EXPECT_EQ(pt["timeUp"], true);
  EXPECT_EQ(pt["resting"], false);
  g.advance(30);
  EXPECT_EQ(g.scene(), kAssembly) << "the mini-game is not cut short";
  g.assembleTruck();
  ASSERT_TRUE(g.leave(kAssembly, 90));
  // The fuel station would come next; the break comes in its place, within the grace.
  EXPECT_EQ(g.scene(), kBreak);
  pt = g.playTime();
  EXPECT_EQ(pt["resting"], true);
  EXPECT_LE(pt["usedSeconds"].get<double>(), 780);
  g.advance(2);
  EXPECT_EQ(g.audioOf("BgS")["clip"], "music_rest");
  EXPECT_EQ(g.audioOf("BgS")["playing"], true);
  const json voice = g.audioOf("Voice");
  EXPECT_EQ(voice["clip"], "voice_resting");
  EXPECT_EQ(voice["playing"], true);
  // A child cannot go on: the settings button is gone, the back key does nothing, loads by the
  // game land in the break again.
  EXPECT_EQ(g.ok({{"cmd", "objects"}, {"name", "SettingsButton"}})["objects"][0]["active"], false);
  g.ok({{"cmd", "app"}, {"event", "back"}});
  g.advance(60);
  EXPECT_EQ(g.scene(), kBreak);
}

TEST(PlayTimeDriver, AMiniGameLeftUnfinishedEndsThreeMinutesAfterTheLimit) {
  Game g;
  g.advance(4);
  g.setLimit(10);
  g.intoAssembly();
  g.playUntil(779);
  EXPECT_EQ(g.scene(), kAssembly);
  g.playUntil(781);
  ASSERT_TRUE(g.leave(kAssembly, 2));
  EXPECT_EQ(g.scene(), kBreak);
  EXPECT_LE(g.used(), 782);
}

TEST(PlayTimeDriver, PlayCountsInTheForegroundWithAdsAndNotWhilePaused) {
  Game g({}, kMonday, false);
  g.advance(8.5);
  g.ok({{"cmd", "load"}, {"scene", kTruckPick}});
  g.advance(1.5);
  // A rewarded ad: the game's frames stop while it shows, but a child is still in front of it.
  // (The families profile asks a grown-up at the gate first.)
  g.tap("TruckCanvas/AdsButton");
  g.advance(0.5);
  g.tap("AdPopupCanvas/AdPopup/WatchButton");
  g.passGate();
  g.advance(0.5);
  ASSERT_FALSE(g.ok({{"cmd", "ad"}})["open"].is_null());
  const double before = g.used();
  g.advance(6);
  for (int i = 0; i < 40 && !g.ok({{"cmd", "ad"}})["open"].is_null(); ++i) {
    if (g.ok({{"cmd", "ad"}})["open"].value("canClose", false))
      g.ok({{"cmd", "ad"}, {"action", "close"}});
    else
      g.advance(0.5);
  }
  g.advance(0.1);
  EXPECT_GE(g.used() - before, 6.0);

  g.ok({{"cmd", "app"}, {"event", "pause"}});
  const double paused = g.used();
  g.advance(120);
  EXPECT_NEAR(g.used(), paused, 0.05) << "a game in the background counts no play";
  g.ok({{"cmd", "app"}, {"event", "resume"}});
  g.advance(10);
  EXPECT_NEAR(g.used() - paused, 10, 0.1);
}

TEST(PlayTimeDriver, TheBreakHoldsAcrossARelaunchTheSameDayAndAClockSetBack) {
  const auto dir = freshDir("days");
  restOnMonday(dir);
  const struct {
    const char* clock;
    bool live;  // the clock moves while the game runs, else between two launches
    int scene;
    const char* what;
  } cases[] = {
      {"2027-01-04T18:30:00", false, kBreak, "relaunch the same evening"},
      {"2027-01-03T12:00:00", false, kBreak, "relaunch with the clock a day back"},
      {"2027-01-03T12:00:00", true, kBreak, "the clock set a day back while resting"},
      {"2027-01-05T08:00:00", false, kMenu, "relaunch the next morning"},
      {"2027-01-05T08:00:00", true, kMenu, "midnight passes while resting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto copy = copyOf(dir);
    Game g(copy, c.live ? "2027-01-04T18:30:00" : c.clock);
    g.advance(1);
    if (c.live) {
      ASSERT_EQ(g.scene(), kBreak);
      g.ok({{"cmd", "clock"}, {"set", c.clock}});
      g.advance(1);
    }
    ASSERT_TRUE(g.scene() == c.scene || g.leave(g.scene(), 2));
    EXPECT_EQ(g.scene(), c.scene);
    const json pt = g.playTime();
    EXPECT_EQ(pt["resting"], c.scene == kBreak);
    if (c.scene == kBreak) {
      EXPECT_GE(pt["usedSeconds"].get<double>(), 600) << "the day's count goes on";
      g.advance(30);
      EXPECT_EQ(g.scene(), kBreak);
    } else {
      // A fresh count, and the game plays on.
      EXPECT_LT(pt["usedSeconds"].get<double>(), 5);
      g.advance(3.5);
      EXPECT_EQ(pressPlay(g), kHouseMap);
    }
    g.ok({{"cmd", "quit"}});
    std::filesystem::remove_all(copy);
  }
  std::filesystem::remove_all(dir);
}

TEST(PlayTimeDriver, AGrownUpLetsTheBreakGoOnForTenMinutesForTheDayOrWithoutALimit) {
  const auto dir = freshDir("more");
  restOnMonday(dir);
  const struct {
    const char* button;
    bool tenMore;
  } cases[] = {{"MoreTimeButton", true}, {"NoLimitButton", false}, {"Limit0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const auto copy = copyOf(dir);
    Game g(copy, "2027-01-04T18:30:00");
    g.advance(4);
    ASSERT_EQ(g.scene(), kBreak);
    // Only the grown-ups button leads on, and only through the gate.
    g.tap("GrownUpsButton");
    g.tap("GateClose");
    g.advance(1);
    EXPECT_EQ(g.scene(), kBreak);
    g.openPage();
    EXPECT_EQ(g.page()["section"], "playTime");
    g.tap(c.button);
    ASSERT_TRUE(g.leave(kBreak, 2));
    EXPECT_EQ(g.scene(), kMenu);
    const double from = g.used();
    json pt = g.playTime();
    EXPECT_EQ(pt["resting"], false);
    EXPECT_EQ(pt["timeUp"], false);
    if (c.tenMore) {
      EXPECT_NEAR(pt["allowedSeconds"].get<double>() - from, 600, 1.0);
      g.playUntil(from + 598);
      EXPECT_EQ(g.playTime()["timeUp"], false);
      g.playUntil(from + 602);
      EXPECT_EQ(g.playTime()["timeUp"], true);
      EXPECT_EQ(pressPlay(g), kBreak);
    } else {
      // No limit for the rest of the day, or none at all.
      EXPECT_LT(pt["allowedSeconds"].get<double>(), 0);
      g.playUntil(from + 3600);
      EXPECT_EQ(g.playTime()["timeUp"], false);
      EXPECT_EQ(pressPlay(g), kHouseMap);
    }
    g.ok({{"cmd", "quit"}});
    std::filesystem::remove_all(copy);
  }
  std::filesystem::remove_all(dir);
}

TEST(PlayTimeDriver, NothingOnTheParentsPageIsReachableWithoutTheGate) {
  for (const char* where : {"menu", "break"}) {
    SCOPED_TRACE(where);
    const auto dir = freshDir(where);
    if (std::string(where) == "break") restOnMonday(dir);
    Game g(dir, "2027-01-04T18:30:00");
    // The menu's train ride is over and its camera still.
    g.advance(16);
    const int home = std::string(where) == "break" ? kBreak : kMenu;
    ASSERT_EQ(g.scene(), home);
    const auto before = g.prefs();
    const json buttons = g.ok({{"cmd", "objects"}, {"component", "UIButton"}})["objects"];
    std::vector<std::string> controls;
    for (const json& b : buttons)
      if (b["path"].get<std::string>().starts_with("ParentsPageCanvas/"))
        controls.push_back(b["path"]);
    ASSERT_GT(controls.size(), 20u);
    // Where each control would be on screen, as world units under the main camera.
    const json view = g.ok({{"cmd", "ad"}})["view"];
    const json cam = g.ok({{"cmd", "objects"}, {"name", "Main Camera"}})["objects"][0]["position"];
    auto pressAt = [&](const json& rect) {
      const double h = view[1], perPixel = 10 / h;
      const double px = (rect[0].get<double>() + rect[2].get<double>()) / 2;
      const double py = (rect[1].get<double>() + rect[3].get<double>()) / 2;
      return json{{"x", cam[0].get<double>() + (px - view[0].get<double>() / 2) * perPixel},
                  {"y", cam[1].get<double>() - (py - h / 2) * perPixel}};
    };
    auto tryAll = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const std::string& c : controls) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(g.ask({{"cmd", "click"}, {"button", c}}).contains("error")) << c;
        const json o = g.ok({{"cmd", "objects"}, {"path", c}})["objects"][0];
        json press = pressAt(o["rect"]);
        press["cmd"] = "press";
        const json t = g.ok(press);
        g.ok({{"cmd", "release"}});
        const std::string took = t["pressedUI"].is_string() ? t["pressedUI"] : "";
        EXPECT_FALSE(took.starts_with("ParentsPageCanvas/")) << c << " took a tap";
        if (g.scene() == home) {
          EXPECT_EQ(g.page()["open"], false);
        }
        // A tap may land on one of the menu's own buttons and leave the menu: back to it.
        if (g.scene() != home) {
          g.ok({{"cmd", "load"}, {"scene", home}});
          g.advance(16);
          if (std::string(when) != "the page closed") g.tap("GrownUpsButton");
        }
      }
      EXPECT_EQ(g.page()["open"], false);
    };
    tryAll("the page closed");
    // The gate open at its hold step, then at its sum: still nothing of the page answers.
    g.tap("GrownUpsButton");
    tryAll("the gate holding");
    g.tap("GrownUpsButton");
    g.ok({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
    tryAll("the gate asking");
    // A tap may have reached the menu's own buttons (its settings panel, the house map), but
    // none reached what only the page changes: the limit, today's allowance, the progress.
    const auto after = g.prefs();
    for (const char* k : {"PlayTimeLimit", "PlayTimeAllowed", "PlayTimeFree", "FirstTime"})
      EXPECT_EQ(after.count(k) ? after.at(k) : -1, before.count(k) ? before.at(k) : -1) << k;
    std::filesystem::remove_all(dir);
  }
  // The menu's Remove-Ads button leads to the same page, at its ads section, through the gate.
  Game g;
  g.advance(4);
  g.tap("NoAdsButton");
  EXPECT_EQ(g.page()["open"], false);
  g.passGate();
  EXPECT_EQ(g.page()["open"], true);
  EXPECT_EQ(g.page()["section"], "ads");
}

TEST(PlayTimeDriver, StartingAgainAsksTwiceAndLeavesTheStoreOfAFirstLaunchButTheSettings) {
  std::map<std::string, int> firstLaunch;
  {
    Game fresh;
    fresh.advance(4);
    firstLaunch = fresh.prefs();
  }
  Game g;
  g.advance(4);
  const json consentBefore = g.ok({{"cmd", "consent"}});
  // Some progress: a colour bought with coins, the settings and the limit changed.
  g.ok({{"cmd", "load"}, {"scene", kTruckPick}});
  g.advance(1.5);
  g.tap("TruckCanvas/TruckPaint/Cherry/Lock");
  g.advance(0.3);
  g.tap("SkinBuyButton");
  g.ok({{"cmd", "load"}, {"scene", kMenu}});
  g.advance(4);
  g.openPage();
  g.tap("Limit15");
  g.tap("SoundTab");
  g.tap("PageMusic");
  g.tap("ProgressTab");
  const auto played = g.prefs();
  ASSERT_NE(played.at("Coins"), 10000);
  ASSERT_EQ(played.at("Music"), 0);

  g.tap("ResetButton");
  EXPECT_EQ(g.page()["askingReset"], true);
  g.tap("ResetNo");
  EXPECT_EQ(g.page()["askingReset"], false);
  g.tap("ResetButton");
  g.advance(1);
  auto still = g.prefs();
  still.erase("PlayTimeUsed");
  auto playedNow = played;
  playedNow.erase("PlayTimeUsed");
  EXPECT_EQ(still, playedNow) << "one ask changes nothing";
  g.tap("ResetYes");
  g.advance(4);
  EXPECT_EQ(g.scene(), kMenu);
  EXPECT_EQ(g.state()["game"]["Coins"], 0);
  auto after = g.prefs();
  for (const auto& [key, value] : played)
    if (kKept.count(key) && key != "PlayTimeUsed") {
      EXPECT_EQ(after[key], value) << key;
    }
  auto strip = [](std::map<std::string, int> m) {
    for (const std::string& k : kKept) m.erase(k);
    return m;
  };
  EXPECT_EQ(strip(after), strip(firstLaunch));
  EXPECT_EQ(g.ok({{"cmd", "consent"}}), consentBefore);
  // And the new start has the shipped coins again.
  g.ok({{"cmd", "load"}, {"scene", kTruckPick}});
  g.advance(1.5);
  EXPECT_EQ(g.prefs().at("Coins"), 10000);
}

TEST(PlayTimeDriver, ThePagesSoundSwitchesAndTheSettingsPanelsAgreeBothWays) {
  Game g;
  g.advance(4);
  auto knobLeft = [&] {
    const json list =
        g.ok({{"cmd", "objects"},
              {"path", "SettingsCanvas/SettingPanelPopup/EffectsSlider/Knob"}})["objects"];
    return list.empty() ? -1.0 : list[0]["rect"][0].get<double>();
  };
  // The settings panel first: sounds off.
  g.tap("SettingsButton");
  const double knobAt5 = knobLeft();
  g.tap("VolumeButton");
  g.tap("CloseButton");
  g.openPage();
  g.tap("SoundTab");
  json p = g.page();
  EXPECT_EQ(p["sound"], false);
  EXPECT_EQ(p["music"], true);
  EXPECT_EQ(p["effectsLevel"], "5");
  // Then the page: sounds on again, music off, the effects two steps louder.
  g.tap("PageSound");
  g.tap("PageMusic");
  g.tap("SoundUp");
  g.tap("SoundUp");
  p = g.page();
  EXPECT_EQ(p["sound"], true);
  EXPECT_EQ(p["music"], false);
  EXPECT_EQ(p["effectsLevel"], "7");
  g.tap("PageClose");
  EXPECT_EQ(g.audioOf("BgS")["volume"], 0.0);
  EXPECT_GT(g.audioOf("SoundManager/effectSource")["volume"].get<double>(), 0.0);
  const auto stored = g.prefs();
  EXPECT_EQ(stored.at("Volume"), 1);
  EXPECT_EQ(stored.at("Music"), 0);
  EXPECT_EQ(stored.at("VolumeF"), 7);
  g.tap("SettingsButton");
  // Two of ten steps along the slider's 560 reference pixels.
  const double view = g.ok({{"cmd", "ad"}})["view"][1];
  EXPECT_NEAR(knobLeft() - knobAt5, 2.0 / 10 * 560 * view / 1080, 2);
  g.tap("CloseButton");
  EXPECT_EQ(g.prefs().at("VolumeF"), 7) << "closing the panel keeps the page's step";
  // The back key closes the page itself, not the settings panel behind it.
  g.openPage();
  g.ok({{"cmd", "app"}, {"event", "back"}});
  EXPECT_EQ(g.page()["open"], false);
  EXPECT_EQ(g.state()["timeScale"], 1.0) << "the settings panel stays shut";
}

}  // namespace
}  // namespace hh::test
