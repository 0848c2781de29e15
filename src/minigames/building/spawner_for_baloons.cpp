/*
 * Launches a randomly picked vehicle at a fixed interval, the first after five seconds. Each
 * launch copies a template, places it at the entry x with a random height, and tweens it across;
 * the tween's end stops its balloons and destroys the copy.
 */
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

void SpawnerForBaloons::start() {
  // Drawn once, so the gap between vehicles stays the same for the whole visit.
  r = Random::range(4.0f, 6.0f);
  invokeRepeating(&SpawnerForBaloons::spawner1, 5, r);
}

void SpawnerForBaloons::spawner1() {
  Camera* c = Camera::main();
  GameObject* camObj = c ? c->gameObject() : nullptr;
  CutScene* cs = camObj ? camObj->getComponent<CutScene>() : nullptr;
  if (cs && cs->IsDone) return;
  const int mini = GameManager::Instance()->mini;
  if (mini < 0 || mini >= int(forspawn.size())) return;
  // Caps the configured number at the templates that exist: 5 allowed with 3 items gives 3.
  const int usable = std::min(forspawn[size_t(mini)], int(items.size()));
  const int a = Random::range(0, usable);
  GameObject* tmpl = a < int(items.size()) ? items[size_t(a)].get() : nullptr;
  if (!tmpl) return;
  GameObject* copy = instantiate(tmpl);
  copy->setActive(true);
  copy->setPosition({left.x, Random::range(-1.1f, -0.5f), 0});
  Ref<TruckControl> truck(copy->getComponent<TruckControl>());
  if (TruckControl* tc = truck.get()) tc->AnimationControlTyre2(true, 1);
  ObjectRef vehicle(copy);
  Tweens::moveX(copy, 22, Random::range(8.0f, 10.0f))
      .ease(Ease::Linear)
      .onComplete([truck, vehicle] {
        // Runs eight to ten seconds after the launch, hence the references that are checked again
        // here.
        if (TruckControl* tc = truck.get()) tc->balloonsStop();
        if (GameObject* v = vehicle.get()) {
          Tweens::kill(v);
          destroy(v, 1);
        }
      });
  Log::info("generated");
}

}  // namespace hh
