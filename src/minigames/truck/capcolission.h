#pragma once
// The tank cap of a truck: when the fuel nozzle touches it, the nozzle settles into the tank.

#include "platform/collider.h"
#include "platform/object.h"

namespace hh {

class Capcolission : public Component {
 public:
  // Only the nozzle's collider is accepted.
  Ref<Collider2D> Tocollide;
  // Where the nozzle finally rests in the tank.
  Vec3 pos;
  // Where the nozzle goes first, just above the tank.
  Vec3 pos2;

  void onContactBegin(Collider2D& other) override;
};

}  // namespace hh
