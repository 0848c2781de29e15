// Every piece a child needs stays where the child can see and touch it, at every frame of every
// scene's flights: below the banner line, clear of the settings button, and never hidden under a
// hint. Each scene is played to its end through the pointer, on the headless clock, and every
// frame is looked at.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/audio.h"
#include "minigames/building/cut_scene.h"
#include "minigames/building/mining_main.h"
#include "minigames/building/wood_cutting.h"
#include "minigames/site/for_house.h"
#include "minigames/site/machines.h"
#include "minigames/site/work_drag.h"
#include "minigames/site/working_main.h"
#include "platform/collider.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/build_list.h"
#include "test_util.h"

namespace hh::test {
namespace {

// The screen of a phone held sideways, in pixels.
constexpr int kScreenW = 1280, kScreenH = 720;

bool overlaps(const Rect& a, const Rect& b) {
  return a.maxX > b.minX && a.minX < b.maxX && a.maxY > b.minY && a.minY < b.maxY;
}

std::string str(const Rect& r) {
  // Built by append: GCC 12 at -O3 takes "[" + std::to_string(...) for an overlapping copy.
  std::string s("[");
  s.append(std::to_string(r.minX)).append(", ").append(std::to_string(r.minY)).append(", ");
  s.append(std::to_string(r.maxX)).append(", ").append(std::to_string(r.maxY)).append("]");
  return s;
}

// What an object draws: each shown sprite of it and its children, in world units.
std::vector<Rect> drawn(const GameObject* o) {
  std::vector<Rect> out;
  if (!o || !o->activeInHierarchy()) return out;
  for (const SpriteRenderer* r : o->getComponentsInChildren<SpriteRenderer>())
    if (r->enabled() && r->gameObject()->activeInHierarchy() && !r->sprite.empty())
      out.push_back(r->worldBounds());
  return out;
}

// All of it in one rectangle; empty (min over max) when nothing shows.
Rect hull(const std::vector<Rect>& rs) {
  Rect h{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Rect& r : rs)
    h = {std::min(h.minX, r.minX), std::min(h.minY, r.minY), std::max(h.maxX, r.maxX),
         std::max(h.maxY, r.maxY)};
  return h;
}

class FlightScanTest : public EngineTest {
 protected:
  FlightScanTest() {
    GameManager::ResetForTests();
    Screen::setSize(kScreenW, kScreenH);
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
  }
  ~FlightScanTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }
  // A fresh game state and no faults seen, for the next case.
  void startOver() {
    GameManager::ResetForTests();
    faults_.clear();
  }
  // The same, then `scene` loaded with one game field set.
  void startOver(int scene, int GameManager::*field, int value) {
    startOver();
    gm()->*field = value;
    load(scene);
  }

  // ---- the view ----

  static Rect uiToWorld(const UIRect* r) {
    const Rect s = r->screenRect();
    const Vec2 a = Camera::main()->screenToWorld({s.minX, s.minY});
    const Vec2 b = Camera::main()->screenToWorld({s.maxX, s.maxY});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  // The settings button, in world units.
  Rect gear() {
    GameObject* g = findObject("SettingsButton");
    EXPECT_NE(g, nullptr);
    return g ? uiToWorld(g->getComponent<UIRect>()) : Rect{};
  }
  bool panelOpen() {
    GameObject* p = findObject("SettingsCanvas/SettingPanelPopup");
    return (p && p->activeInHierarchy()) || gm()->ForUI;
  }

  // ---- faults, each reported once, at the first frame it shows ----

  void fault(const std::string& what, const std::string& detail) {
    if (faults_.count(what)) return;
    faults_[what] = detail;
    ADD_FAILURE() << what << " at " << engine.time().time << " s: " << detail;
  }
  // Everything `o` draws lies below the banner line and off the settings button.
  void inSight(const GameObject* o, const std::string& what) {
    if (!o || !o->activeInHierarchy()) return;
    const float line = Screen::safeTopY();
    for (const Rect& r : drawn(o)) {
      if (r.maxY > line + 1e-3f)
        fault(what + " " + o->name() + " reaches under the banner",
              str(r) + " over " + std::to_string(line));
      if (overlaps(r, gear_)) fault(what + " " + o->name() + " lies under the gear", str(r));
    }
  }
  // All of `o` shows in the view.
  void wholeInView(const GameObject* o, const std::string& what) {
    const std::vector<Rect> parts = drawn(o);
    const Rect h = hull(parts);
    const Rect v = Camera::main()->viewRect();
    // Wholly off the view is gone, not cut.
    if (parts.empty() || !overlaps(h, v)) return;
    if (h.minX < v.minX - 1e-3f || h.maxX > v.maxX + 1e-3f || h.minY < v.minY - 1e-3f ||
        h.maxY > v.maxY + 1e-3f)
      fault(what + " " + o->name() + " is cut by the screen's edge", str(h) + " in " + str(v));
  }

  // ---- time and the finger ----

  // Runs `seconds` of frames one at a time, looking after each one.
  void run(double seconds) {
    for (long n = long(seconds * 60 + 0.5); n > 0; --n) frame();
  }
  // Looks only while the scene it was set for runs: what it looks at goes with that scene.
  void frame() {
    frames(1);
    if (!look || Scenes::activeIndex() != lookScene) return;
    gear_ = gear();
    look();
  }
  void load(int scene) {
    lookScene = scene;
    engine.loadNow(scene);
    frames(1);
  }
  void finger(PointerPhase phase, Vec2 world) {
    fingerDown = phase != PointerPhase::Up;
    engine.pointerEvent(phase, Camera::main()->worldToScreen(world));
    frame();
  }
  void tapAt(Vec2 world) {
    finger(PointerPhase::Down, world);
    finger(PointerPhase::Up, world);
  }
  static Vec2 touchPoint(const GameObject* o) {
    if (auto* c = o->getComponent<Collider2D>()) return c->bounds().center();
    return o->position().xy();
  }
  // Picks `o` up where it is touched and carries it to `to` over `steps` frames.
  void drag(const GameObject* o, Vec2 to, int steps = 30) {
    const Vec2 from = touchPoint(o);
    finger(PointerPhase::Down, from);
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, from + (to - from) * (float(i) / float(steps)));
    finger(PointerPhase::Up, to);
  }
  // Runs frames until `done`, for at most `seconds`; false when it never came.
  bool until(const std::function<bool()>& done, double seconds) {
    for (long n = long(seconds * 60); n > 0; --n) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  std::function<void()> look;
  int lookScene = -1;
  std::map<std::string, std::string> faults_;
  // The settings button at this frame.
  Rect gear_{};
  bool fingerDown = false;
};

// ------------------------------------------------------------------ the construction site

class SiteScan : public FlightScanTest {
 protected:
  WorkingMain* site = nullptr;

  void enter(int truck, int house) {
    gm()->TruckChoosed = truck;
    gm()->HouseChoosed = house;
    load(5);
    site = WorkingMain::current();
    ASSERT_NE(site, nullptr);
    cement = findObject("Cement");
    pieces.clear();
    bars.clear();
    vehicles = {site->truck, site->truckhouse};
    for (const ObjectRef& t : site->trucks)
      if (auto* m = t ? t->getComponent<Truck4Working>() : nullptr) {
        for (const ObjectRef& bar : m->barstruck) bars.push_back(bar);
        if (t == site->truck) vehicles.push_back(m->truck2);
      }
    if (GameObject* th = site->truckhouse.get())
      if (GameObject* load = th->child(1))
        if (auto* h = load->getComponent<ForHouse>())
          for (const ObjectRef& set : h->Houses)
            if (GameObject* s = set.get())
              for (GameObject* piece : s->children()) pieces.push_back(piece);
  }
  ObjectRef cement;
  std::vector<ObjectRef> pieces, bars, vehicles;
  bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }
  bool draggable(const ObjectRef& o) {
    if (!shown(o)) return false;
    auto* c = o->getComponent<Collider2D>();
    return c && c->enabled();
  }

  // The pieces of this job a child watches fly or takes in hand.
  void lookAtTheSite() {
    for (const ObjectRef& bar : bars) inSight(bar.get(), "bar");
    for (const ObjectRef& piece : pieces) inSight(piece.get(), "house piece");
    for (const ObjectRef& load : {site->sand, site->rocks, cement}) inSight(load.get(), "load");
    inSight(site->MainBtn.get(), "work button");
    // The soil heap loses only what the truck's blade has reached.
    if (GameObject* mask = site->MaskSoil.get(); mask && mask->activeInHierarchy()) {
      const float edge = mask->position().x + mask->getComponent<SpriteMask>()->size.x * 0.5f;
      const float blade = hull(drawn(site->truck.get())).maxX;
      if (edge > blade + 1e-3f)
        fault("the soil heap", "loses x " + std::to_string(blade) + ".." + std::to_string(edge) +
                                   " before the truck reaches it");
    }
    // Nothing of the site shows at the quarry.
    if (shown(site->BG2))
      if (GameObject* grid = findObject("PitBars"); grid && grid->activeInHierarchy())
        fault("the rebar grid", "shows at the quarry");
  }

  // Plays the job to the hand-over: drags each load that may be dragged onto its truck and
  // presses the work button whenever it shows. Each time the job waits for the child, the truck
  // that waits is whole in the view.
  void playJob() {
    look = [this] { lookAtTheSite(); };
    for (int guard = 0; guard < 200 && Scenes::activeIndex() == 5; ++guard) {
      // The site goes with its scene: once the hand-over has loaded the next one, stop.
      auto waiting = [&] {
        return Scenes::activeIndex() != 5 || shown(site->MainBtn) || draggable(site->sand) ||
               draggable(site->rocks) || draggable(cement);
      };
      if (!until(waiting, 30) || Scenes::activeIndex() != 5) break;
      // Any truck that shows at all while the job waits shows whole.
      for (const ObjectRef& v : vehicles) {
        const std::vector<Rect> parts = drawn(v.get());
        if (!parts.empty() && overlaps(hull(parts), Camera::main()->viewRect()))
          wholeInView(v.get(), "the truck that waits");
      }
      ObjectRef load;
      for (const ObjectRef& l : {site->sand, site->rocks, cement})
        if (!load && draggable(l)) load = l;
      if (load) {
        auto* d = load->getComponent<WorkDrag>();
        ASSERT_TRUE(d && d->ToCollide);
        drag(load.get(), d->ToCollide->bounds().center());
        run(0.2);
      } else {
        tapAt(site->MainBtn->position().xy());
      }
    }
    run(6);
    EXPECT_NE(Scenes::activeIndex(), 5) << "the job ends";
    look = nullptr;
  }
};

TEST_F(SiteScan, EveryJobsPiecesStayInSightAndItsTrucksWaitInView) {
  struct Case {
    int truck, house;
  };
  // Job 5 with every house: their walls and roofs are the highest pieces.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1},
                        {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("truck " + std::to_string(c.truck) + ", house " + std::to_string(c.house));
    startOver();
    enter(c.truck, c.house);
    playJob();
  }
}

// The rails that job 3 lays are where job 4 and job 5 find the site's rails.
TEST_F(SiteScan, TheRailsOfTheRailJobAndTheLaterJobsLieAtOneHeight) {
  enter(3, 0);
  auto* layer = site->trucks[3]->getComponent<Truck3Working>();
  ASSERT_NE(layer, nullptr);
  for (int presses = 0; presses < 4 && !layer->jobDone(); ++presses) {
    until([&] { return shown(site->MainBtn) || layer->jobDone(); }, 30);
    if (shown(site->MainBtn)) tapAt(site->MainBtn->position().xy());
  }
  ASSERT_TRUE(layer->jobDone());
  std::vector<float> laid;
  for (const ObjectRef& r : layer->RoadRails) {
    EXPECT_TRUE(r->activeInHierarchy()) << r->name();
    laid.push_back(r->position().y);
  }
  ASSERT_EQ(laid.size(), 3u);
  for (int later : {4, 5}) {
    GameManager::ResetForTests();
    enter(later, 0);
    run(1);
    GameObject* rails = site->Rails.get();
    ASSERT_TRUE(rails && rails->activeSelf()) << "job " << later;
    for (GameObject* r : rails->children()) {
      EXPECT_TRUE(r->activeSelf()) << "job " << later << " " << r->name();
      for (float y : laid) EXPECT_NEAR(r->position().y, y, 1e-3) << "job " << later << r->name();
    }
  }
}

// ------------------------------------------------------------------ the balloons

TEST_F(FlightScanTest, BalloonsPassBelowTheBoardAndTheGearAndATapOnOneNeverOpensThePanel) {
  for (int mini = 0; mini < 6; ++mini) {
    SCOPED_TRACE("level " + std::to_string(mini));
    startOver(8, &GameManager::mini, mini);
    const Rect board = uiToWorld(findObject("Board")->getComponent<UIRect>());
    // The board and its counts sit below the banner.
    for (const char* name : {"Board", "Target", "Popped"})
      EXPECT_GE(findObject(name)->getComponent<UIRect>()->screenRect().minY,
                Screen::safeTop() - 1e-3f)
          << name;
    auto balloons = [&] {
      std::vector<GameObject*> out;
      for (GameObject* o : engine.world().allObjects())
        if (o->activeInHierarchy() && o->getComponent<forballoons>() &&
            o->parent()->name().find("(Clone)") != std::string::npos)
          out.push_back(o);
      return out;
    };
    int seen = 0;
    look = [&] {
      for (GameObject* b : balloons()) {
        inSight(b, "balloon");
        for (const Rect& r : drawn(b))
          if (overlaps(r, board)) fault("the score board", "is drawn over " + b->name());
        ++seen;
      }
    };
    // A child taps each balloon on the side nearest the gear, every so often.
    for (int k = 0; k < 60; ++k) {
      run(0.5);
      const Rect g = gear();
      const Rect v = Camera::main()->viewRect();
      for (GameObject* b : balloons()) {
        const Rect r = drawn(b).front();
        if (r.minX < v.minX || r.maxX > v.maxX) continue;
        const Vec2 aim{std::clamp(g.center().x, r.minX + 0.05f, r.maxX - 0.05f),
                       std::clamp(g.center().y, r.minY + 0.05f, r.maxY - 0.05f)};
        tapAt(aim);
        if (panelOpen()) fault("a tap on a balloon", "opened the settings panel");
        break;
      }
    }
    look = nullptr;
    EXPECT_GT(seen, 0) << "balloons came";
  }
}

// ------------------------------------------------------------------ the mining

TEST_F(FlightScanTest, RocksShovelsAndHintsStayOffTheGearAndNoHintHidesItsRock) {
  load(11);
  auto* mine = Camera::main()->gameObject()->getComponent<MiningMain>();
  ASSERT_NE(mine, nullptr);
  std::map<std::string, Vec3> lastAt;
  look = [&] {
    for (GameObject* o : engine.world().allObjects()) {
      if (!o->activeInHierarchy()) continue;
      const std::string& n = o->name();
      if (o->tag() == "cross") inSight(o, "rock");
      if (n == "Shovel" || n == "shovel2") {
        inSight(o, "shovel");
        // Parked: no finger on it, and it stood still since the last frame.
        const Vec3 p = o->position();
        auto [was, first] = lastAt.try_emplace(n, p);
        if (!first && distance(was->second, p) < 1e-5f && !fingerDown) wholeInView(o, "shovel");
        was->second = p;
      }
      if (n.find("Hint") != std::string::npos && o->findChild("Hand")) {
        inSight(o, "hint");
        wholeInView(o, "hint");
      }
    }
    // A rock group's hand points at its rocks from beside them.
    for (const Ref<OnRocks>& g : mine->indications) {
      OnRocks* group = g.get();
      GameObject* hand = group ? group->indi.get() : nullptr;
      if (!hand || !hand->activeInHierarchy()) continue;
      for (const ObjectRef& rockRef : group->rocks)
        for (const Rect& r : drawn(rockRef.get()))
          for (const Rect& h : drawn(hand))
            if (overlaps(r, h)) fault("the hint " + hand->name(), "hides " + rockRef->name());
    }
  };
  run(3);
  // The rocks: the shovel onto the first rock left until none is.
  GameObject* shovel = findObject("Shovel");
  ASSERT_NE(shovel, nullptr);
  for (int guard = 0; guard < 80; ++guard) {
    std::vector<GameObject*> left;
    for (GameObject* r : findObjectsWithTag("cross"))
      if (r->activeInHierarchy()) left.push_back(r);
    if (left.empty()) break;
    drag(shovel, touchPoint(left[0]), 24);
    run(0.4);
  }
  run(6);
  // The mud: spot 2 first, since the way to spot 1 crosses it.
  GameObject* mud = findObject("shovel2");
  ASSERT_NE(mud, nullptr);
  for (const char* spot : {"dig2", "dig1"}) {
    GameObject* s = findObject(spot);
    ASSERT_NE(s, nullptr) << spot;
    drag(mud, touchPoint(s), 30);
    run(3);
  }
  run(8);
  look = nullptr;
}

// ------------------------------------------------------------------ the wood cutting

TEST_F(FlightScanTest, SawnPartsLeapBelowTheBanner) {
  for (int house = 0; house < 4; ++house) {
    SCOPED_TRACE("bird house " + std::to_string(house));
    startOver(9, &GameManager::BirdHouseChoosed, house);
    look = [&] {
      for (GameObject* o : engine.world().allObjects())
        if (o->activeInHierarchy() && (o->getComponent<mainpart>() || o->name() == "Saw"))
          inSight(o, "piece");
      for (GameObject* o : engine.world().allObjects())
        if (auto* m = o->getComponent<mainpart>()) inSight(m->main.get(), "sawn part");
    };
    run(1.5);
    GameObject* saw = findObject("Saw");
    ASSERT_NE(saw, nullptr);
    int lines = 0;
    for (; lines < 20; ++lines) {
      std::vector<GameObject*> marks;
      for (GameObject* o : engine.world().allObjects())
        if (o->activeInHierarchy() && o->getComponent<SawCol>()) marks.push_back(o);
      if (marks.empty()) break;
      const Vec3 at = saw->position();
      GameObject* next = *std::min_element(marks.begin(), marks.end(), [&](auto* a, auto* b) {
        return distance(a->position(), at) < distance(b->position(), at);
      });
      drag(saw, touchPoint(next), 20);
      run(6);
    }
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(gm()->loading == 10 || Scenes::activeIndex() == 10) << "the house is sawn out";
    look = nullptr;
  }
}

}  // namespace
}  // namespace hh::test
