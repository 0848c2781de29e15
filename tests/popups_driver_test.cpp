// The parents' gate passed by a script through the real executable.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver_client.h"
#include "gate_util.h"

namespace hh::test {
namespace {

// A script passes the gate as a grown-up does: a drag that stays on the hold button for its
// three seconds, then the digits, read from the game state.
TEST(PopUpDriverTest, AScriptPassesTheGateToQuitFromTheMenu) {
  DriverProcess g({"--seed", "7", "--offline"});
  g.ok({{"cmd", "advance"}, {"seconds", 3.5}});
  g.ok({{"cmd", "tap"}, {"object", "ExitButton"}});
  g.ok({{"cmd", "tap"}, {"object", "YesButton"}});
  json gate = g.ok({{"cmd", "state"}})["game"]["parentsGate"];
  EXPECT_EQ(gate["stage"], "hold");
  EXPECT_EQ(gate["open"], true);
  EXPECT_EQ(gate["speaking"], true) << "it says who it is for";
  g.ok({{"cmd", "drag"}, {"object", "GateHold"}, {"to", "GateHold"}, {"seconds", 3.2}});
  gate = g.ok({{"cmd", "state"}})["game"]["parentsGate"];
  ASSERT_EQ(gate["stage"], "task");
  EXPECT_EQ(gate["speaking"], false) << "and nothing of the task";
  g.ok({{"cmd", "tap"}, {"object", "GateSpeak"}});
  EXPECT_EQ(g.ok({{"cmd", "state"}})["game"]["parentsGate"]["speaking"], true);
  for (char d : gate["answer"].get<std::string>())
    g.ok({{"cmd", "tap"}, {"object", std::string("GateKey") + d}});
  EXPECT_EQ(g.ok({{"cmd", "state"}})["quitRequested"], true);
}

}  // namespace
}  // namespace hh::test
