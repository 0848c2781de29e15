#pragma once
// Sends the balloon vehicles across the celebration, one every few seconds, until the target is
// reached.

#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class SpawnerForBaloons : public Component {
 public:
  // Vehicle templates, inactive in the scene.
  std::vector<ObjectRef> items;
  // Only its x is used: where the vehicles come in.
  Vec3 left{0, 0, 0};
  // Indexed by GameManager::mini: how many of the first templates may be used.
  std::vector<int> forspawn;

  void start() override;
  void spawner1();

  // The interval drawn for this visit, in seconds.
  float interval() const { return r; }

 private:
  float r = 0;
};

}  // namespace hh
