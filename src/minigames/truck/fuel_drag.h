#pragma once
// A tool the child drags with a finger: the fuel nozzle, and the foam gun, brush and sprayer of
// the wash. Its hints come and go on their own timers while it waits to be used.
// The object's name picks the wash looks as well as the flags: "Brush" scrubs (child 0 and the
// animator while held) and "Sprayer" sprays (child 0 while held); both slide along y = 0.

#include <string>

#include "platform/object.h"

namespace hh {

class FuelDrag : public Component {
 public:
  // Set by other components when the tool's work is done: it then ignores touches and timers.
  bool placed = false;
  // Foam gun: child 1 shows while spraying, children 3 and 5 carry the foam particles.
  bool isfoam = false;
  // Fuel nozzle: drag clamp only.
  bool isfuel = false;
  // Handle: the nozzle's clamp, with its hints switched by press and release.
  bool IsHandle = false;
  // Hint over the tool itself.
  ObjectRef indi1;
  // Hint over the tool's target.
  ObjectRef indi2;
  // In handle mode, the gliding hint that a press dismisses together with its parent.
  ObjectRef fuelindi;
  // Seconds on the target-hint timer.
  float time = 0;
  // Seconds on the own-hint timer.
  float time2 = 0;

  // Shows both hints; the target hint hides again after 2 s.
  void SetIndi();
  // Every sprite renderer on the tool and its active descendants goes to `layer`.
  void SetLayer(const std::string& layer);
  void indi2off();

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void update() override;

  // The rest position the tool returns to on release.
  Vec3 restPosition() const { return pos; }
  bool targetHintTiming() const { return Isclicked; }
  bool released() const { return IsUp; }

 private:
  bool paused() const;
  bool isBrush() const;
  bool isSprayer() const;
  void setOwnLayer(const std::string& layer);
  void setChildActive(int i, bool on);
  void playChildParticles(int i, bool on);
  void clampTo(float minX, float maxX, float minY, float maxY);

  Vec3 offset;
  Vec3 pos;
  bool Isclicked = false;
  bool IsUp = false;
};

}  // namespace hh
