// The mining scene played through the real executable on the headless clock, as a child plays it:
// the rock shovel is dragged over the rocks until the five groups are gone, then the mud shovel
// is dragged onto the two dig spots, and the game goes on to the construction site.

#include <string>
#include <vector>

#include "driver_client.h"
#include "mining_play.h"

namespace hh::test {
namespace {

// Where the rock shovel can be held without touching any rock.
const json kClear = json::array({0.5, -4.3});

class Mining : public DriverProcess {
 public:
  explicit Mining(int scene = 11)
      : DriverProcess({"--seed", "7", "--offline", "--scene", std::to_string(scene)}) {}

  json game() { return ok({{"cmd", "state"}})["game"]; }
  int scene() { return ok({{"cmd", "state"}})["scene"]; }
  void advance(double sec) { ok({{"cmd", "advance"}, {"seconds", sec}}); }
  json object(const std::string& name) {
    json list = ok({{"cmd", "objects"}, {"name", name}})["objects"];
    EXPECT_FALSE(list.empty()) << name;
    return list.empty() ? json::object() : list[0];
  }
  bool active(const std::string& name) { return object(name)["active"].get<bool>(); }
  json at(const std::string& name) {
    const json p = object(name)["position"];
    return json::array({p[0], p[1]});
  }
  // The centre of an object's press area.
  json touch(const std::string& name) {
    const json b = object(name)["collider"]["bounds"];
    return json::array({(b[0].get<double>() + b[2].get<double>()) / 2,
                        (b[1].get<double>() + b[3].get<double>()) / 2});
  }
  // A rock's own scale, without the swell of the rock field around it.
  double rockScale(const std::string& name) {
    return object(name)["scale"][0].get<double>() / object("Rocks")["scale"][0].get<double>();
  }
  json press(const json& p) { return ok({{"cmd", "press"}, {"x", p[0]}, {"y", p[1]}}); }
  void move(const json& p) { ok({{"cmd", "move"}, {"x", p[0]}, {"y", p[1]}}); }
  void release() { ok({{"cmd", "release"}}); }
  json drag(const std::string& from, const json& to, double sec = 0.4) {
    return ok({{"cmd", "drag"}, {"object", from}, {"to", to}, {"seconds", sec}});
  }

  // While the rock shovel is held: one hit on `rock`, the shovel's middle put `off` the rock's
  // centre so that no neighbour is touched, then the shovel is lifted clear again.
  void hit(const std::string& rock, double dx, double dy) {
    const json r = at(rock);
    move(json::array({r[0].get<double>() + dx, r[1].get<double>() + dy}));
    advance(0.05);
    move(kClear);
  }
};

void expectPhase(Mining& g, bool rocks) {
  EXPECT_EQ(g.game()["miningPhase"], rocks ? "rock" : "mud");
  EXPECT_EQ(g.active("Shovel"), rocks);
  EXPECT_EQ(g.active("Quarry"), rocks);
  EXPECT_EQ(g.active("shovel2"), !rocks);
  EXPECT_EQ(g.active("DigField"), !rocks);
}

TEST(MiningDriver, TruckOneRoadRockPhaseOnceThenMudPhaseOnly) {
  Mining g(3);
  g.ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 1}});
  g.ok({{"cmd", "load"}, {"scene", 4}});
  g.advance(5.7);
  g.drag("Nozzle", "Truck2/Cap", 0.5);
  g.advance(1.2);
  for (int i = 0; i < 3; ++i) {
    g.ok({{"cmd", "tap"}, {"object", "PumpButton"}});
    g.advance(1.1);
  }
  g.advance(8);
  ASSERT_EQ(g.scene(), 11) << "truck 1 leaves the fuel station for the mine";

  // First visit of the run: the rock phase.
  g.advance(0.6);
  expectPhase(g, true);
  const json home = g.at("Shovel");
  EXPECT_NEAR(home[0].get<double>(), 7, 1e-4);
  EXPECT_NEAR(home[1].get<double>(), -4.1, 1e-4) << "its whole blade above the view's bottom";
  EXPECT_TRUE(g.active("ShovelHint"));
  const int drags = clearRocks(g);
  EXPECT_GT(drags, 4);
  EXPECT_FALSE(g.active("ShovelHint")) << "gone with the first press";
  json s = g.game();
  EXPECT_EQ(s["miningCounter"], 5);
  EXPECT_EQ(s["miningCompleted"], true);
  EXPECT_EQ(s["miningrock"], true) << "cleared only once the shovel has left";
  EXPECT_FALSE(g.object("Shovel")["collider"]["enabled"].get<bool>());

  // The shovel parks, leaves to the right, the cover shows for 1.25 s, then the mud phase.
  g.advance(2.1);
  EXPECT_NEAR(g.at("Shovel")[0].get<double>(), 13, 1e-3);
  EXPECT_TRUE(g.active("Cover"));
  EXPECT_EQ(g.game()["miningrock"], false);
  g.advance(1.3);
  EXPECT_FALSE(g.active("Cover"));
  expectPhase(g, false);
  s = g.game();
  EXPECT_EQ(s["miningCounter"], 0);
  EXPECT_EQ(s["miningCompleted"], false);
  EXPECT_TRUE(g.object("shovel2")["collider"]["enabled"].get<bool>());

  digBothSpots(g);
  s = g.game();
  EXPECT_EQ(s["miningCounter"], 2);
  EXPECT_EQ(s["miningCompleted"], true);
  for (const char* o : {"dig1", "dig2", "Mud1", "Mud2"})
    EXPECT_NEAR(g.object(o)["scale"][0].get<double>(), 1, 1e-4) << o;
  EXPECT_FALSE(g.object("shovel2")["collider"]["enabled"].get<bool>());
  g.advance(1.5);
  EXPECT_NEAR(g.at("shovel2")[0].get<double>(), -13, 1e-3) << "the shovel has left";
  EXPECT_EQ(g.game()["loading"], 11) << "the effects play 3 s before the curtain";
  g.advance(3.5);
  EXPECT_EQ(g.game()["loading"], 5);
  g.advance(3.2);
  ASSERT_EQ(g.scene(), 5) << "on to the construction site";

  // A later visit in the same run, and a replay of it, start with the mud phase.
  g.ok({{"cmd", "load"}, {"scene", 11}});
  g.advance(0.7);
  expectPhase(g, false);
  g.ok({{"cmd", "click"}, {"button", "SettingsButton"}});
  g.ok({{"cmd", "tap"}, {"object", "ReplayButton"}});
  g.advance(0.7);
  EXPECT_EQ(g.scene(), 11);
  EXPECT_EQ(g.game()["re"], 1) << "replayed";
  expectPhase(g, false);
  digBothSpots(g);
  g.advance(8.5);
  EXPECT_EQ(g.scene(), 5);
}

TEST(MiningDriver, RocksShrinkByHitsAndBreakAtHalfOrBelow) {
  Mining g;
  g.advance(0.6);
  const json shovel = g.touch("Shovel");
  g.press(shovel);
  g.move(kClear);

  // A fresh rock of scale 1: 0.4 after its first hit, gone at its second 0.2 s later.
  EXPECT_DOUBLE_EQ(g.rockScale("Rock4_1"), 1);
  g.hit("Rock4_1", -0.4, 0);
  g.advance(0.2);
  EXPECT_NEAR(g.rockScale("Rock4_1"), 0.4, 1e-4);
  EXPECT_DOUBLE_EQ(g.object("Rocks")["scale"][0].get<double>(), 1) << "the field swells later";
  g.hit("Rock4_1", -0.4, 0);
  EXPECT_FALSE(g.active("Rock4_1"));

  // Scale 1.5: 0.9, then 0.3, then it breaks away.
  for (double expected : {0.9, 0.3}) {
    g.hit("Rock5_1", -0.5, -0.6);
    g.advance(0.25);
    EXPECT_NEAR(g.rockScale("Rock5_1"), expected, 1e-4);
    EXPECT_TRUE(g.active("Rock5_1"));
  }
  g.hit("Rock5_1", -0.5, -0.6);
  EXPECT_FALSE(g.active("Rock5_1"));

  // A second hit during the shrink reads the scale mid-way and shrinks it once more; the tiny
  // rock is still hittable and breaks on the next hit.
  g.hit("Rock3_2", 0.45, 0.55);
  g.hit("Rock3_2", 0.45, 0.55);
  g.advance(0.25);
  EXPECT_TRUE(g.active("Rock3_2"));
  EXPECT_LT(g.rockScale("Rock3_2"), 0.2);
  EXPECT_GT(g.rockScale("Rock3_2"), 0);
  g.hit("Rock3_2", 0.45, 0.55);
  EXPECT_FALSE(g.active("Rock3_2"));
  EXPECT_EQ(g.game()["miningCounter"], 0) << "no group is cleared yet";

  // The field swells 0.05 per hit, 0.35 s after it, and never beyond its ceiling.
  g.advance(0.6);
  const double field = g.object("Rocks")["scale"][0].get<double>();
  EXPECT_GT(field, 1.1);
  EXPECT_LE(field, 1.2 + 1e-4);

  // Group 4 is cleared with its second rock.
  for (int i = 0; i < 2; ++i) {
    g.hit("Rock4_2", 0.4, 0);
    g.advance(0.25);
  }
  EXPECT_FALSE(g.active("Rock4_2"));
  EXPECT_EQ(g.game()["miningCounter"], 1);
  g.release();
  g.advance(0.5);

  // A press shows the hints of the groups that still have rocks, a release hides them all.
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(g.active("RockHint" + std::to_string(i)));
  EXPECT_EQ(g.press(g.touch("Shovel"))["pressed"], "Shovel");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(g.active("RockHint" + std::to_string(i)), i != 4) << i;
  g.release();
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(g.active("RockHint" + std::to_string(i)));
}

TEST(MiningDriver, MudShovelIsFrozenFromTheSpotUntilItIsHome) {
  Mining g(3);
  g.ok({{"cmd", "set"}, {"field", "miningrock"}, {"value", false}});
  g.ok({{"cmd", "load"}, {"scene", 11}});
  g.advance(0.6);
  expectPhase(g, false);
  EXPECT_TRUE(g.active("Shovel2Hint"));
  const json home = g.at("shovel2");

  // A press shows both dig hints; the shovel follows the finger until it touches spot 2.
  g.press(g.touch("shovel2"));
  EXPECT_FALSE(g.active("Shovel2Hint"));
  EXPECT_TRUE(g.active("DigHint1"));
  EXPECT_TRUE(g.active("DigHint2"));
  g.move(json::array({-7, -0.5}));
  EXPECT_NEAR(g.touch("shovel2")[0].get<double>(), -7, 1e-3);
  g.move(g.at("dig2"));
  g.advance(0.05);
  EXPECT_FALSE(g.object("dig2")["collider"]["enabled"].get<bool>());
  EXPECT_FALSE(g.active("DigHint2"));
  EXPECT_TRUE(g.active("DigHint1")) << "hidden only at the next release that is not ignored";

  // Finger moves and the release are ignored while it digs; so is a new press.
  g.move(json::array({2, 0}));
  g.advance(0.5);
  const double x = g.at("shovel2")[0].get<double>();
  EXPECT_GT(x, -5.7);
  EXPECT_LT(x, -4.7);
  g.release();
  EXPECT_EQ(g.object("shovel2")["layer"], "drag");
  g.press(g.touch("shovel2"));
  g.move(json::array({2, 0}));
  g.advance(1.9);
  EXPECT_LT(g.at("shovel2")[0].get<double>(), -4.7);
  g.release();
  EXPECT_NEAR(g.object("dig2")["scale"][0].get<double>(), 1, 1e-3);
  EXPECT_NEAR(g.object("Mud2")["scale"][0].get<double>(), 1, 1e-3);

  // On its way home the shovel still ignores the finger.
  const json mid = g.at("shovel2");
  EXPECT_GT(mid[0].get<double>(), home[0].get<double>() + 0.05);
  g.press(g.touch("shovel2"));
  g.move(json::array({2, 0}));
  g.release();
  g.advance(0.3);
  EXPECT_EQ(g.at("shovel2"), home);
  EXPECT_EQ(g.game()["miningCounter"], 1);

  // Home again it can be dragged, and a press shows only the hint of the spot left.
  g.press(g.touch("shovel2"));
  EXPECT_TRUE(g.active("DigHint1"));
  EXPECT_FALSE(g.active("DigHint2"));
  g.move(json::array({-7, -0.5}));
  EXPECT_NEAR(g.touch("shovel2")[0].get<double>(), -7, 1e-3);
  g.release();
  EXPECT_FALSE(g.active("DigHint1"));
  g.advance(0.4);
  EXPECT_EQ(g.at("shovel2"), home);
}

}  // namespace
}  // namespace hh::test
