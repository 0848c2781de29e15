// Determinism: one seed and one list of driver commands, played from a fresh start of the game,
// leave the same world every time, and the world this build leaves is pinned: every command's
// hash is written below, several of them taken while trucks, the camera and balloons still move,
// so a changed ease, duration, delay or layout anywhere on the way changes a hash. The hash
// covers every object's placement, activity and tint, the tweens and delayed calls still running,
// the game state, the stored keys and the clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_app.h"
#include "core/game_manager.h"
#include "menu/mainemenu.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/debug_state.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/build_list.h"
#include "test_util.h"

namespace hh::test {
namespace {

using json = nlohmann::json;

// FNV-1a over the exact bytes: two runs agree only if every float agrees to the bit.
class Hash {
 public:
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void add(std::string_view s) { bytes(s.data(), s.size()); }
  void add(Vec3 v) { add(v.x), add(v.y), add(v.z); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t hashWorld(Engine& engine) {
  Hash h;
  for (GameObject* o : engine.world().allObjects()) {
    h.add(std::string_view(o->path()));
    h.add(o->activeSelf());
    h.add(o->activeInHierarchy());
    h.add(o->localPosition());
    h.add(o->localRotation());
    h.add(o->localScale());
    if (auto* r = o->getComponent<SpriteRenderer>()) h.add(r->tint);
  }
  h.add(Tweens::activeCount());
  h.add(engine.scheduler().size());
  GameManager* gm = GameManager::Instance();
  for (const auto& f : GameManager::Fields())
    std::visit([&](auto member) { h.add(gm->*member); }, f.member);
  h.add(std::string_view(DebugState::snapshot().dump()));
  h.add(std::string_view(json(engine.prefs().all()).dump()));
  h.add(engine.activeScene());
  h.add(engine.time().frame);
  h.add(engine.time().time);
  return h.value();
}

// The driver's commands that play the game, run in process on the headless clock: "load",
// "advance", "tap" and "drag" read as in docs/automation.md.
class Player {
 public:
  Player(Engine& engine, HeadlessLoop& loop) : engine_(engine), loop_(loop) {}

  void run(const json& cmd) {
    const std::string what = cmd.at("cmd");
    if (what == "load") {
      if (cmd["scene"].is_string()) {
        engine_.requestLoad(cmd["scene"].get<std::string>());
      } else {
        engine_.requestLoad(cmd["scene"].get<int>());
      }
      frame();
    } else if (what == "advance") {
      const double seconds = cmd.at("seconds").get<double>();
      // Whole frames until the time has passed, as the driver runs them; the object named
      // "moving" is looked at before the last one.
      const std::string watched = cmd.value("moving", "");
      moved_ = false;
      for (double done = 0; done + 1e-6 < seconds; done += 1.0 / 60) {
        const Pose before = poseOf(watched);
        frame();
        moved_ = !watched.empty() && !(poseOf(watched) == before);
      }
    } else if (what == "tap") {
      const Vec2 at = pointOf(cmd.at("object"));
      engine_.pointerEvent(PointerPhase::Down, at);
      frame();
      engine_.pointerEvent(PointerPhase::Up, at);
      frame();
    } else if (what == "drag") {
      const Vec2 from = pointOf(cmd.at("object"));
      const Vec2 to = pointOf(cmd.at("to"));
      const long steps = std::max(1L, long(std::ceil(cmd.value("seconds", 0.5) * 60 - 1e-6)));
      engine_.pointerEvent(PointerPhase::Down, from);
      frame();
      for (long i = 1; i <= steps; ++i) {
        engine_.pointerEvent(PointerPhase::Move, from + (to - from) * (float(i) / float(steps)));
        frame();
      }
      engine_.pointerEvent(PointerPhase::Up, to);
      frame();
    } else {
      ADD_FAILURE() << "no command " << what;
    }
  }
  // Whether the object an advance names as "moving" moved, turned or grew in its last frame.
  bool moved() const { return moved_; }

 private:
  void frame() { loop_.runFrames(1); }
  // An object's touch point, or a world point [x, y], in screen pixels.
  Vec2 pointOf(const json& where) {
    Camera* cam = Camera::main();
    if (!cam) {
      ADD_FAILURE() << "no camera";
      return {};
    }
    if (where.is_array()) return cam->worldToScreen({where[0].get<float>(), where[1].get<float>()});
    GameObject* o = findObject(where.get<std::string>());
    if (!o) {
      ADD_FAILURE() << "no object " << where;
      return {};
    }
    if (const UIRect* r = o->getComponent<UIRect>()) return r->screenRect().center();
    if (const Collider2D* c = o->getComponent<Collider2D>())
      return cam->worldToScreen(c->bounds().center());
    return cam->worldToScreen(o->position().xy());
  }

  struct Pose {
    Vec3 position;
    float rotation = 0;
    Vec3 scale;
    bool operator==(const Pose&) const = default;
  };
  Pose poseOf(const std::string& name) {
    const GameObject* o = name.empty() ? nullptr : findObject(name);
    return o ? Pose{o->position(), o->rotation(), o->localScale()} : Pose{};
  }

  Engine& engine_;
  HeadlessLoop& loop_;
  bool moved_ = false;
};

// A child's session: the menu, the map, truck selection, the assembly of truck 1 (one part
// dropped beside its place first), the fuel station, the wash and the balloons, with the scenes'
// own timers running in between. An advance that names an object as "moving" ends while that
// object is on its way: the menu's camera following the train, the fuel truck driving in, the
// nozzle settling into the tank.
const json kSession = json::parse(R"json([
  {"cmd": "advance", "seconds": 3.5, "moving": "Main Camera"},
  {"cmd": "tap", "object": "PlayButton"},
  {"cmd": "advance", "seconds": 2.5},
  {"cmd": "tap", "object": "house1"},
  {"cmd": "advance", "seconds": 4.5},
  {"cmd": "tap", "object": "Truck1"},
  {"cmd": "advance", "seconds": 7.5},
  {"cmd": "drag", "object": "Pieces1/truck1_chassis", "to": "Truck1/Outlines/truck1_chassis"},
  {"cmd": "advance", "seconds": 1.5},
  {"cmd": "drag", "object": "Pieces1/truck1_fenders", "to": "Truck1/Outlines/truck1_fenders"},
  {"cmd": "advance", "seconds": 1.5},
  {"cmd": "drag", "object": "Pieces1/truck1_wheel_rear", "to": [-2, 3], "seconds": 0.25},
  {"cmd": "advance", "seconds": 1.5},
  {"cmd": "drag", "object": "Pieces1/truck1_wheel_rear",
   "to": "Truck1/Outlines/truck1_wheel_rear"},
  {"cmd": "advance", "seconds": 8},
  {"cmd": "load", "scene": 4},
  {"cmd": "advance", "seconds": 4, "moving": "Truck1"},
  {"cmd": "advance", "seconds": 2},
  {"cmd": "drag", "object": "Nozzle", "to": "Truck1/Cap", "seconds": 1},
  {"cmd": "advance", "seconds": 0.5, "moving": "Nozzle"},
  {"cmd": "advance", "seconds": 1.5},
  {"cmd": "load", "scene": 6},
  {"cmd": "advance", "seconds": 5},
  {"cmd": "drag", "object": "Foamer", "to": [2, 0], "seconds": 2},
  {"cmd": "advance", "seconds": 3},
  {"cmd": "load", "scene": "7.BalloonCutscene2"},
  {"cmd": "advance", "seconds": 4},
  {"cmd": "tap", "object": [0, 0]},
  {"cmd": "tap", "object": [-3, 1]},
  {"cmd": "advance", "seconds": 3},
  {"cmd": "tap", "object": [3, -1]},
  {"cmd": "advance", "seconds": 2}
])json");

struct Checkpoint {
  uint64_t hash;
  // The object the command names as "moving" moved in its last frame.
  bool moved;
};

// Plays `session` from a fresh start of the game; returns the world after each command.
std::vector<Checkpoint> play(const json& session, uint64_t seed) {
  // What a new process starts with.
  GameManager::ResetForTests();
  mainemenu::forbg = 0;
  mainemenu::noads = false;
  Screen::setSize(1920, 1080);
  AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
  Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
  App::install(std::make_unique<HeadlessAppServices>());
  std::vector<Checkpoint> seen;
  {
    // The services as the game wires them, so the same ads meet the same taps.
    WiredServices services;
    Engine engine;
    HeadlessLoop loop(engine);
    Random::seed(seed);
    engine.setBuildList(gameBuildList());
    engine.loadNow(0);
    Player player(engine, loop);
    for (const json& cmd : session) {
      player.run(cmd);
      seen.push_back({hashWorld(engine), player.moved()});
    }
  }
  App::install(nullptr);
  GameManager::ResetForTests();
  mainemenu::forbg = 0;
  return seen;
}

std::vector<uint64_t> hashesOf(const std::vector<Checkpoint>& run) {
  std::vector<uint64_t> h;
  for (const Checkpoint& c : run) h.push_back(c.hash);
  return h;
}

// The world after each command of kSession with seed 7, as this build leaves it. A change to any
// timeline, layout or stored key on the way changes them; when that change is meant, the failure
// prints the list to paste here.
constexpr uint64_t kGolden[] = {
    0x2db4a304b87d5aa3, 0x445fd9d0c8b7a41a, 0x23dfd115b5d419af, 0x3cf26226d8d5728f,
    0x7b2fff3ab2e4c919, 0x9a63ca80aefe1e81, 0x4f1b8000116cec66, 0x29f6dcbe9d8ae25c,
    0x8d2841089489fcf6, 0x7eaab8ce043fa728, 0x7106072ae0a0921f, 0x96d5a6f773b9538b,
    0xb1717a5f35359ccf, 0x9ccfacc86403422e, 0xdc1929b379510ff5, 0xfb47ffaba560fee3,
    0x446716c81d5b7be6, 0xfbd05f758a1475a8, 0x4bd56eb296c57eec, 0x42aed8bdf7b7a6b9,
    0xce1ac52a69cc98d3, 0x38e38845123f05ed, 0x1607b62792384474, 0x25556bd3b030b248,
    0xce0ab4fec13ffdf3, 0xef2e2aba34bf535b, 0xe1e5d8e2b33fb0e7, 0x90f39aeddef50511,
    0x94ffb91fdb8a57c9, 0xc38cb210fc3f0807, 0xd940d29e64ace2f0, 0x9e7bad5b6e20ab1e,
};

std::string asList(const std::vector<uint64_t>& hashes) {
  std::string s;
  char buf[32];
  for (uint64_t h : hashes) {
    std::snprintf(buf, sizeof buf, "    0x%016llx,\n", static_cast<unsigned long long>(h));
    s += buf;
  }
  return s;
}

TEST(Determinism, OneSeedAndOneSessionGiveThePinnedWorldEveryTime) {
  Log::setEcho(false);
  const std::vector<Checkpoint> first = play(kSession, 7);
  const std::vector<Checkpoint> second = play(kSession, 7);
  ASSERT_EQ(first.size(), kSession.size());
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(first[i].hash, second[i].hash)
        << "the runs part at command " << i << ": " << kSession[i];

  // The checkpoints in mid-motion are where a changed ease or duration shows.
  for (size_t i = 0; i < first.size(); ++i) {
    if (kSession[i].contains("moving")) {
      EXPECT_TRUE(first[i].moved) << "it stands still at the end of command " << i << ": "
                                  << kSession[i];
    }
  }

  const std::vector<uint64_t> hashes = hashesOf(first);
  const std::vector<uint64_t> golden(std::begin(kGolden), std::end(kGolden));
  for (size_t i = 0; i < std::min(hashes.size(), golden.size()); ++i)
    EXPECT_EQ(hashes[i], golden[i]) << "the world changed at command " << i << ": " << kSession[i];
  EXPECT_EQ(hashes, golden) << "if the change is meant, kGolden is now:\n" << asList(hashes);

  // The hash sees what the seed decides (the balloons), and what the child does.
  EXPECT_NE(play(kSession, 8).back().hash, first.back().hash);
  json other = kSession;
  other[11]["to"] = json::array({-2, -3});
  EXPECT_NE(play(other, 7)[11].hash, first[11].hash);
  Log::setEcho(true);
}

}  // namespace
}  // namespace hh::test
