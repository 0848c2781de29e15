#pragma once
// The grinder, or with isSprayGun the paint spray gun, of the rust scene: held under a finger
// with its wheel turning or its paint spraying, and flown back to where it was picked up.

#include <string>

#include "platform/object.h"

namespace hh {

class ParticleSystem;

class RustDrag : public Component {
 public:
  // Set when the tool's work is done: it then ignores touches.
  bool placed = false;
  // A release leaves the wheel or the spray running.
  bool IsHouse = false;
  bool isSprayGun = false;
  // Its animation controller has the states "wheelturn" and "wheelidle".
  ObjectRef grinderwheel;
  ObjectRef indi1;
  Ref<ParticleSystem> parti;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;

  Vec3 restPosition() const { return pos; }

 private:
  bool ignoring() const;
  void setLayer(const std::string& layer);

  Vec3 offset;
  Vec3 pos;
  std::string restLayer = "Default";
};

}  // namespace hh
