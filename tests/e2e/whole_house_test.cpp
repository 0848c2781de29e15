// One whole house played as a child would, through the real executable and its automation
// driver: the menu's play button, house 1 on the map, the first truck, then all six trucks with
// every scene on their road, closing each full-screen ad as a viewer would, until the house map
// comes back with house 2 open. Each scene is played by its own function below; while the
// construction site is still a bare stand-in it is stepped over with `set` and `load` the way it
// would hand over, and the test says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/child.h"

namespace hh::test {
namespace {

TEST(WholeHouse, HouseOnePlayedFromThePlayButtonToTheMapWithHouseTwoOpen) {
  Child child;
  std::vector<int> road;
  // Six trucks of one house go through about forty scenes; a loop here would be a fault.
  bool backOnMap = false;
  for (int guard = 0; guard < 80 && !backOnMap; ++guard) {
    const int s = child.scene();
    road.push_back(s);
    if (s == 1 && road.size() > 3) {
      backOnMap = true;
      break;
    }
    child.playScene(s);
    if (::testing::Test::HasFatalFailure()) break;
  }
  std::string trail;
  for (int s : road) trail += std::to_string(s) + " ";
  ASSERT_TRUE(backOnMap) << "the road so far: " << trail;
  std::printf("road: %s\n", trail.c_str());
  std::printf("ads closed: %d\n", child.adsClosed);
  for (const std::string& s : child.skipped)
    std::printf("skipped (not built yet): %s\n", s.c_str());
  if (!child.siteTaps.empty()) {
    // Two taps for jobs 0 to 3, two digs and the bars for job 4, the cement and the house pieces.
    ASSERT_EQ(child.siteTaps.size(), 6u);
    EXPECT_EQ(std::vector<int>(child.siteTaps.begin(), child.siteTaps.begin() + 5),
              (std::vector<int>{2, 2, 2, 2, 3}));
    EXPECT_GE(child.siteTaps[5], 2);
  }

  const json prefs = child.prefs();
  EXPECT_EQ(prefs.value("house2unlocked", 0), 1);
  for (int t = 2; t <= 6; ++t) {
    const std::string key = "Truck" + std::to_string(t) + "unlockedhouse1";
    EXPECT_EQ(prefs.value(key, 0), 1) << key;
  }
  EXPECT_EQ(prefs.value("House1AdCounter", 0), 5);
  const json g = child.game();
  EXPECT_EQ(g["TruckChoosed"], 0);
  EXPECT_EQ(g["Rust"], 6) << "one site visit per truck";

  // The road of each truck: assembly, fuel, the detours, the site, rust or wash, balloons.
  const std::vector<int> expected = {0, 1, 2,                        // menu, map, trucks
                                     3, 4, 5,  12,                   // truck 0
                                     3, 4, 11, 5,  6,  8,            // truck 1
                                     3, 4, 5,  12, 8,                // truck 2
                                     3, 4, 5,  6,  8,                // truck 3
                                     3, 4, 5,  12, 8,                // truck 4
                                     3, 4, 7,  9,  10, 5, 6, 8, 1};  // truck 5
  EXPECT_EQ(road, expected) << trail;
  EXPECT_GE(child.adsClosed, 1) << "interstitials come on every second closing from the third";
}

}  // namespace
}  // namespace hh::test
