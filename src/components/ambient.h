#pragma once
// Ambient scenery: `Clouds` sends one cloud at a time drifting across the sky, `spawner` sends a
// pair of background cars along a road every 4 to 7 s, and `ForCars` removes each car 12 s after
// it set off. Nothing calls them; scenes place them (see scenes/common.h, addClouds and
// addTraffic).
//
// Positions are local to a cloud's or car's parent, which is the world for objects without one;
// a scene whose camera travels hangs its sky on the camera.

#include <vector>

#include "platform/object.h"

namespace hh {

class Clouds : public Component {
 public:
  // Four clouds in the ordinary mode; the first one in the single mode.
  std::vector<ObjectRef> clouds;
  // A drift is due or running.
  bool IsMoving = false;
  // The current drift has been started.
  bool StilMoving = false;
  // One large cloud on a long path instead of one of four.
  bool single = false;
  // Kept with the scene data; nothing reads them.
  bool ismain = false;
  float final = 0;
  // Seconds waited since the last drift ended.
  float time = 0;

  void update() override;

 private:
  void drift();
};

class spawner : public Component {
 public:
  // Not used.
  int index = 0;
  // Car templates, kept inactive: 0 and 1 for one lane, 2 and 3 for the other.
  std::vector<ObjectRef> cars;

  void start() override;

 private:
  void Spawn();
};

// On each car template: a copy removes itself 12 s after it starts. The car's movement is its own
// animation.
class ForCars : public Component {
 public:
  static constexpr float kLife = 12;
  void start() override;
};

}  // namespace hh
