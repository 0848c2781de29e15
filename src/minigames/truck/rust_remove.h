#pragma once
// A rust patch: its alpha is the rust left. The grinder held on it wears it away step by step,
// and the last patch of the truck ends the grinding.

#include "platform/object.h"

namespace hh {

class ParticleSystem;

class RustRemove : public Component {
 public:
  ObjectRef rustGun;
  // Rust patches on the shown truck.
  int rustItems = 0;
  // A patch that the grinder leaves alone.
  bool rustCompleted = false;
  Ref<ParticleSystem> rustParticals, rustParticals2;

  void onContactBegin(Collider2D& other) override;
  void onContactStay(Collider2D& other) override;
  void onContactEnd(Collider2D& other) override;

 private:
  void stopDust();
  bool grinding(Collider2D& other) const;
  void sparksAtGrinder();
};

}  // namespace hh
