#pragma once
// The lock state of one house or truck item, shown when its scene starts. House items are named
// "house1".."house8" (child 0: lock overlay); truck items "Truck1".."Truck6" (child 0: open
// look, child 1: lock overlay). The stored keys are built from these names.

#include <string>

#include "platform/object.h"
#include "platform/particles.h"

namespace hh {

class mapunlock : public Component {
 public:
  bool IsTruck = false;
  ObjectRef truck;
  // The celebration of a newly opened house.
  Ref<ParticleSystem> parti;
  float t = 0;
  // The truck's unlock key, recorded at start.
  std::string temp;

  void start() override;

 private:
  void startTruck();
  void startHouse();
};

// The item's button made usable (or not).
void setItemInteractable(GameObject* item, bool on);

// Where a UI widget (or any object) is in the world, for effects that play over it.
Vec3 worldPositionOf(const GameObject* o);

}  // namespace hh
