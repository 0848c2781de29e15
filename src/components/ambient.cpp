/*
 * Runs scenery on frame time and tweens. A cloud timer counts while the game is not paused, then
 * hands over to a tween whose completion resets it, so a Clouds component moves one cloud at a
 * time. Traffic copies its templates in a call that schedules itself again.
 */
#include "components/ambient.h"

#include <algorithm>

#include "core/game_manager.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

namespace {

// Where a drift starts and ends (x), its height and duration ranges; the single cloud's path is
// longer and slower.
struct Path {
  float fromX, toX, minY, maxY, minSeconds, maxSeconds;
};
constexpr Path kOrdinary{-15, 14, 3.6f, 4.6f, 8, 11};
constexpr Path kSingle{-22, 21, 4, 4.3f, 13, 16};
constexpr float kDriftDelay = 0.2f;

}  // namespace

void Clouds::update() {
  if (GameManager::Instance()->ForPause) return;
  if (IsMoving) {
    if (!StilMoving) {
      StilMoving = true;
      drift();
    }
    return;
  }
  time += Time::deltaTime();
  // The limit is drawn anew each frame, so waits tend towards the 2 s end of the range.
  if (time >= Random::range(2.0f, 3.0f)) {
    IsMoving = true;
    StilMoving = false;
  }
}

void Clouds::drift() {
  GameObject* cloud = nullptr;
  const Path& path = single ? kSingle : kOrdinary;
  if (single) {
    if (!clouds.empty()) cloud = clouds[0].get();
  } else {
    const int count = int(std::min<size_t>(clouds.size(), 4));
    if (count > 0) cloud = clouds[size_t(Random::range(0, count))].get();
  }
  // With no cloud to move, the flags are reset so that the wait starts over and does not stay
  // stuck in the moving state.
  if (!cloud) {
    IsMoving = false;
    time = 0;
    return;
  }
  cloud->setLocalPosition({path.fromX, Random::range(path.minY, path.maxY), 0});
  Tweens::localMoveX(cloud, path.toX, Random::range(path.minSeconds, path.maxSeconds))
      .ease(Ease::Linear)
      .delay(kDriftDelay)
      .onComplete(this, [this] {
        IsMoving = false;
        time = 0;
      });
}

void spawner::start() {
  invoke(&spawner::Spawn, Random::range(4.0f, 7.0f));
}

void spawner::Spawn() {
  for (int lane = 0; lane < 2; ++lane) {
    // Lane 0 picks template 0 or 1 and lane 1 picks 2 or 3; an index past the list skips that
    // lane.
    const size_t i = size_t(lane * 2 + Random::range(0, 2));
    GameObject* car = i < cars.size() ? cars[i].get() : nullptr;
    if (!car) continue;
    // Beside its template, so a car set on a travelling camera travels with it.
    if (GameObject* copy = instantiate(car, car->parent())) copy->setActive(true);
  }
  invoke(&spawner::Spawn, Random::range(4.0f, 7.0f));
}

void ForCars::start() {
  destroy(gameObject(), kLife);
}

}  // namespace hh
