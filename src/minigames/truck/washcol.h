#pragma once
// One wash area of a truck. Its foam sprites' alpha is its state: 0 bare, 1 foamed, 0.5 brushed;
// the tools' contacts raise and lower it and report finished areas to the wash controller.

#include <vector>

#include "platform/object.h"

namespace hh {

class SpriteRenderer;

class Washcol : public Component {
 public:
  std::vector<Ref<SpriteRenderer>> items;
  bool IsSpraying = false;
  bool Isbrushing = false;
  bool IsCleaning = false;
  // A decorative area that no tool changes.
  bool Isdirt = false;

  void start() override;
  void onContactBegin(Collider2D& other) override;
  // Foam from the gun: handed to the emitter's TempPartiCol, which reports back here.
  void onParticleHit(GameObject& system) override;

  // A foam particle landed on the area.
  void OnColliding();
  void SetAllOn();
  void SetOn50();
  void SetOn00();

  // The alpha of the first foam sprite.
  float level() const;

 private:
  void setAlpha(float a);
  void addAlpha(float d);
};

}  // namespace hh
