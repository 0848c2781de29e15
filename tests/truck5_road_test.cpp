// Truck 5 of a house plays its whole detour through the real executable and the automation
// driver, as a child would: truck assembly, fuel, train assembly, wood cutting and the bird house,
// and arrives on the construction site still as truck 5 with the next bird house chosen.

#include <string>

#include "birdhouse_play.h"
#include "driver_client.h"

namespace hh::test {
namespace {

class Road : public DriverProcess {
 public:
  Road() : DriverProcess({"--seed", "5", "--offline", "--scene", "3"}) {}
  json state() { return ok({{"cmd", "state"}}); }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  // Runs until the scene changes, at most `limit` seconds.
  int waitForScene(int from, double limit) {
    for (double t = 0; t < limit; t += 0.5) {
      advance(0.5);
      const int now = state()["scene"];
      if (now != from) return now;
    }
    return from;
  }
  // Drags every loose part under `pieces` onto the outline of the same name under `outlines`.
  void assemble(const std::string& pieces, const std::string& outlines) {
    advance(2.7);
    const json all = ok({{"cmd", "objects"}, {"component", "dragassem"}})["objects"];
    for (const json& o : all) {
      const std::string path = o["path"];
      if (!path.starts_with(pieces + "/")) continue;
      advance(0.6);
      ok({{"cmd", "drag"},
          {"object", path},
          {"to", outlines + "/" + o["name"].get<std::string>()},
          {"seconds", 0.6}});
      advance(0.2);
    }
  }
};

TEST(TruckFiveRoad, AssemblyFuelTrainWoodCuttingAndBirdHouseThenTheSite) {
  Road g;
  g.ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", 5}});
  g.ok({{"cmd", "set"}, {"field", "BirdHouseChoosed"}, {"value", 3}});
  g.ok({{"cmd", "load"}, {"scene", 3}});
  g.assemble("Pieces6", "Truck6/Outlines");
  ASSERT_EQ(g.waitForScene(3, 20), 4);
  EXPECT_TRUE(g.state()["game"]["ForTrain"].get<bool>());

  // The truck drives in; the nozzle goes onto the cap, and three runs of the pump.
  g.advance(5.5);
  g.ok({{"cmd", "drag"}, {"object", "Nozzle"}, {"to", "Cap"}, {"seconds", 0.5}});
  g.advance(1.3);
  for (int i = 0; i < 3; ++i) {
    g.ok({{"cmd", "tap"}, {"object", "PumpButton"}});
    g.advance(1.1);
  }
  ASSERT_EQ(g.waitForScene(4, 15), 7);

  g.assemble("TrainPieces", "Train/Outlines");
  ASSERT_EQ(g.waitForScene(7, 20), 9);
  json game = g.state()["game"];
  EXPECT_EQ(game["TruckChoosed"], 5) << "the train gave the truck back";
  EXPECT_FALSE(game["ForTrain"].get<bool>());
  EXPECT_EQ(game["cutHouse"], 3);

  g.advance(1);
  EXPECT_EQ(sawWholeHouse(g), 8);
  ASSERT_EQ(g.waitForScene(9, 10), 10);

  g.advance(1);
  buildAndPaintHouse(g, 3);
  ASSERT_EQ(g.waitForScene(10, 10), 5);
  game = g.state()["game"];
  EXPECT_EQ(game["TruckChoosed"], 5);
  EXPECT_EQ(game["BirdHouseChoosed"], 0) << "bird house 3 is followed by 0";
}

}  // namespace
}  // namespace hh::test
