// The bird-house scene played through the automation driver on the headless clock: the sawn parts
// dragged onto their slots in any order, parts refused by other slots, the painting spot by spot,
// the gun at rest after the last spot, the next bird house for the next visit, and the hand-over
// to the construction site.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "birdhouse_play.h"
#include "driver_client.h"

namespace hh::test {
namespace {

constexpr double kViewHalfWidth = 8.88;
constexpr double kBannerBottom = 3.5;

class BirdHouse : public DriverProcess {
 public:
  BirdHouse() : DriverProcess({"--seed", "10", "--offline", "--scene", "10"}) {}

  void enter(int house) {
    ok({{"cmd", "set"}, {"field", "BirdHouseChoosed"}, {"value", house}});
    ok({{"cmd", "load"}, {"scene", 10}});
    advance(1);
    prefix = "BirdHouse" + std::to_string(house + 1);
  }
  json game() { return ok({{"cmd", "state"}})["game"]; }
  json object(const std::string& path) {
    json list = ok({{"cmd", "objects"}, {"path", path}})["objects"];
    return list.empty() ? json() : list[0];
  }
  bool active(const std::string& path) {
    const json o = object(path);
    return !o.is_null() && o["active"].get<bool>();
  }
  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  std::vector<std::string> parts() {
    std::vector<std::string> out;
    const json list =
        ok({{"cmd", "objects"}, {"component", "HouseAssembleDtag"}, {"active", true}})["objects"];
    for (const json& o : list) out.push_back(o["name"]);
    return out;
  }
  // Drags a part onto `slot` and waits for it to settle (0.5 s) or fly back (0.3 s).
  void place(const std::string& part, const std::string& slot) {
    const json a = ok({{"cmd", "drag"},
                       {"object", prefix + "/Parts/" + part},
                       {"to", prefix + "/Slots/" + slot},
                       {"seconds", 0.5}});
    EXPECT_EQ(a["pressed"], prefix + "/Parts/" + part);
    advance(0.6);
  }
  void assembleAll() {
    std::vector<std::string> names = parts();
    // Back to front is the usual order; the child may take them in any order.
    std::reverse(names.begin(), names.end());
    for (const std::string& n : names) place(n, n);
  }
  std::vector<json> spots() {
    json list = ok({{"cmd", "objects"}, {"component", "SpriteMask"}, {"active", true}})["objects"];
    return {list.begin(), list.end()};
  }
  int painted() {
    int n = 0;
    for (const json& s : spots()) n += s["collider"]["enabled"].get<bool>() ? 0 : 1;
    return n;
  }
  // Picks the gun up by its middle and puts it straight down on `to` (one move), still held.
  void holdGunAt(const json& to) {
    const json gun = object("PaintGun");
    ok({{"cmd", "press"}, {"x", gun["position"][0]}, {"y", gun["position"][1]}});
    ok({{"cmd", "move"}, {"x", to[0]}, {"y", to[1]}});
  }
  std::string prefix;
};

TEST(BirdHouseDriver, PartsGoInAnyOrderOnlyOntoTheirOwnSlotAndRiseByTwo) {
  BirdHouse g;
  g.enter(2);
  const std::vector<std::string> names = g.parts();
  ASSERT_EQ(names, (std::vector<std::string>{"base", "front", "roof", "perch"}));
  // Everything to touch is big enough, inside the view and under the banner.
  for (const std::string& n : names) {
    const json b = g.object(g.prefix + "/Parts/" + n)["collider"]["bounds"];
    EXPECT_GE(b[2].get<double>() - b[0].get<double>(), 1.1) << n;
    EXPECT_GE(b[3].get<double>() - b[1].get<double>(), 1.1) << n;
    EXPECT_GE(b[0].get<double>(), -kViewHalfWidth) << n;
    EXPECT_LE(b[2].get<double>(), kViewHalfWidth) << n;
    EXPECT_GE(b[1].get<double>(), -5) << n;
    EXPECT_LE(b[3].get<double>(), kBannerBottom) << n;
    EXPECT_TRUE(g.active(n + "Hint")) << n;
  }

  // While the settings panel pauses the game, the parts ignore the finger.
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", true}});
  const json still = g.object(g.prefix + "/Parts/base")["position"];
  g.ok({{"cmd", "drag"},
        {"object", g.prefix + "/Parts/base"},
        {"to", g.prefix + "/Slots/base"},
        {"seconds", 0.3}});
  EXPECT_EQ(g.object(g.prefix + "/Parts/base")["position"], still);
  EXPECT_TRUE(g.object(g.prefix + "/Slots/base")["collider"]["enabled"].get<bool>());
  EXPECT_TRUE(g.active("baseHint"));
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", false}});

  // The perch dropped on the roof's slot is refused and flies back, collider off on the way.
  const json home = g.object(g.prefix + "/Parts/perch")["position"];
  g.ok({{"cmd", "drag"},
        {"object", g.prefix + "/Parts/perch"},
        {"to", g.prefix + "/Slots/roof"},
        {"seconds", 0.5}});
  EXPECT_FALSE(g.active("perchHint")) << "pressed once, its hint is gone";
  EXPECT_FALSE(g.object(g.prefix + "/Parts/perch")["collider"]["enabled"].get<bool>());
  EXPECT_TRUE(g.object(g.prefix + "/Slots/roof")["collider"]["enabled"].get<bool>());
  g.advance(0.35);
  EXPECT_EQ(g.object(g.prefix + "/Parts/perch")["position"], home);
  EXPECT_EQ(g.object(g.prefix + "/Parts/perch")["layer"], "Default");
  EXPECT_TRUE(g.object(g.prefix + "/Parts/perch")["collider"]["enabled"].get<bool>());
  EXPECT_EQ(g.game()["houseCounter"], 0);

  // The perch first, then the roof, base and front: each settles in 0.5 s and rises by 2.
  int placed = 0;
  for (const std::string n : {"perch", "roof", "base", "front"}) {
    const int order = g.object(g.prefix + "/Parts/" + n)["order"];
    g.ok({{"cmd", "drag"},
          {"object", g.prefix + "/Parts/" + n},
          {"to", g.prefix + "/Slots/" + n},
          {"seconds", 0.5}});
    EXPECT_FALSE(g.object(g.prefix + "/Slots/" + n)["collider"]["enabled"].get<bool>()) << n;
    g.advance(0.55);
    const json p = g.object(g.prefix + "/Parts/" + n);
    const json s = g.object(g.prefix + "/Slots/" + n);
    EXPECT_EQ(p["order"], order + 2) << n;
    EXPECT_EQ(p["layer"], "Default") << n;
    EXPECT_NEAR(p["position"][0].get<double>(), s["position"][0].get<double>(), 1e-3) << n;
    EXPECT_NEAR(p["position"][1].get<double>(), s["position"][1].get<double>(), 1e-3) << n;
    EXPECT_NEAR(p["scale"][0].get<double>(), 1, 1e-3) << n;
    EXPECT_FALSE(s["active"].get<bool>()) << n;
    if (++placed < 4) {
      EXPECT_EQ(g.game()["houseCounter"], placed) << n;
    }
  }
  // All in: the unpainted house and the paint gun take over.
  const json game = g.game();
  EXPECT_TRUE(game["housePainting"].get<bool>());
  EXPECT_EQ(game["houseCounter"], 0);
  EXPECT_EQ(game["houseTarget"], int(g.spots().size()));
  EXPECT_FALSE(g.active(g.prefix));
  EXPECT_TRUE(g.active(g.prefix + "Paint"));
  EXPECT_TRUE(g.active("PaintGun"));
  EXPECT_TRUE(g.active("PaintGunHint"));
}

TEST(BirdHouseDriver, AnIdleChildSeesEachPartsGhostGlideTowardItsSlot) {
  BirdHouse g;
  g.enter(2);
  auto gap = [&](const std::string& a, const std::string& b) {
    const json p = g.object(a)["position"], q = g.object(b)["position"];
    return std::hypot(p[0].get<double>() - q[0].get<double>(),
                      p[1].get<double>() - q[1].get<double>());
  };
  const std::string slot = g.prefix + "/Slots/roof";
  const double resting = gap(g.prefix + "/Parts/roof", slot);
  EXPECT_LT(gap("roofHint", g.prefix + "/Parts/roof"), 1e-3) << "the ghost rests on its part";
  // Within a glide's wait and length it closes on the slot, then leaves the view.
  double closest = resting;
  for (int i = 0; i < 60; ++i) {
    g.advance(0.1);
    if (std::abs(g.object("roofHint")["position"][0].get<double>()) < 10)
      closest = std::min(closest, gap("roofHint", slot));
  }
  EXPECT_LT(closest, resting / 4);
}

TEST(BirdHouseDriver, SpotsCountOnceAndTheGunStaysPutAfterTheLast) {
  BirdHouse g;
  g.enter(0);
  g.assembleAll();
  ASSERT_TRUE(g.game()["housePainting"].get<bool>());
  const std::vector<json> spots = g.spots();
  ASSERT_GE(spots.size(), 6u);
  const json gun = g.object("PaintGun");
  const json b = gun["collider"]["bounds"];
  EXPECT_GE(b[2].get<double>() - b[0].get<double>(), 1.1);
  EXPECT_GE(b[3].get<double>() - b[1].get<double>(), 1.1);
  EXPECT_LE(b[2].get<double>(), kViewHalfWidth);
  for (const json& s : spots) EXPECT_TRUE(s["collider"]["enabled"].get<bool>()) << s["path"];

  // Paused, the gun stays where it is and paints nothing.
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", true}});
  g.holdGunAt(spots.front()["position"]);
  g.ok({{"cmd", "release"}});
  EXPECT_EQ(g.object("PaintGun")["position"], gun["position"]);
  EXPECT_EQ(g.painted(), 0);
  g.ok({{"cmd", "set"}, {"field", "ForPause"}, {"value", false}});

  // Held over the first spot, it paints what it covers; back over the same spots, nothing more.
  g.holdGunAt(spots.front()["position"]);
  g.advance(0.1);
  const int first = g.painted();
  EXPECT_GE(first, 1);
  EXPECT_EQ(g.game()["houseCounter"], first);
  EXPECT_FALSE(g.active("PaintGunHint"));
  g.ok({{"cmd", "release"}});
  g.advance(0.4);
  EXPECT_EQ(g.object("PaintGun")["position"], gun["position"]) << "back at rest";
  g.holdGunAt(spots.front()["position"]);
  g.advance(0.1);
  g.ok({{"cmd", "release"}});
  g.advance(0.4);
  EXPECT_EQ(g.painted(), first);
  EXPECT_EQ(g.game()["houseCounter"], first) << "a spot painted twice counts once";

  // The rest in one sweep, from spot to spot while held; the last one ends the painting.
  g.holdGunAt(spots.front()["position"]);
  for (const json& s : spots) {
    if (g.game()["housePainted"].get<bool>()) break;
    g.ok({{"cmd", "move"}, {"x", s["position"][0]}, {"y", s["position"][1]}});
  }
  EXPECT_TRUE(g.game()["housePainted"].get<bool>());
  EXPECT_EQ(g.game()["houseCounter"], int(spots.size()));
  EXPECT_EQ(g.painted(), int(spots.size()));
  // It goes down to rest and shrinks, whatever the finger does.
  for (int i = 0; i < 40; ++i) g.ok({{"cmd", "move"}, {"x", -3 + 0.15 * i}, {"y", 1 - 0.05 * i}});
  const json done = g.object("PaintGun");
  EXPECT_NEAR(done["position"][0].get<double>(), 0, 1e-3);
  EXPECT_NEAR(done["position"][1].get<double>(), -4.35, 1e-3);
  EXPECT_NEAR(done["scale"][0].get<double>(), 0.6, 1e-3);
  g.ok({{"cmd", "release"}});
  g.advance(0.5);
  EXPECT_EQ(g.object("PaintGun")["position"], done["position"]);
  bool logged = false;
  const json lines = g.ok({{"cmd", "log"}})["lines"];
  for (const json& l : lines) logged |= l["text"] == "HousePainter";
  EXPECT_TRUE(logged);
}

TEST(BirdHouseDriver, EachHouseIsBuiltPaintedAndTheNextOneIsChosenOnTheWayToTheSite) {
  // Three, then zero: the house index wraps after the fourth.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (auto [house, next] : cases) {
    SCOPED_TRACE("bird house " + std::to_string(house));
    BirdHouse g;
    g.enter(house);
    EXPECT_EQ(g.game()["houseChosen"], house);
    for (int other = 1; other <= 4; ++other)
      EXPECT_EQ(g.active("BirdHouse" + std::to_string(other)), other == house + 1);
    buildAndPaintHouse(g, house);
    const json game = g.game();
    EXPECT_TRUE(game["housePainted"].get<bool>());
    EXPECT_EQ(game["BirdHouseChoosed"], next);
    EXPECT_EQ(game["loading"], 5);
    // 2 s of effects and 3 s of curtain, then the construction site with the same truck.
    g.advance(4.6);
    EXPECT_EQ(g.ok({{"cmd", "state"}})["scene"], 10);
    g.advance(0.8);
    const json s = g.ok({{"cmd", "state"}});
    EXPECT_EQ(s["scene"], 5);
    EXPECT_EQ(s["game"]["BirdHouseChoosed"], next);
  }
}

}  // namespace
}  // namespace hh::test
