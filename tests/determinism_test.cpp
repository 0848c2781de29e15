// Determinism: one seed and one list of driver commands, played twice from a fresh start of the
// game, leave the same world. The hash covers every object's placement, activity and tint, the
// tweens and delayed calls still running, the game state, the stored keys and the clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/headless/headless_app.h"
#include "core/game_manager.h"
#include "core/mainemenu.h"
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
      loop_.runSeconds(cmd.at("seconds").get<double>());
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

  Engine& engine_;
  HeadlessLoop& loop_;
};

// A child's session: the menu, the map, truck selection, the assembly of truck 1 (one part
// dropped beside its place first), the fuel station, the wash and the balloons, with the scenes'
// own timers running in between.
const json kSession = json::parse(R"([
  {"cmd": "advance", "seconds": 3.5},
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
  {"cmd": "advance", "seconds": 6},
  {"cmd": "drag", "object": "Nozzle", "to": "Truck1/Cap", "seconds": 1},
  {"cmd": "advance", "seconds": 2},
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
])");

// Plays `session` from a fresh start of the game; returns the world's hash after each command.
std::vector<uint64_t> play(const json& session, uint64_t seed) {
  // What a new process starts with.
  GameManager::ResetForTests();
  mainemenu::forbg = 0;
  mainemenu::noads = false;
  Screen::setSize(1920, 1080);
  AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
  Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
  App::install(std::make_unique<HeadlessAppServices>());
  std::vector<uint64_t> hashes;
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
      hashes.push_back(hashWorld(engine));
    }
  }
  App::install(nullptr);
  GameManager::ResetForTests();
  mainemenu::forbg = 0;
  return hashes;
}

TEST(Determinism, OneSeedAndOneSessionGiveTheSameWorldTwice) {
  Log::setEcho(false);
  const std::vector<uint64_t> first = play(kSession, 7);
  const std::vector<uint64_t> second = play(kSession, 7);
  ASSERT_EQ(first.size(), kSession.size());
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(first[i], second[i]) << "the runs part at command " << i << ": " << kSession[i];

  // The hash sees what the seed decides (the balloons), and what the child does.
  EXPECT_NE(play(kSession, 8).back(), first.back());
  json other = kSession;
  other[11]["to"] = json::array({-2, -3});
  EXPECT_NE(play(other, 7)[11], first[11]);
  Log::setEcho(true);
}

}  // namespace
}  // namespace hh::test
