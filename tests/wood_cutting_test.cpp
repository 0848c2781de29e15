// The wood-cutting scene played through the automation driver on the headless clock: the saw
// dragged onto cut lines, the cut's timing and its trace, a busy saw, a drop beside the lines, and
// every bird house sawn to the end and handed over to the house assembly.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "birdhouse_play.h"
#include "driver_client.h"

namespace hh::test {
namespace {

// The view's world rectangle and the band under the ad banner that nothing to touch may enter.
constexpr double kViewHalfWidth = 8.88;
constexpr double kBannerBottom = 3.5;

class Cutting : public DriverProcess {
 public:
  Cutting() : DriverProcess({"--seed", "9", "--offline", "--scene", "9"}) {}

  // Loads the wood cutting with bird house `house` and waits for the curtain to open.
  void enter(int house) {
    ok({{"cmd", "set"}, {"field", "BirdHouseChoosed"}, {"value", house}});
    ok({{"cmd", "load"}, {"scene", 9}});
    advance(1);
  }
  json game() { return ok({{"cmd", "state"}})["game"]; }
  // The active object of this name, or of this path when it has a '/'.
  json object(const std::string& name) {
    const char* key = name.find('/') == std::string::npos ? "name" : "path";
    json list = ok({{"cmd", "objects"}, {key, name}, {"active", true}})["objects"];
    return list.empty() ? json() : list[0];
  }
  bool active(const std::string& name) { return !object(name).is_null(); }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  double trace(const std::string& mark) { return game()["cutTraces"][mark].get<double>(); }
  // Whether some audio source is playing `clip` on a loop.
  bool looping(const std::string& clip) {
    const json all = ok({{"cmd", "objects"}})["objects"];
    for (const json& o : all)
      if (o.contains("audio") && o["audio"]["clip"] == clip && o["audio"]["playing"].get<bool>() &&
          o["audio"]["loop"].get<bool>())
        return true;
    return false;
  }
  // Waiting markers of the house on show, in hierarchy order.
  std::vector<json> markers() {
    json list = ok({{"cmd", "objects"}, {"component", "SawCol"}, {"active", true}})["objects"];
    return {list.begin(), list.end()};
  }
  json at(const json& o) { return json::array({o["position"][0], o["position"][1]}); }
  // Picks the saw up and puts it straight down on `mark` (one move), as a quick child would.
  void sawOnto(const std::string& mark) {
    const json saw = object("Saw");
    ok({{"cmd", "press"}, {"x", saw["position"][0]}, {"y", saw["position"][1]}});
    const json m = object(mark);
    ok({{"cmd", "move"}, {"x", m["position"][0]}, {"y", m["position"][1]}});
    ok({{"cmd", "release"}});
  }
};

TEST(CuttingDriver, LineOfLengthThreeCutsInThreeSecondsAndItsTraceIsFullAtThreePointTwo) {
  Cutting g;
  g.enter(0);
  ASSERT_EQ(g.game()["cutHouse"], 0);
  const json start = g.object("Mark1");
  const json end = g.object("End1");
  ASSERT_FALSE(start.is_null());
  ASSERT_NEAR(end["position"][0].get<double>() - start["position"][0].get<double>(), 3, 1e-4)
      << "the base's top edge is 3 long";
  const json rest = g.object("Saw")["position"];

  g.sawOnto("Mark1");
  EXPECT_FALSE(g.active("Saw")) << "the draggable saw hides while the animated one cuts";
  EXPECT_TRUE(g.active("SawCutting"));
  EXPECT_FALSE(g.active("SawHint"));
  EXPECT_FALSE(g.object("Mark1")["collider"]["enabled"].get<bool>());
  EXPECT_TRUE(g.looping("saw"));
  // Another line can't be started while the saw is busy: the saw isn't there to pick up.
  const json busy = g.ok({{"cmd", "drag"}, {"object", "Saw"}, {"to", "Mark3"}, {"seconds", 0.05}});
  EXPECT_TRUE(busy["pressed"].is_null());
  EXPECT_TRUE(g.object("Mark3")["collider"]["enabled"].get<bool>());

  // 0.25 at most once every 0.2 s: by 1 s at most five steps. (About 0.1 s has passed.)
  g.advance(0.9);
  const double early = g.trace("Mark1");
  EXPECT_GE(early, 1.0 - 1e-6);
  EXPECT_LE(early, 1.25 + 1e-6);
  // Paused, the trace stops growing; the saw and the line's end still come on time.
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", true}});
  g.advance(1.8);
  EXPECT_DOUBLE_EQ(g.trace("Mark1"), early);
  const json mid = g.object("SawCutting");
  ASSERT_FALSE(mid.is_null()) << "still cutting at 2.8 s";
  EXPECT_LT(mid["position"][0].get<double>(), end["position"][0].get<double>() - 0.05);
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", false}});

  g.advance(0.25);  // 3.05 s or so after the contact
  EXPECT_FALSE(g.active("SawCutting")) << "the cut takes 3 s";
  EXPECT_FALSE(g.looping("saw"));
  EXPECT_FALSE(g.active("BirdHouse1/Part1/Lines/Mark1")) << "the marker goes with the cut";
  EXPECT_TRUE(g.active("Saw")) << "coming back";
  EXPECT_LT(g.trace("Mark1"), 3) << "not yet set to full width";
  // Pressed and dragged onto a marker while it comes back, the saw starts nothing.
  g.ok({{"cmd", "drag"}, {"object", "Saw"}, {"to", "Mark3"}, {"seconds", 0.02}});
  EXPECT_FALSE(g.active("SawCutting"));
  EXPECT_TRUE(g.object("Mark3")["collider"]["enabled"].get<bool>());
  EXPECT_LT(g.trace("Mark1"), 3) << "3.1 s";
  g.advance(0.12);  // 3.2 s
  EXPECT_DOUBLE_EQ(g.trace("Mark1"), 3);

  // Back at rest 1 s after the cut ended, with its hint, and ready for the next line.
  g.advance(0.9);
  const json back = g.object("Saw");
  EXPECT_NEAR(back["position"][0].get<double>(), rest[0].get<double>(), 1e-3);
  EXPECT_NEAR(back["position"][1].get<double>(), rest[1].get<double>(), 1e-3);
  EXPECT_TRUE(back["collider"]["enabled"].get<bool>());
  EXPECT_TRUE(g.active("SawHint"));
  EXPECT_EQ(g.game()["cutPartsDone"], 0) << "one of the base's two lines is cut";
  // A short line's trace reaches its full width early and stops there.
  g.sawOnto("Mark2");
  EXPECT_TRUE(g.active("SawCutting"));
  g.advance(0.3);
  EXPECT_NEAR(g.trace("Mark2"), 0.5, 1e-5);
  EXPECT_TRUE(g.active("SawCutting"));
}

TEST(CuttingDriver, ReleaseOffAMarkerPutsTheSawBackAtOnceWithItsHint) {
  Cutting g;
  g.enter(1);
  const json saw = g.object("Saw");
  const double x = saw["position"][0], y = saw["position"][1];
  // Held off-centre, it keeps the grip while it follows the finger.
  g.ok({{"cmd", "press"}, {"x", x + 0.5}, {"y", y + 0.2}});
  EXPECT_FALSE(g.active("SawHint"));
  g.ok({{"cmd", "move"}, {"x", -2.0}, {"y", 0.5}});
  g.ok({{"cmd", "move"}, {"x", -1.5}, {"y", 0.0}});
  const json held = g.object("Saw");
  EXPECT_NEAR(held["position"][0].get<double>(), -2.0, 1e-3);
  EXPECT_NEAR(held["position"][1].get<double>(), -0.2, 1e-3);
  g.ok({{"cmd", "release"}});
  const json back = g.object("Saw");
  EXPECT_NEAR(back["position"][0].get<double>(), x, 1e-4) << "at once, not in a glide";
  EXPECT_NEAR(back["position"][1].get<double>(), y, 1e-4);
  EXPECT_TRUE(g.active("SawHint"));
  EXPECT_FALSE(g.active("SawCutting"));
  for (const json& m : g.markers()) EXPECT_TRUE(m["collider"]["enabled"].get<bool>()) << m["name"];

  // While the settings panel pauses the game, the saw ignores the finger.
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", true}});
  g.ok({{"cmd", "drag"}, {"object", "Saw"}, {"to", "Mark1"}, {"seconds", 0.3}});
  EXPECT_EQ(g.object("Saw")["position"], back["position"]);
  EXPECT_FALSE(g.active("SawCutting"));
  EXPECT_TRUE(g.active("SawHint"));
}

TEST(CuttingDriver, EveryBirdHouseIsSawnOutAndGoesOnToTheAssembly) {
  for (int house = 0; house < 4; ++house) {
    SCOPED_TRACE("bird house " + std::to_string(house));
    Cutting g;
    g.enter(house);
    const json game = g.game();
    EXPECT_EQ(game["cutHouse"], house);
    EXPECT_EQ(game["cutParts"], house < 2 ? 3 : 4);
    // Everything the child touches is big enough, in the view and under the banner.
    std::vector<json> touch = g.markers();
    touch.push_back(g.object("Saw"));
    for (const json& o : touch) {
      const json b = o["collider"]["bounds"];
      EXPECT_GE(b[0].get<double>(), -kViewHalfWidth) << o["path"];
      EXPECT_LE(b[2].get<double>(), kViewHalfWidth) << o["path"];
      EXPECT_GE(b[1].get<double>(), -5) << o["path"];
      EXPECT_LE(b[3].get<double>(), kBannerBottom) << o["path"];
    }
    const json saw = g.object("Saw")["collider"]["bounds"];
    EXPECT_GE(saw[2].get<double>() - saw[0].get<double>(), 1.1);
    EXPECT_GE(saw[3].get<double>() - saw[1].get<double>(), 1.1);

    EXPECT_EQ(sawWholeHouse(g), 2 * game["cutParts"].get<int>());
    EXPECT_EQ(g.game()["cutPartsDone"], game["cutParts"]);
    // The sawn parts lie on the left of the bench, the boards' scraps are gone.
    const json shown = g.ok({{"cmd", "objects"}, {"active", true}})["objects"];
    for (const json& o : shown) {
      const std::string path = o["path"];
      if (path.find("/Out") == std::string::npos || path.find("/Cut") == std::string::npos)
        continue;
      EXPECT_LT(o["position"][0].get<double>(), -1) << path;
      EXPECT_NEAR(o["scale"][0].get<double>(), 1.1, 1e-3) << path;
    }
    EXPECT_FALSE(g.active("Scraps"));
    EXPECT_TRUE(g.game()["cutComplete"].get<bool>());
    json log = g.ok({{"cmd", "log"}})["lines"];
    bool completed = false;
    for (const json& l : log) completed |= l["text"] == "HouseCompleted";
    EXPECT_TRUE(completed);
    // 3 s of effects, then 3 s of curtain; the assembly is next. The last line ended 1.1 s ago.
    g.advance(4.8);
    EXPECT_EQ(g.ok({{"cmd", "state"}})["scene"], 9);
    EXPECT_EQ(g.game()["loading"], 10);
    g.advance(0.4);
    const json s = g.ok({{"cmd", "state"}});
    EXPECT_EQ(s["scene"], 10);
    EXPECT_EQ(s["game"]["BirdHouseChoosed"], house) << "only the assembly moves it on";
  }
}

}  // namespace
}  // namespace hh::test
