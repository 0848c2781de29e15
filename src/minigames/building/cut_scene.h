#pragma once
// The balloon celebration: vehicles carry balloons across the screen and the child pops them.

#include <string>
#include <vector>

#include "platform/object.h"

namespace hh {

class SpriteRenderer;

// A balloon tied to a vehicle; remembers which balloon sprite it was given.
class forballoons : public Component {
 public:
  int index = 0;
};

class CutScene : public Component {
 public:
  // Balloon sprite ids to draw from.
  std::vector<std::string> balloonSprites;
  // Gives `renderer` a random balloon sprite and records the index in `item`.
  void SetSprite(SpriteRenderer* renderer, forballoons* item);
};

}  // namespace hh
