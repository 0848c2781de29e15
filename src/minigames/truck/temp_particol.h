#pragma once
// On the foam gun's emitter: passes each foam particle that lands on a wash area to that area and
// splashes there.

#include "platform/object.h"

namespace hh {

class ParticleSystem;

class TempPartiCol : public Component {
 public:
  // A splash played where the foam lands.
  Ref<ParticleSystem> OnCol;

  // One of the emitter's particles hit `other`. The engine tells the hit object, whose area
  // hands the notice on to here.
  void OnParticleCollision(GameObject& other);
};

}  // namespace hh
