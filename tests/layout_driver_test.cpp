// Layout and touch as a child meets them, through the real executable: nothing needed under the
// banner, tools that take a press where they show, one hand hint at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "driver_client.h"

namespace hh::test {
namespace {

// The tools a child drags about.
const std::set<std::string> kDraggable = {"dragassem", "FuelDrag", "RustDrag", "paintdrag",
                                          "WorkDrag"};

struct Box {
  double minX, minY, maxX, maxY;
  static Box of(const json& a) { return {a[0], a[1], a[2], a[3]}; }
  double width() const { return maxX - minX; }
  double height() const { return maxY - minY; }
  Box clip(const Box& o) const {
    return {std::max(minX, o.minX), std::max(minY, o.minY), std::min(maxX, o.maxX),
            std::min(maxY, o.maxY)};
  }
  bool contains(const Box& o, double slack) const {
    return o.minX >= minX - slack && o.maxX <= maxX + slack && o.minY >= minY - slack &&
           o.maxY <= maxY + slack;
  }
};

class Play : public DriverProcess {
 public:
  Play() : DriverProcess({"--seed", "3"}) {}

  void advance(double s) { ok({{"cmd", "advance"}, {"seconds", s}}); }
  json objects(const json& filter) {
    json cmd = filter;
    cmd["cmd"] = "objects";
    return ok(cmd)["objects"];
  }
  json object(const std::string& name) {
    json list = objects({{"name", name}});
    return list.empty() ? json() : list[0];
  }
  // The banner's lower edge in view pixels, and the view; fails if no banner shows.
  void readBanner() {
    json a = ok({{"cmd", "ad"}});
    viewW = a["view"][0];
    viewH = a["view"][1];
    bannerBottom = -1;
    for (auto& ad : a["ads"])
      if (ad["format"] == "banner" && ad.contains("rect"))
        bannerBottom = std::max(bannerBottom, ad["rect"][3].get<double>());
    ASSERT_GT(bannerBottom, 0) << "a banner shows";
  }
  // World y at the banner's lower edge, for the main camera (10 world units tall).
  double bannerLineY() {
    const json cam = object("Main Camera");
    return cam["position"][1].get<double>() + 5 - bannerBottom / viewH * 10;
  }
  // What of the world the main camera shows.
  Box view() {
    const json cam = object("Main Camera");
    const double cx = cam["position"][0], cy = cam["position"][1];
    const double half = 5 * viewW / viewH;
    return {cx - half, cy - 5, cx + half, cy + 5};
  }

  // Every active UI text or button and every draggable stays clear of the banner.
  void expectNothingUnderTheBanner(const std::string& when) {
    SCOPED_TRACE(when);
    readBanner();
    const double line = bannerLineY();
    for (auto& o : objects({{"active", true}})) {
      std::set<std::string> comps(o["components"].begin(), o["components"].end());
      if (o.contains("rect") && (comps.count("UIText") || comps.count("UIButton"))) {
        const Box r = Box::of(o["rect"]);
        if (r.maxY > 0 && r.minY < viewH) {
          EXPECT_GE(r.minY, bannerBottom) << o["path"] << " lies under the banner";
        }
      }
      bool drag = false;
      for (auto& c : comps) drag |= kDraggable.count(c) > 0;
      if (drag && !o["collider"].is_null()) {
        EXPECT_LE(Box::of(o["collider"]["bounds"]).maxY, line + 1e-3)
            << o["path"] << " reaches under the banner";
      }
    }
  }

  // A press at the centre of what shows of the tool grabs it; its press area covers what shows
  // and is a finger wide. Leaves the tool held; returns the press point.
  std::pair<double, double> grabTool(const std::string& name) {
    json o;
    for (int i = 0; i < 40; ++i) {
      o = object(name);
      if (!o.is_null() && o["collider"].is_object() && o["collider"]["enabled"] == true) break;
      advance(0.5);
    }
    EXPECT_TRUE(o["collider"]["enabled"].get<bool>()) << name << " never became usable";
    const Box shows = Box::of(o["drawn"]).clip(view());
    const Box area = Box::of(o["collider"]["bounds"]).clip(view());
    EXPECT_TRUE(area.contains(shows, 0.05)) << name << ": the press area covers the tool";
    EXPECT_GE(area.width(), 1.1) << name;
    EXPECT_GE(area.height(), 1.1) << name;
    const double x = (shows.minX + shows.maxX) / 2, y = (shows.minY + shows.maxY) / 2;
    json pressed = ok({{"cmd", "press"}, {"x", x}, {"y", y}});
    EXPECT_EQ(pressed["pressed"], o["path"]) << name << " at its visible centre";
    return {x, y};
  }

  double viewW = 0, viewH = 0, bannerBottom = 0;
};

TEST(LayoutDriver, NothingAChildNeedsLiesUnderTheBanner) {
  Play g;
  g.advance(4);
  for (int scene = 0;; ++scene) {
    json load = g.ask({{"cmd", "load"}, {"scene", scene}});
    if (!load.contains("ok")) break;
    const std::string name = load["sceneName"];
    g.advance(3);
    g.expectNothingUnderTheBanner(name + " at its start");
    g.advance(6);
    g.expectNothingUnderTheBanner(name + " once its tools are in");
  }
}

TEST(LayoutDriver, APartDraggedUpStaysBelowTheBanner) {
  Play g;
  g.advance(4);
  g.ok({{"cmd", "load"}, {"scene", 3}});
  g.advance(3.5);
  g.readBanner();
  const json parts = g.objects({{"component", "dragassem"}, {"active", true}});
  ASSERT_FALSE(parts.empty());
  const json part = parts[0];
  g.ok({{"cmd", "tap"}, {"object", part["path"]}});
  const Box c = Box::of(part["collider"]["bounds"]);
  g.ok({{"cmd", "press"}, {"x", (c.minX + c.maxX) / 2}, {"y", (c.minY + c.maxY) / 2}});
  for (double y : {4.0, 6.0, 9.0}) g.ok({{"cmd", "move"}, {"x", 0.0}, {"y", y}});
  const json held = g.object(part["name"]);
  EXPECT_LE(Box::of(held["drawn"]).maxY, g.bannerLineY() + 1e-3) << "it stays in sight";
  g.ok({{"cmd", "release"}});
}

// Sweeps a held tool so that its working part passes over the truck's body.
void sweep(Play& g, std::pair<double, double> toWork) {
  for (int pass = 0; pass < 3; ++pass)
    for (double x : {3.5, 2.0, 0.5, -1.0, -2.5, -1.0, 0.5, 2.0, 3.5})
      for (double y : {-0.5, 0.5}) {
        g.ok({{"cmd", "move"}, {"x", x - toWork.first}, {"y", y - toWork.second}});
        g.advance(0.15);
      }
}

TEST(LayoutDriver, EveryToolTakesAPressAtTheCentreOfWhatShows) {
  struct Tool {
    const char* name;
    double workX, workY;  // its working part, from its position
  };
  struct Case {
    int scene;
    std::vector<Tool> tools;
  };
  const Case cases[] = {
      {4, {{"Nozzle", 0, 0}}},
      {6, {{"Foamer", -1.85, 0}, {"Brush", 1.0, 0}, {"Sprayer", -2.0, 0}}},
      {12, {{"Grinder", -0.63, 0.25}, {"PaintGun", -1.3, 0}}},
      {11, {{"Shovel", 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scene " + std::to_string(c.scene));
    Play g;
    g.advance(4);
    g.ok({{"cmd", "load"}, {"scene", c.scene}});
    g.advance(3);
    g.readBanner();
    for (const Tool& t : c.tools) {
      const auto grip = g.grabTool(t.name);
      const json o = g.object(t.name);
      // The finger's place from the tool's working part.
      const std::pair<double, double> toWork{
          t.workX - (grip.first - o["position"][0].get<double>()),
          t.workY - (grip.second - o["position"][1].get<double>())};
      if (c.scene == 12) {
        const char* patch = std::string(t.name) == "Grinder" ? "RustRemove" : "GreyColor";
        for (int pass = 0; pass < 2; ++pass)
          for (auto& p : g.objects({{"component", patch}, {"active", true}})) {
            const Box b = Box::of(p["collider"]["bounds"]);
            EXPECT_GE(b.width(), 1.1) << p["path"];
            EXPECT_GE(b.height(), 1.1) << p["path"];
            g.ok({{"cmd", "move"},
                  {"x", (b.minX + b.maxX) / 2 - toWork.first},
                  {"y", (b.minY + b.maxY) / 2 - toWork.second}});
            g.advance(1.2);
          }
      } else if (c.scene == 6) {
        sweep(g, toWork);
      }
      g.ok({{"cmd", "release"}});
      g.advance(6.5);
    }
    if (c.scene == 6) {
      // Every phase was played with the tools as grabbed.
      EXPECT_EQ(g.ok({{"cmd", "state"}})["game"]["washPhasesEnded"], 3);
    }
  }
}

TEST(LayoutDriver, OneHandHintAtATime) {
  for (int scene : {3, 4, 6, 12}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    Play g;
    g.advance(4);
    g.ok({{"cmd", "load"}, {"scene", scene}});
    for (int step = 0; step < 48; ++step) {
      g.advance(0.25);
      int hands = 0;
      for (auto& o : g.objects({{"active", true}}))
        hands += (o["name"] == "Hand" || o["name"] == "FuelIndi") && o.contains("drawn");
      ASSERT_LE(hands, 1) << "at " << (step + 1) * 0.25 << " s";
    }
  }
}

}  // namespace
}  // namespace hh::test
