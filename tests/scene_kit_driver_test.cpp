// The ambient scenery of the menu and the house map, through the real executable.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// Drives a seeded game process by commands through scenes 0 and 1, checks that the shown cars and
// clouds have no collider and sort far back, and then taps the menu's play button.
TEST(KitDriver, MenuAndHouseMapDriftCloudsAndDriveCarsBehindWhatAChildTouches) {
  DriverProcess h({"--seed", "7"});
  for (int scene : {0, 1}) {
    SCOPED_TRACE(scene);
    h.ok({{"cmd", "load"}, {"scene", scene}});
    EXPECT_EQ(h.ok({{"cmd", "objects"}, {"component", "Clouds"}})["objects"].size(), 1u);
    EXPECT_EQ(h.ok({{"cmd", "objects"}, {"component", "spawner"}})["objects"].size(), 1u);
    // Spawns come 4 to 7 seconds apart and a car lives for 12, so a pair is on the road by now.
    h.ok({{"cmd", "advance"}, {"seconds", 16}});
    int cars = 0;
    const json shown = h.ok({{"cmd", "objects"}, {"active", true}});
    for (const json& o : shown["objects"]) {
      const std::string name = o["name"];
      // Spawned cars carry this suffix; their templates do not.
      const bool car = name.ends_with("(Clone)");
      // The path check leaves out objects named Cloud outside the sky.
      const bool cloud = name.starts_with("Cloud") &&
                         o["path"].get<std::string>().find("Sky/") != std::string::npos;
      if (!car && !cloud) continue;
      cars += car;
      EXPECT_TRUE(o["collider"].is_null()) << name << " takes no touches";
      EXPECT_EQ(o["layer"], "Default") << name;
      EXPECT_LT(o["order"].get<int>(), -800) << name << " behind the scene's own sprites";
    }
    EXPECT_GE(cars, 2) << "a pair of cars is on the road";
  }
  // The menu's play button still takes the tap.
  h.ok({{"cmd", "load"}, {"scene", 0}});
  h.ok({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(h.ok({{"cmd", "tap"}, {"object", "PlayButton"}})["pressedUI"], "MenuCanvas/PlayButton");
}

}  // namespace
}  // namespace hh::test
