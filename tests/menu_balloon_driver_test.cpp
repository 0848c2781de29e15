// The menu and the balloons through the real executable.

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
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// honkhaul --headless --drive with the game's own scenes, on pipes.
class Game : public DriverProcess {
 public:
  // The seed is fixed so that a run can be repeated, and the directory comes from the caller so
  // that a second process can start on what the first one stored.
  explicit Game(const std::filesystem::path& dataDir)
      : DriverProcess({"--seed", "11", "--offline"}, dataDir) {}
  // The game's own keys: the consent service keeps its answer in a store of its own.
  json prefs() { return ok({{"cmd", "prefs"}})["prefs"]; }
  int scene() { return ok({{"cmd", "state"}})["scene"]; }
  bool active(const std::string& name) {
    json list = ok({{"cmd", "objects"}, {"name", name}})["objects"];
    return !list.empty() && list[0]["active"].get<bool>();
  }
  // Gives the index of the one active background, -1 when there is none and -2 when there are
  // several: with 0 and 2 active, shown goes from -1 to 0 and then to -2, which no test expects.
  int background() {
    int shown = -1;
    for (int b = 0; b < 3; ++b)
      if (active("Bg" + std::to_string(b))) shown = shown == -1 ? b : -2;
    return shown;
  }
};

TEST(MenuDriver, FirstLaunchKeysOnceAndBackgroundsStartOverAfterARestart) {
  KeptDataDir dir("menu");
  json expected = json::object();
  for (const char* k : {"FirstTime", "house1unlocked", "house1expand", "Sounds1", "IsFirstTime",
                        "Music", "Volume", "vibration"})
    expected[k] = 1;
  for (int n = 1; n <= 8; ++n) expected["Truck1unlockedhouse" + std::to_string(n)] = 1;
  expected["VolumeF"] = 5;
  expected["MusicF"] = 5;
  json left;
  {
    Game g(dir.path);
    EXPECT_EQ(g.prefs(), json::object()) << "nothing before the menu starts";
    g.ok({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(g.prefs(), expected);
    EXPECT_EQ(g.background(), 0);
    // The first start showed background 0, so three more loads must give 1, 2 and then 0 again.
    for (int next : {1, 2, 0}) {
      g.ok({{"cmd", "load"}, {"scene", 0}});
      g.ok({{"cmd", "advance"}, {"seconds", 0.5}});
      EXPECT_EQ(g.background(), next);
      EXPECT_EQ(g.prefs(), expected) << "later visits write nothing";
    }
    // Play, as a finger on the big button, once the splash has gone.
    g.ok({{"cmd", "advance"}, {"seconds", 3.0}});
    EXPECT_EQ(g.ok({{"cmd", "tap"}, {"object", "PlayButton"}})["pressedUI"],
              "MenuCanvas/PlayButton");
    g.ok({{"cmd", "advance"}, {"seconds", 0.2}});
    EXPECT_EQ(g.scene(), 1);
    // Read after Play has led to scene 1, so whatever was stored on the way there is part of what
    // the next run must leave unchanged.
    left = g.prefs();
  }
  // The first Game is destroyed at the end of the block above, before this one starts on the same
  // directory.
  Game again(dir.path);
  again.ok({{"cmd", "advance"}, {"seconds", 0.5}});
  EXPECT_EQ(again.background(), 0) << "a new run starts with the first background";
  EXPECT_EQ(again.prefs(), left) << "the menu of a later run writes nothing";
}

TEST(BalloonDriver, PoppingTheTargetGoesOnToTheStoredScene) {
  KeptDataDir dir("menu");
  Game g(dir.path);
  // The menu starts first and writes its own choice; the wash scene's comes after it.
  g.ok({{"cmd", "advance"}, {"seconds", 0.1}});
  g.ok({{"cmd", "set"}, {"field", "loading"}, {"value", 3}});
  g.ok({{"cmd", "set"}, {"field", "mini"}, {"value", 1}});
  g.ok({{"cmd", "load"}, {"scene", "7.BalloonCutscene2"}});
  int popped = 0;
  // Gives up after 400 steps of 0.1 s, which is 40 s of game time.
  for (int step = 0; step < 400 && popped < 6; ++step) {
    g.ok({{"cmd", "advance"}, {"seconds", 0.1}});
    json list =
        g.ok({{"cmd", "objects"}, {"component", "forballoons"}, {"active", true}})["objects"];
    for (auto& b : list) {
      const json& box = b["collider"]["bounds"];
      const double x = (box[0].get<double>() + box[2].get<double>()) / 2;
      const double y = (box[1].get<double>() + box[3].get<double>()) / 2;
      if (x < -8 || x > 8) continue;
      // Counts the boxes that hold this centre, the balloon's own included, so 1 means it is alone
      // there. With two under the finger, one press could pop both and popped would fall behind
      // the game's count.
      int under = 0;
      for (auto& o : list) {
        const json& ob = o["collider"]["bounds"];
        under += x >= ob[0].get<double>() && x <= ob[2].get<double>() && y >= ob[1].get<double>() &&
                         y <= ob[3].get<double>()
                     ? 1
                     : 0;
      }
      if (under != 1) continue;
      // A finger on the balloon, lifted in the next frame.
      g.ok({{"cmd", "press"}, {"x", x}, {"y", y}});
      g.ok({{"cmd", "release"}});
      // One pop per step: the positions in list are old once the press has run, so the next
      // balloon is looked up afresh.
      ++popped;
      break;
    }
  }
  ASSERT_EQ(popped, 6);
  // The change of scene must fall between 7.0 and 7.3 s of driven time after the last pop.
  g.ok({{"cmd", "advance"}, {"seconds", 7.0}});
  EXPECT_EQ(g.scene(), 8);
  g.ok({{"cmd", "advance"}, {"seconds", 0.3}});
  EXPECT_EQ(g.scene(), 3);
}

}  // namespace
}  // namespace hh::test
