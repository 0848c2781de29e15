// The construction site through the real executable: the driver's scripts press the main work
// button and drag the loads from the scene start to the hand-over.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// Plays jobs of the site in a separate process by sending it JSON commands and comparing the
// positions, visibility and counters it reports. Each test starts its own process, picks a truck,
// loads the scene and then steps game time forward in exact amounts between presses and drags. The
// sums passed to advance are phase lengths laid end to end, so a change to one phase moves the
// checks that follow it in the same test. Counters carry over from one scene load to the next
// within a process, which the test of alternating jobs depends on.
constexpr double kFrame = 1.0 / 60;

class Site : public DriverProcess {
 public:
  Site() : DriverProcess({"--seed", "7", "--offline"}) {}
  json game() { return ok({{"cmd", "state"}})["game"]; }
  int scene() { return ok({{"cmd", "state"}})["scene"]; }
  // A name that matches nothing fails the test and yields an empty object; when several objects
  // match, the first one is used.
  json object(const std::string& name) {
    json list = ok({{"cmd", "objects"}, {"name", name}})["objects"];
    EXPECT_FALSE(list.empty()) << name;
    return list.empty() ? json::object() : list[0];
  }
  float x(const std::string& name) { return object(name)["position"][0]; }
  bool shown(const std::string& name) { return object(name)["active"]; }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  void press() { ok({{"cmd", "tap"}, {"object", "MainBtn"}}); }
  // Loads the site for `truck`; returns once the scene's first frame has run.
  void enter(int truck) {
    // The truck has to be set before the load, because the job is chosen as the scene starts:
    // truck 0 begins with work at 0, truck 1 at 2 and truck 5 at 11.
    ok({{"cmd", "set"}, {"field", "TruckChoosed"}, {"value", truck}});
    ok({{"cmd", "load"}, {"scene", 5}});
    advance(kFrame);
  }
  // Waits out an open full-screen ad (the curtain's every second closing asks for one) and
  // closes it; the game's frames stand still meanwhile.
  void closeAd() {
    // With no ad open no time passes, so a caller can use this without knowing whether the round
    // brought one.
    if (ok({{"cmd", "ad"}})["open"].is_null()) return;
    advance(5.5);
    ok({{"cmd", "ad"}, {"action", "close"}});
  }
  void drag(const std::string& load, const std::string& to) {
    ok({{"cmd", "drag"}, {"object", load}, {"to", to}, {"seconds", 0.5}});
  }
  // Opens the settings panel, lets 3 s pass and checks that none of `names` moved.
  void pauseHolds(const std::vector<std::string>& names, const std::string& when) {
    std::vector<json> before;
    // The snapshot is taken before the click, so a jump caused by opening the panel itself would
    // also be caught.
    for (const auto& n : names) before.push_back(object(n));
    const json g0 = game();
    ok({{"cmd", "click"}, {"button", "SettingsButton"}});
    advance(3);
    // A press made while the panel is open must not count; the comparison of work below checks
    // that.
    press();
    for (size_t i = 0; i < names.size(); ++i) {
      const json o = object(names[i]);
      for (const char* k : {"position", "scale", "rotation", "active"})
        EXPECT_EQ(o[k], before[i][k]) << when << ": " << names[i] << " " << k;
    }
    EXPECT_EQ(game()["work"], g0["work"]) << when;
    // Closing the panel lets the phase go on from where it stood, so callers add up their times as
    // if the pause had not happened.
    ok({{"cmd", "click"}, {"button", "CloseButton"}});
  }
};

TEST(SiteDriver, TruckZeroWaitsTwoSecondsThenTwoPressesHandOverToTheRustScene) {
  Site s;
  s.enter(0);
  EXPECT_EQ(s.game()["work"], 0);
  EXPECT_FALSE(s.shown("MainBtn"));
  EXPECT_TRUE(s.shown("Meadow")) << "the map's background 0";

  // Nothing moves for 2 s.
  s.advance(2 - 2 * kFrame);
  // enter() has already run one frame, so the clock is one frame short of 2 s here and the truck
  // has not left its start.
  EXPECT_FLOAT_EQ(s.x("Truck1"), -20);
  s.advance(kFrame);
  // From -20 to -6 is 14 units in 2 s, or 7 a second, so the first frame of the drive brings the
  // truck to about -19.883.
  EXPECT_NEAR(s.x("Truck1"), -20 + 14.0 / 2 * kFrame, 1e-4);

  // Arrival at x = -6, whole in the view, after a 2 s drive; the button comes.
  s.advance(2 - 2 * kFrame);
  // The drive began one frame before this advance, so it is one frame from its end and the button
  // must still be hidden.
  EXPECT_FALSE(s.shown("MainBtn"));
  s.advance(kFrame);
  EXPECT_FLOAT_EQ(s.x("Truck1"), -6);
  EXPECT_TRUE(s.shown("MainBtn"));

  // First press: back off 3 s, hold 1 s, push through the soil 4 s.
  s.press();
  EXPECT_EQ(s.game()["work"], 1);
  EXPECT_FALSE(s.shown("MainBtn"));
  s.advance(3);
  EXPECT_FLOAT_EQ(s.x("Truck1"), -18);
  s.advance(0.5);
  EXPECT_FLOAT_EQ(s.x("Truck1"), -18) << "holding";
  EXPECT_FALSE(s.shown("MaskSoil"));
  s.advance(0.5 + 4);
  EXPECT_TRUE(s.shown("MaskSoil"));
  EXPECT_FLOAT_EQ(s.x("Truck1"), -6);
  EXPECT_TRUE(s.shown("MainBtn"));
  EXPECT_NEAR(s.object("Soil")["scale"][0].get<float>(), 0.75f, 1e-4);

  // Second press: out through the heap in 4 s, then the cheer and the curtain.
  s.press();
  EXPECT_EQ(s.game()["work"], 2);
  s.advance(4);
  EXPECT_FLOAT_EQ(s.x("Truck1"), 20);
  EXPECT_FALSE(s.shown("MainBtn"));
  // The finished job is counted only when the curtain starts 1.5 s later, not when the truck is
  // out of view.
  EXPECT_EQ(s.game()["Rust"], 0);
  s.advance(1.5);
  EXPECT_EQ(s.game()["loading"], 12);
  EXPECT_EQ(s.game()["Rust"], 1);
  EXPECT_EQ(s.game()["working"], 1);
  s.advance(3);
  // The old scene stays active for at least 3 s of the curtain, and the change comes within the
  // next 0.2 s.
  EXPECT_EQ(s.scene(), 5);
  s.advance(0.2);
  EXPECT_EQ(s.scene(), 12);
}

TEST(SiteDriver, TruckOneLoadsSandThenStonesAndTipsThemOnTwoPresses) {
  Site s;
  s.enter(1);
  EXPECT_EQ(s.game()["work"], 2);
  EXPECT_TRUE(s.shown("Quarry"));
  EXPECT_FALSE(s.shown("Site"));
  EXPECT_FALSE(s.object("sand")["collider"]["enabled"].get<bool>());

  // The sand cannot be taken before the truck is there.
  s.advance(1);
  // A drag tried while the collider is off must leave the sand where it is.
  s.drag("sand", "Truck2");
  EXPECT_TRUE(s.shown("sand"));
  s.advance(4);
  EXPECT_FLOAT_EQ(s.x("Truck2"), 0);
  EXPECT_TRUE(s.object("sand")["collider"]["enabled"].get<bool>());
  EXPECT_FALSE(s.object("stones")["collider"]["enabled"].get<bool>()) << "sand first";
  EXPECT_TRUE(s.shown("LoadHint"));

  s.drag("sand", "Truck2");
  s.advance(1.05);
  EXPECT_FALSE(s.shown("sand"));
  EXPECT_EQ(s.object("LoadHint")["position"][0], 6.3f) << "the hint moves over the stones";
  EXPECT_TRUE(s.object("stones")["collider"]["enabled"].get<bool>());
  s.drag("stones", "Truck2");
  s.advance(1.05);
  EXPECT_FALSE(s.shown("stones"));
  EXPECT_FALSE(s.object("Truck2")["collider"]["enabled"].get<bool>());
  EXPECT_EQ(s.game()["work"], 2) << "drags do not count as presses";

  // Off to the site: hold 1 s, out 4 s, wait 1 s, in 4 s.
  s.advance(1 + 4 + 1 + 4);
  // The 10 s are the sum of the four phases above; the truck has to be back in view before the
  // button may show.
  EXPECT_NEAR(s.x("Truck2"), 5.9f, 1e-4) << "it waits whole in the view";
  EXPECT_TRUE(s.shown("Site"));
  EXPECT_FALSE(s.shown("Quarry"));
  EXPECT_TRUE(s.shown("SandLoad"));
  EXPECT_TRUE(s.shown("MainBtn"));

  // First press tips the sand: back to -6 in 3 s, tip, drive off; the load shrinks for 7.5 s.
  s.press();
  EXPECT_EQ(s.game()["work"], 3);
  s.advance(3);
  EXPECT_FLOAT_EQ(s.x("Truck2"), -6);
  EXPECT_TRUE(s.shown("SandRoad"));
  EXPECT_FALSE(s.shown("StoneRoad"));
  s.advance(1);
  // The tip starts when the truck has backed up, so this is 1 s into it and the body has turned 4
  // degrees.
  EXPECT_NEAR(s.object("TippingBody")["rotation"].get<float>(), 4, 1e-3);
  s.advance(7.5 - 1);
  // 7.5 s after the tip began the sand is done, and this flag makes the stones the load of the
  // next press.
  EXPECT_EQ(s.game()["siteRocks"], true);
  s.advance(0.1 + 4);
  EXPECT_NEAR(s.x("Truck2"), 5.9f, 1e-4) << "it waits whole in the view";
  EXPECT_TRUE(s.shown("MainBtn"));

  // Second press tips the stones and ends the job.
  s.press();
  EXPECT_EQ(s.game()["work"], 4);
  s.advance(3);
  EXPECT_TRUE(s.shown("StoneRoad"));
  // 7.5 s of tipping, 1 s more, then the same 1.5 s before the curtain as in truck 0's job.
  s.advance(7.5 + 1 + 1.5);
  EXPECT_EQ(s.game()["loading"], 12);
  s.advance(3.2);
  EXPECT_EQ(s.scene(), 12);
  const json prefs = s.ok({{"cmd", "prefs"}})["prefs"];
  for (const char* k : {"Sounds21", "Sounds22", "Sounds15"}) EXPECT_EQ(prefs[k], 1) << k;
}

TEST(SiteDriver, EverythingAChildTouchesIsBigEnough) {
  Site s;
  s.enter(5);
  for (const char* name : {"MainBtn", "Cement"}) {
    // The bounds are left, bottom, right and top, so b[2] - b[0] is the width, b[3] - b[1] the
    // height and b[3] the top edge.
    const json b = s.object(name)["collider"]["bounds"];
    EXPECT_GE(b[2].get<float>() - b[0].get<float>(), 1.1f) << name;
    EXPECT_GE(b[3].get<float>() - b[1].get<float>(), 1.1f) << name;
    EXPECT_LT(b[3].get<float>(), 3.5f) << name << " stays below the banner";
  }
  s.enter(1);
  for (const char* name : {"sand", "stones"}) {
    const json b = s.object(name)["collider"]["bounds"];
    EXPECT_GE(b[2].get<float>() - b[0].get<float>(), 1.1f) << name;
    EXPECT_GE(b[3].get<float>() - b[1].get<float>(), 1.1f) << name;
  }
}

TEST(SiteDriver, HouseGoesUpPieceByPieceAndTheTrainHandsOver) {
  Site s;
  // The house is numbered from 0, so 1 selects the objects named house2. It is set before the
  // load, like the truck.
  s.ok({{"cmd", "set"}, {"field", "HouseChoosed"}, {"value", 1}});
  s.enter(5);
  EXPECT_EQ(s.game()["work"], 11);
  EXPECT_TRUE(s.shown("Quarry"));
  // The mixer's part is stood in for: the cement lands, later the mixer has left.
  s.advance(1);
  s.ok({{"cmd", "set"}, {"field", "siteCement"}, {"value", true}});
  // The cement can land only once: a second report is refused. ask() is used because the reply is
  // expected to hold an error.
  EXPECT_TRUE(s.ask({{"cmd", "set"}, {"field", "siteCement"}, {"value", true}}).contains("error"));
  s.advance(1 + 4 + 1 + 4 + 0.1);
  EXPECT_TRUE(s.shown("Site"));
  EXPECT_TRUE(s.shown("MainBtn"));
  s.ok({{"cmd", "set"}, {"field", "siteHouseTruck"}, {"value", true}});
  s.advance(4.1);
  EXPECT_FLOAT_EQ(s.x("HouseTruck"), -5);
  const json outline = s.ok({{"cmd", "objects"}, {"path", "Site/ShadowHouses/house2"}})["objects"];
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_TRUE(outline[0]["active"].get<bool>());
  // Presses on the house count up from 12, so the job ends with work at 12 plus the number of
  // pieces.
  s.ok({{"cmd", "set"}, {"field", "work"}, {"value", 12}});

  int pieces = 0;
  const json all = s.ok({{"cmd", "objects"}})["objects"];
  for (const json& o : all)
    if (o["path"].get<std::string>().starts_with("HouseTruck/HouseLoad/house2/")) ++pieces;
  ASSERT_GE(pieces, 5);
  for (int k = 1; k <= pieces; ++k) {
    s.press();
    s.advance(1.05);
    // The button comes back after each piece except the last, which starts the finale instead.
    EXPECT_EQ(s.shown("MainBtn"), k < pieces) << k;
  }
  EXPECT_EQ(s.game()["work"], 12 + pieces);
  EXPECT_EQ(s.game()["siteHouseCalls"], 1);
  // The house truck leaves in 4 s, the train comes in 5 s, halts for 3 s and goes in 3 s; the
  // curtain follows 1.5 s later.
  s.advance(4 + 5 + 3 + 3 + 1.5);
  EXPECT_EQ(s.game()["loading"], 12);
  s.advance(3.2);
  EXPECT_EQ(s.scene(), 12);
}

TEST(SiteDriver, TwentyPressesInARowStartOnePhase) {
  Site s;
  s.enter(0);
  s.advance(4);
  ASSERT_TRUE(s.shown("MainBtn"));
  // The first press hides the button, so the other nineteen find nothing to press and neither
  // counter moves past 1.
  for (int i = 0; i < 20; ++i) s.press();
  EXPECT_EQ(s.game()["work"], 1);
  EXPECT_EQ(s.game()["sitePresses"], 1);
  s.advance(8);
  ASSERT_TRUE(s.shown("MainBtn"));
  for (int i = 0; i < 20; ++i) s.press();
  EXPECT_EQ(s.game()["work"], 2);
  EXPECT_EQ(s.game()["sitePresses"], 2);
}

TEST(SiteDriver, CompletedJobsAlternateTwelveSixTwelve) {
  Site s;
  // One process serves the three rounds, because the next scene depends on the number of jobs
  // done: the first goes to 12, the second to 6 and the third to 12 again.
  for (int next : {12, 6, 12}) {
    SCOPED_TRACE("going to " + std::to_string(next));
    s.enter(0);
    s.advance(4);
    s.press();
    s.advance(8.1);
    s.press();
    // 4 s to drive out, 1.5 s to the curtain and 1 s into it, by which time an ad may be open. It
    // must be closed before the last wait, or the game would stand still.
    s.advance(4 + 1.5 + 1);
    s.closeAd();
    s.advance(3);
    EXPECT_EQ(s.scene(), next);
  }
  EXPECT_EQ(s.game()["Rust"], 3);
}

TEST(SiteDriver, PauseHoldsEveryPhase) {
  Site s;
  s.enter(0);
  const std::vector<std::string> job0 = {"Truck1", "Soil", "MainBtn"};
  s.advance(1);
  s.pauseHolds(job0, "before the start");
  s.advance(2);
  s.pauseHolds(job0, "arriving");
  s.advance(1);
  s.press();
  // The press starts 3 s of backing off, 1 s of holding and 4 s of pushing. The stops come at 1.5,
  // 3.5 and 5.5 s, one inside each phase, and the last 2.5 s complete the 8.
  s.advance(1.5);
  s.pauseHolds(job0, "backing off");
  s.advance(2);
  s.pauseHolds(job0, "holding");
  s.advance(2);
  s.pauseHolds(job0, "pushing");
  s.advance(2.5);
  ASSERT_TRUE(s.shown("MainBtn")) << "the paused time is not lost";
  s.press();
  s.advance(2);
  s.pauseHolds(job0, "leaving");
  s.advance(2 + 1.5 + 3.2);
  EXPECT_EQ(s.scene(), 12);

  s.enter(1);
  const std::vector<std::string> job1 = {"Truck2", "sand", "SandLoad", "TippingBody", "Ram"};
  s.advance(4);
  s.pauseHolds(job1, "arriving at the quarry");
  s.advance(1.05);
  s.drag("sand", "Truck2");
  s.advance(0.2);
  s.pauseHolds(job1, "sand jumping");
  s.advance(0.7);
  s.drag("stones", "Truck2");
  // The stones' jump takes 1 s, then the truck holds 1 s, drives out 4 s, waits 1 s and drives in
  // 4 s.
  s.advance(1 + 1 + 4 + 1 + 4);
  ASSERT_TRUE(s.shown("MainBtn"));
  s.press();
  // Backing up takes 3 s, so this stops 0.5 s into the tip; the next stop, at 7.5 s, falls while
  // the sand is still shrinking.
  s.advance(3.5);
  s.pauseHolds(job1, "tipping");
  s.advance(4);
  s.pauseHolds(job1, "sand shrinking");
}

}  // namespace
}  // namespace hh::test
