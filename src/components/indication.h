#pragma once
// A hint pointer that runs by itself. While its object is shown and the game is not paused, it
// waits 4 s, glides from where it started to `indipos` in 1 s (growing to its full size),
// vanishes off screen and waits again. Scenes show and hide its object; nothing calls it.

#include "platform/object.h"

namespace hh {

class indication : public Component {
 public:
  // Where the pointer glides to; read at the start of each glide.
  ObjectRef indipos;
  // Where each glide begins: the pointer's own position when its object started.
  Vec3 initialpos;

  // Off screen, where the pointer waits between glides once it has shown one.
  static constexpr Vec3 kAway{20, 0, 0};
  static constexpr float kWait = 4;
  static constexpr float kGlide = 1;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  bool gliding() const { return IsUp; }
  float waited() const { return time2; }

 private:
  void glide();

  bool IsUp = false;
  float time2 = 0;
};

}  // namespace hh
