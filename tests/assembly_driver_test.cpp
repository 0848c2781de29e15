// The truck assembly through the real executable, with the automation driver's drags.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// Starts on the truck assembly, away from the menu's ad splash.
class Game : public DriverProcess {
 public:
  Game() : DriverProcess({"--seed", "5", "--offline", "--scene", "3"}) {}
  json game() { return ok({{"cmd", "state"}})["game"]; }
  // Needs exactly one match. Otherwise the failure is only recorded and the test goes on, with an
  // empty object when nothing matched.
  json object(const std::string& path) {
    json list = ok({{"cmd", "objects"}, {"path", path}})["objects"];
    EXPECT_EQ(list.size(), 1u) << path;
    return list.empty() ? json::object() : list[0];
  }
  void advance(double sec) { ok({{"cmd", "advance"}, {"seconds", sec}}); }
};

TEST(AssemblyDriver, TruckZeroBuiltWithDragsGoesOnToTheFuelStation) {
  Game g;
  // The choice has to be set before the load, because the scene picks its truck as it starts.
  g.ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 0}});
  g.ok({{"cmd", "load"}, {"scene", 3}});
  // Just past the 2.6 s that assembly_test.cpp counts from scene start to the first hint.
  g.advance(2.7);
  ASSERT_EQ(g.game()["assembleTarget"], 9);
  std::vector<std::string> parts;
  const json all = g.ok({{"cmd", "objects"}})["objects"];
  // The listing order matters: only the current part can be picked up, so parts[0] must be the
  // first one due.
  for (const json& o : all)
    if (o["path"].get<std::string>().starts_with("Pieces1/")) parts.push_back(o["name"]);
  ASSERT_EQ(parts.size(), 9u);

  // A drop in the air: the part flies back with its collider off.
  const std::string first = "Pieces1/" + parts[0];
  const json home = g.object(first)["position"];
  g.ok({{"cmd", "drag"}, {"object", first}, {"to", json::array({0, 4})}, {"seconds", 0.5}});
  EXPECT_FALSE(g.object(first)["collider"]["enabled"].get<bool>());
  // The flight home takes 0.35 s, so 0.4 s is enough for the collider to be on again.
  g.advance(0.4);
  EXPECT_TRUE(g.object(first)["collider"]["enabled"].get<bool>());
  EXPECT_EQ(g.object(first)["position"], home);
  EXPECT_EQ(g.game()["assembleCounter"], 0);

  int placed = 0;
  for (const std::string& name : parts) {
    // Gives the side bar time to move up and make the next part draggable.
    g.advance(0.6);
    const json a = g.ok({{"cmd", "drag"},
                         {"object", "Pieces1/" + name},
                         {"to", "Truck1/Outlines/" + name},
                         {"seconds", 0.6}});
    // Shows that the press landed on the intended part and not on a neighbour.
    EXPECT_EQ(a["pressed"], "Pieces1/" + name);
    g.advance(0.2);
    EXPECT_EQ(g.game()["assembleCounter"], ++placed) << name;
  }
  // Covers boarding, backing up, driving off and the curtain; in assembly_test.cpp scene 3 is
  // still active 6.8 s after boarding.
  g.advance(12);
  json s = g.ok({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], 4);
  EXPECT_EQ(s["game"]["ForTrain"], false);
  json prefs = g.ok({{"cmd", "prefs"}})["prefs"];
  for (const char* k : {"firstassem", "Sounds2", "Sounds3", "Isplayed"})
    EXPECT_EQ(prefs[k], 1) << k;
}

}  // namespace
}  // namespace hh::test
