// Every load, tool and part a child drags, held while the game pauses (the back key, or the
// settings button under a second finger), over the ground and up in the banner strip: once the
// panel closes it rests where it started, at its own size, and the job still finishes by play.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "e2e/child.h"

namespace hh::test {
namespace {

class HeldChild;

struct Held {
  const char* what;
  int scene;
  // Set before the scene is loaded.
  std::vector<std::pair<const char*, json>> fields;
  // The object held, by name; or the first active object with `component` under `under`.
  const char* name;
  const char* component;
  const char* under;
  // Where the finger holds it, from its centre.
  P grip;
  // The play that comes before it can be picked up, if any, and the play that ends the job when
  // the scene's own does not fit.
  void (HeldChild::*before)() = nullptr;
  void (HeldChild::*finish)() = nullptr;
};

// The band the top banner covers: its lower edge is 1.5 world units below the top of the view.
constexpr double kBannerBand = 1.5;
constexpr double kHalfView = 5;

class HeldChild : public Child {
 public:
  // The bird house's parts onto their slots: then the paint gun comes.
  void placeBirdHouseParts() {
    wait(1);
    birdHouse = shownBirdHouse(*this);
    const std::string prefix = "BirdHouse" + std::to_string(birdHouse + 1);
    for (const json& p : active("HouseAssembleDtag")) {
      const std::string name = p["name"];
      ok({{"cmd", "drag"},
          {"object", prefix + "/Parts/" + name},
          {"to", prefix + "/Slots/" + name},
          {"seconds", 0.5}});
      wait(0.6);
    }
  }
  // With its parts in place, the bird house is painted.
  void paintBirdHouse() {
    buildAndPaintHouse(*this, birdHouse, waiting());
    EXPECT_TRUE(leave(10)) << "the bird house is done";
  }
  int birdHouse = 0;
  // The sand onto the truck at the quarry: then the stones may be picked up.
  void deliverSand() {
    std::string path;
    const Held sand{"", 5, {}, "sand", nullptr, nullptr, {0, 0}};
    ASSERT_TRUE(ready(sand, path));
    ok({{"cmd", "drag"}, {"object", "sand"}, {"to", "Truck2"}, {"seconds", 0.6}});
    wait(1);
  }

  // Lets the scene come to the moment the thing can be picked up.
  bool ready(const Held& h, std::string& path) {
    for (double t = 0; t < 90; t += 0.25) {
      path = find(h);
      if (!path.empty() && usableAt(path)) return true;
      // The site's main button moves its job on to the loads.
      if (h.scene == 5 && object("MainBtn").value("active", false)) tap("MainBtn");
      wait(0.25);
    }
    return false;
  }
  std::string find(const Held& h) {
    if (h.name) {
      const auto shown = objects({{"name", h.name}, {"active", true}});
      return shown.empty() ? "" : shown[0]["path"].get<std::string>();
    }
    for (const json& o : active(h.component))
      if (o["path"].get<std::string>().starts_with(h.under)) return o["path"];
    return "";
  }
  json byPath(const std::string& path) {
    const auto list = objects({{"path", path}});
    return list.empty() ? json::object() : list[0];
  }
  bool usableAt(const std::string& path) {
    const json o = byPath(path);
    return o.value("active", false) && o["collider"].is_object() &&
           o["collider"]["enabled"].get<bool>();
  }
  bool panelShown() { return object("SettingPanelPopup").value("active", false); }
};

TEST(PausedHold, EveryDraggableHeldThroughAPauseGoesBackAndTheJobStillEnds) {
  const Held cases[] = {
      {"a truck part", 3, {{"TruckChoosed", 0}}, nullptr, "dragassem", "Pieces1/", {0, 0}},
      {"the fuel nozzle", 4, {{"TruckChoosed", 0}}, "Nozzle", nullptr, nullptr, {0, 0}},
      {"the sand", 5, {{"TruckChoosed", 1}}, "sand", nullptr, nullptr, {0, 0}},
      {"the stones",
       5,
       {{"TruckChoosed", 1}},
       "stones",
       nullptr,
       nullptr,
       {0, 0},
       &HeldChild::deliverSand},
      {"the cement", 5, {{"TruckChoosed", 5}}, "Cement", nullptr, nullptr, {0, 0}},
      {"the foam gun", 6, {{"TruckChoosed", 1}}, "Foamer", nullptr, nullptr, kFoamerGrip},
      {"the grinder", 12, {{"TruckChoosed", 0}}, "Grinder", nullptr, nullptr, kGrinderGrip},
      {"the rock shovel", 11, {{"TruckChoosed", 1}}, "Shovel", nullptr, nullptr, {0, 0}},
      {"the mud shovel",
       11,
       {{"TruckChoosed", 1}, {"miningrock", false}},
       "shovel2",
       nullptr,
       nullptr,
       {0, 0}},
      {"the saw", 9, {{"TruckChoosed", 5}}, "Saw", nullptr, nullptr, {0, 0}},
      {"a bird-house part",
       10,
       {{"BirdHouseChoosed", 0}},
       nullptr,
       "HouseAssembleDtag",
       "BirdHouse1/Parts/",
       {0, 0}},
      {"the bird-house paint gun",
       10,
       {{"BirdHouseChoosed", 0}},
       "PaintGun",
       nullptr,
       nullptr,
       kPaintGrip,
       &HeldChild::placeBirdHouseParts,
       &HeldChild::paintBirdHouse},
  };
  for (const Held& h : cases) {
    SCOPED_TRACE(h.what);
    HeldChild c;
    c.wait(4);
    for (const auto& [field, value] : h.fields)
      c.ok({{"cmd", "set"}, {"field", field}, {"value", value}});
    c.ok({{"cmd", "load"}, {"scene", h.scene}});
    c.wait(0.5);
    if (h.before) (c.*h.before)();
    const double camY = c.at(c.object("Main Camera")).y;
    const double bannerLine = camY + kHalfView - kBannerBand;
    for (const bool gear : {false, true}) {
      for (const bool banner : {false, true}) {
        SCOPED_TRACE(std::string(gear ? "the settings button" : "the back key") +
                     (banner ? ", held in the banner strip" : ", held over the ground"));
        std::string path;
        ASSERT_TRUE(c.ready(h, path)) << "never ready to be picked up";
        const json before = c.byPath(path);
        const P rest = c.at(before);
        const double size = before["scale"][0];
        c.press(rest + h.grip);
        const P to = banner ? P{rest.x, camY + kHalfView - 0.4} : P{rest.x + 0.8, rest.y - 0.6};
        c.slideTo(to, 12);
        const json held = c.byPath(path);
        EXPECT_GT(std::hypot(c.at(held).x - rest.x, c.at(held).y - rest.y), 0.2)
            << "the finger carries it";
        if (banner && held.contains("drawn")) {
          EXPECT_LE(held["drawn"][3].get<double>(), bannerLine + 0.05) << "kept below the banner";
        }

        if (gear)
          c.ok({{"cmd", "click"}, {"button", "SettingsCanvas/SettingsButton"}});
        else
          c.ok({{"cmd", "app"}, {"event", "back"}});
        EXPECT_TRUE(c.panelShown());
        // The finger slides on and lifts under the panel; then the panel is closed.
        c.ok({{"cmd", "advance"}, {"seconds", 0.5}});
        c.slideTo(P{to.x - 1, to.y}, 6);
        c.release();
        c.ok({{"cmd", "app"}, {"event", "back"}});
        EXPECT_FALSE(c.panelShown());
        c.wait(1.2);
        const json after = c.byPath(path);
        EXPECT_NEAR(c.at(after).x, rest.x, 0.05) << "back at its place";
        EXPECT_NEAR(c.at(after).y, rest.y, 0.05) << "back at its place";
        EXPECT_NEAR(after["scale"][0].get<double>(), size, 0.01) << "at its own size";
        if (::testing::Test::HasFailure()) return;
      }
    }
    if (h.finish)
      (c.*h.finish)();
    else
      c.playScene(h.scene);
  }
}

}  // namespace
}  // namespace hh::test
