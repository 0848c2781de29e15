#include "minigames/building/spawner_for_baloons.h"

#include <algorithm>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "minigames/building/cut_scene.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

// A balloon vehicle crosses the scene every few seconds, the first after a short wait.
constexpr float kFirstSpawnSeconds = 5;
constexpr float kMinSpawnGap = 4.0f, kMaxSpawnGap = 6.0f;  // seconds, drawn once per scene
constexpr float kMinLaneY = -1.1f, kMaxLaneY = -0.5f;      // world y of its road
constexpr float kGoneX = 22;                               // world x where it has left
constexpr float kMinCrossSeconds = 8.0f, kMaxCrossSeconds = 10.0f;
constexpr float kDestroyDelay = 1;  // seconds after it has left until its copy is destroyed

}  // namespace

void SpawnerForBaloons::start() {
  r = Random::range(kMinSpawnGap, kMaxSpawnGap);
  invokeRepeating(&SpawnerForBaloons::spawner1, kFirstSpawnSeconds, r);
}

void SpawnerForBaloons::spawner1() {
  Camera* c = Camera::main();
  GameObject* camObj = c ? c->gameObject() : nullptr;
  CutScene* cs = camObj ? camObj->getComponent<CutScene>() : nullptr;
  if (cs && cs->IsDone) return;
  const int mini = GameManager::Instance()->mini;
  if (mini < 0 || mini >= int(forspawn.size())) return;
  const int usable = std::min(forspawn[size_t(mini)], int(items.size()));
  const int a = Random::range(0, usable);
  GameObject* tmpl = a < int(items.size()) ? items[size_t(a)].get() : nullptr;
  if (!tmpl) return;
  GameObject* copy = instantiate(tmpl);
  copy->setActive(true);
  copy->setPosition({left.x, Random::range(kMinLaneY, kMaxLaneY), 0});
  Ref<TruckControl> truck(copy->getComponent<TruckControl>());
  if (TruckControl* tc = truck.get()) tc->AnimationControlTyre2(true, 1);
  ObjectRef vehicle(copy);
  Tweens::moveX(copy, kGoneX, Random::range(kMinCrossSeconds, kMaxCrossSeconds))
      .ease(Ease::Linear)
      .onComplete([truck, vehicle] {
        if (TruckControl* tc = truck.get()) tc->balloonsStop();
        if (GameObject* v = vehicle.get()) {
          Tweens::kill(v);
          destroy(v, kDestroyDelay);
        }
      });
  Log::info("generated");
}

}  // namespace hh
