#pragma once
// A child who plays the real executable through its automation driver: one function per scene
// plays it until the game moves on, closing each full-screen ad as a viewer would.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "birdhouse_play.h"
#include "driver_client.h"
#include "mining_play.h"

namespace hh::test {

struct P {
  double x = 0, y = 0;
};
inline P operator+(P a, P b) {
  return {a.x + b.x, a.y + b.y};
}
inline P operator-(P a, P b) {
  return {a.x - b.x, a.y - b.y};
}

// Where a finger holds each wash and rust tool from the tool's centre, and its working part.
constexpr P kFoamerGrip{0.45, -0.05}, kFoamJet{-1.85, 0};
constexpr P kBrushGrip{-0.35, 0}, kBrushHead{1.0, 0};
constexpr P kSprayerGrip{0.5, -0.1}, kSprayJet{-2.2, 0};
constexpr P kGrinderGrip{0.5, -0.05}, kGrinderWheel{-0.63, 0.25};
constexpr P kPaintGrip{0.15, -0.1}, kPaintNozzle{-1.3, 0};
// Low enough that a tool moving along it touches no rust patch.
constexpr double kBelowTruck = -2.75;

class Child : public DriverProcess {
 public:
  Child() : DriverProcess({"--seed", "3"}) {}

  std::vector<std::string> skipped;
  int adsClosed = 0;

  json state() { return ok({{"cmd", "state"}}); }
  int scene() { return state()["scene"]; }
  json game() { return state()["game"]; }
  json prefs() { return ok({{"cmd", "prefs"}})["prefs"]; }

  // A full-screen ad shows over the game; the viewer waits for its close button and taps it.
  void closeAds() {
    for (int i = 0; i < 200; ++i) {
      const json open = ok({{"cmd", "ad"}})["open"];
      if (open.is_null()) return;
      if (open.value("canClose", false)) {
        ok({{"cmd", "ad"}, {"action", "close"}});
        ++adsClosed;
      } else {
        ok({{"cmd", "advance"}, {"seconds", 0.5}});
      }
    }
    ADD_FAILURE() << "an ad never let go";
  }
  // Game time passes in short steps, so an ad that opens meanwhile is closed soon.
  void wait(double seconds) {
    for (double left = seconds; left > 1e-9; left -= 0.5) {
      ok({{"cmd", "advance"}, {"seconds", std::min(0.5, left)}});
      closeAds();
    }
  }
  // Waits until the scene is no longer `from`; false if it stays for `max` seconds.
  bool leave(int from, double max = 60) {
    for (double t = 0; t < max; t += 0.25) {
      if (scene() != from) return true;
      ok({{"cmd", "advance"}, {"seconds", 0.25}});
      closeAds();
    }
    return scene() != from;
  }

  std::vector<json> objects(json filter) {
    filter["cmd"] = "objects";
    return ok(filter)["objects"];
  }
  std::vector<json> active(const std::string& component) {
    return objects({{"component", component}, {"active", true}});
  }
  json object(const std::string& name) {
    auto list = objects({{"name", name}});
    return list.empty() ? json::object() : list[0];
  }
  static P at(const json& o) { return {o["position"][0], o["position"][1]}; }
  bool usable(const std::string& name) {
    const json o = object(name);
    return o.value("active", false) && o["collider"].is_object() &&
           o["collider"]["enabled"].get<bool>();
  }
  bool waitUsable(const std::string& name, double max = 20) {
    for (double t = 0; t < max; t += 0.1) {
      if (usable(name)) return true;
      ok({{"cmd", "advance"}, {"seconds", 0.1}});
      closeAds();
    }
    return false;
  }
  void tap(const std::string& name) {
    closeAds();
    ok({{"cmd", "tap"}, {"object", name}});
  }

  // ---- a finger that stays down across commands ----
  P finger;
  void press(P p) {
    closeAds();
    ok({{"cmd", "press"}, {"x", p.x}, {"y", p.y}});
    finger = p;
  }
  void slideTo(P to, int steps = 30) {
    const P from = finger;
    for (int i = 1; i <= steps; ++i) {
      const double t = double(i) / steps;
      finger = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      ok({{"cmd", "move"}, {"x", finger.x}, {"y", finger.y}});
    }
  }
  void release() { ok({{"cmd", "release"}}); }
  // The finger for a tool held at `grip` whose working part `part` is to be on `target`.
  static P fingerFor(P target, P part, P grip) { return target - part + grip; }

  // ---- one function per scene: each plays its scene until the game moves on ----

  void playMenu() {
    // The splash goes first; then the big play button.
    wait(3.5);
    tap("PlayButton");
  }

  void playHouseMap() {
    wait(1.2);
    tap("house1");
  }

  void playTruckSelection() {
    wait(1.2);
    tap("Truck1");
  }

  // Drags every loose part onto its outline, in order.
  void playAssembly(const std::string& pieces, const std::string& vehicle) {
    wait(3);
    std::vector<std::string> parts;
    for (const json& o : objects({{"component", "dragassem"}}))
      if (o["path"].get<std::string>().starts_with(pieces + "/")) parts.push_back(o["name"]);
    ASSERT_FALSE(parts.empty()) << pieces;
    for (const std::string& name : parts) {
      wait(0.6);
      closeAds();
      ok({{"cmd", "drag"},
          {"object", pieces + "/" + name},
          {"to", vehicle + "/Outlines/" + name},
          {"seconds", 0.6}});
    }
  }
  void playTruckAssembly() {
    const int t = game()["TruckChoosed"];
    playAssembly("Pieces" + std::to_string(t + 1), "Truck" + std::to_string(t + 1));
  }
  void playTrainAssembly() { playAssembly("TrainPieces", "Train"); }

  // The nozzle into the tank, then three taps on the pump.
  void playFuel() {
    ASSERT_TRUE(waitUsable("Nozzle"));
    const int t = game()["TruckChoosed"];
    closeAds();
    ok({{"cmd", "drag"},
        {"object", "Nozzle"},
        {"to", "Truck" + std::to_string(t + 1) + "/Cap"},
        {"seconds", 0.6}});
    for (int run = 0; run < 3; ++run) {
      ASSERT_TRUE(waitUsable("PumpButton", 5)) << "run " << run;
      tap("PumpButton");
      wait(1.1);
    }
  }

  // Foam over the whole truck, then the brush, then the rinse.
  void playWash() {
    ASSERT_TRUE(waitUsable("Foamer"));
    const auto areas = active("Washcol");
    ASSERT_FALSE(areas.empty());
    const double y = at(areas[0]).y;
    press(at(object("Foamer")) + kFoamerGrip);
    for (double x : {4.0, -3.0, 4.0, -3.0}) slideTo(fingerFor({x, y}, kFoamJet, kFoamerGrip));
    release();
    ASSERT_TRUE(waitUsable("Brush"));
    press(at(object("Brush")) + kBrushGrip);
    for (double x : {-3.5, 3.5, -3.5}) slideTo(fingerFor({x, 0}, kBrushHead, kBrushGrip));
    release();
    ASSERT_TRUE(waitUsable("Sprayer"));
    press(at(object("Sprayer")) + kSprayerGrip);
    for (double x : {3.5, -3.5, 3.5}) slideTo(fingerFor({x, 0}, kSprayJet, kSprayerGrip));
    release();
  }

  // Holds a tool on each patch of `component` in turn, from below, until the patch is done.
  void workPatches(const std::string& tool, const std::string& component, P part, P grip) {
    ASSERT_TRUE(waitUsable(tool));
    press(at(object(tool)) + grip);
    for (const json& patch : active(component)) {
      const P p = at(patch);
      slideTo(fingerFor({p.x, kBelowTruck}, part, grip), 20);
      slideTo(fingerFor(p, part, grip), 20);
      bool done = false;
      for (int i = 0; i < 40 && !done; ++i) {
        ok({{"cmd", "advance"}, {"seconds", 0.1}});
        const json now = objects({{"path", patch["path"]}})[0];
        done = !now["collider"]["enabled"].get<bool>();
      }
      ASSERT_TRUE(done) << patch["path"];
      slideTo(fingerFor({p.x, kBelowTruck}, part, grip), 20);
    }
    release();
  }
  void playRust() {
    workPatches("Grinder", "RustRemove", kGrinderWheel, kGrinderGrip);
    workPatches("PaintGun", "GreyColor", kPaintNozzle, kPaintGrip);
  }

  // Pops the balloon under a finger, one that no other balloon covers, until the scene moves on.
  void playBalloons() {
    for (int step = 0; step < 600 && scene() == 8; ++step) {
      wait(0.1);
      const auto list = active("forballoons");
      for (const json& b : list) {
        const json& box = b["collider"]["bounds"];
        const double x = (box[0].get<double>() + box[2].get<double>()) / 2;
        // Low on the balloon, away from the banner at the top of the view.
        const double y =
            std::min((box[1].get<double>() + box[3].get<double>()) / 2, box[1].get<double>() + 0.3);
        if (x < -8 || x > 8) continue;
        int under = 0;
        for (const json& o : list) {
          const json& ob = o["collider"]["bounds"];
          under += x >= ob[0].get<double>() && x <= ob[2].get<double>() &&
                   y >= ob[1].get<double>() && y <= ob[3].get<double>();
        }
        if (under != 1) continue;
        ok({{"cmd", "press"}, {"x", x}, {"y", y}});
        release();
        break;
      }
    }
  }

  // The shared play scripts let time pass through `wait`, so an ad that opens meanwhile is closed.
  PassTime waiting() {
    return [this](double s) { wait(s); };
  }

  // The rocks first, on the first visit of the run only (the rock shovel shows); then the mud.
  void playMining() {
    wait(0.6);
    if (object("Shovel").value("active", false)) {
      EXPECT_GT(clearRocks(*this, waiting()), 4);
      wait(3.5);
    }
    ASSERT_TRUE(waitUsable("shovel2", 5)) << "the mud shovel never came";
    digBothSpots(*this, waiting());
  }

  void playWoodCutting() {
    wait(1);
    EXPECT_GT(sawWholeHouse(*this, waiting()), 0);
  }

  void playBirdHouse() {
    wait(1);
    const int house = shownBirdHouse(*this);
    ASSERT_GE(house, 0) << "no bird house on show";
    buildAndPaintHouse(*this, house, waiting());
  }

  // The site's job as a child plays it: the main work button tapped whenever it shows; in job 1
  // the sand, then the stones dragged onto the truck once each may be picked up; in job 5 the
  // cement, then one tap per house piece. Returns the taps on the button.
  int playSiteJob() {
    const int t = game()["TruckChoosed"];
    const std::string truck = "Truck" + std::to_string(t + 1);
    std::vector<const char*> loads;
    if (t == 1) loads = {"sand", "stones"};
    if (t == 5) loads = {"Cement"};
    int drags = 0, taps = 0;
    for (double waited = 0; waited < 150; waited += 0.25) {
      wait(0.25);
      if (scene() != 5) return taps;
      // A load that missed the truck is back in its place and is simply dragged again.
      for (const char* load : loads) {
        if (!usable(load)) continue;
        closeAds();
        ok({{"cmd", "drag"}, {"object", load}, {"to", truck}, {"seconds", 0.6}});
        ++drags;
        break;
      }
      if (object("MainBtn").value("active", false)) {
        closeAds();
        const json a = ok({{"cmd", "tap"}, {"object", "MainBtn"}});
        // The button hides itself when pressed: still showing, the tap landed on something over it.
        EXPECT_FALSE(object("MainBtn").value("active", true)) << "job " << t << ": " << a.dump();
        ++taps;
      }
    }
    ADD_FAILURE() << "the job of truck " << t << " never ended; drags " << drags << ", taps "
                  << taps;
    return taps;
  }
  bool siteBuilt() { return !objects({{"component", "WorkingMain"}}).empty(); }
  // Taps on the main work button per job, for jobs 0 to 4; job 5 takes one more per house piece.
  std::vector<int> siteTaps;

  // Steps over a scene the way it hands over to `next`.
  void skip(const std::string& what, int next) {
    skipped.push_back(what);
    ok({{"cmd", "set"}, {"field", "loading"}, {"value", next}});
    ok({{"cmd", "load"}, {"scene", next}});
  }

  // Until the site is built: it ends its job by going on to the rust scene and the wash in turn.
  void playSite() {
    const json g = game();
    const int rust = g["Rust"];
    ok({{"cmd", "set"}, {"field", "Rust"}, {"value", rust + 1}});
    ok({{"cmd", "set"}, {"field", "working"}, {"value", g["working"].get<int>() + 1}});
    skip("5 construction site (truck " + std::to_string(g["TruckChoosed"].get<int>()) + ")",
         rust % 2 == 0 ? 12 : 6);
  }

  // Plays the scene in front of the child; returns once the game has moved to another scene.
  void playScene(int s) {
    switch (s) {
      case 0:
        playMenu();
        break;
      case 1:
        playHouseMap();
        break;
      case 2:
        playTruckSelection();
        break;
      case 3:
        playTruckAssembly();
        break;
      case 4:
        playFuel();
        break;
      case 5:
        if (!siteBuilt()) {
          playSite();
          return;
        }
        siteTaps.push_back(playSiteJob());
        break;
      case 6:
        playWash();
        break;
      case 7:
        playTrainAssembly();
        break;
      case 8:
        playBalloons();
        break;
      case 9:
        playWoodCutting();
        break;
      case 10:
        playBirdHouse();
        break;
      case 11:
        playMining();
        break;
      case 12:
        playRust();
        break;
      default:
        FAIL() << "no scene " << s;
    }
    ASSERT_TRUE(leave(s)) << "scene " << s << " did not go on";
  }
};

}  // namespace hh::test
