// The construction machines on the demo road, through the real executable.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// Plays one machine's whole job over JSON commands, from choosing the truck before the load to
// counting the rails at the end. Two taps leave three rails, since the first is laid on arrival.
TEST(MachinesDriver, TheRailLayersJobPlaysOnTheDemoRoadWithTwoTaps) {
  DriverProcess g({"--seed", "4", "--offline", "--demo", "machines"});
  g.ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 3}});
  g.ok({{"cmd", "load"}, {"scene", 0}});
  auto game = [&] { return g.ok({{"cmd", "state"}})["game"]; };
  g.ok({{"cmd", "advance"}, {"seconds", 0.1}});
  EXPECT_EQ(game()["machinesWork"], 6);
  g.ok({{"cmd", "advance"}, {"seconds", 11.2}});
  for (int press = 0; press < 2; ++press) {
    EXPECT_EQ(g.ok({{"cmd", "tap"}, {"object", "MainBtn"}})["pressed"], "MainBtn") << press;
    // The phases last 6.2 s and 7.2 s; each wait adds 0.1 s.
    g.ok({{"cmd", "advance"}, {"seconds", press == 0 ? 6.3 : 7.3}});
  }
  const json s = game();
  // It started at 6, and each tap added one.
  EXPECT_EQ(s["machinesWork"], 8);
  EXPECT_EQ(s["machinesJobDone"], true);
  const json rails =
      g.ok({{"cmd", "objects"}, {"component", "SpriteRenderer"}, {"active", true}})["objects"];
  int laid = 0;
  for (const json& o : rails) laid += o["name"].get<std::string>().starts_with("RoadRail");
  EXPECT_EQ(laid, 3);
}

}  // namespace
}  // namespace hh::test
