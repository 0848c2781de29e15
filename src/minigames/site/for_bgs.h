#pragma once
// Dresses the site background: the one chosen on the map with its ambience, a random variant,
// and rain on every third set-up.

#include <vector>

#include "platform/object.h"

namespace hh {

class ForBgs : public Component {
 public:
  // One per background index; each has at least two children, its variants.
  std::vector<ObjectRef> Bgs;
  ObjectRef Rain;

  void ForBackgrounds();
  void game(GameObject* bg);
};

}  // namespace hh
