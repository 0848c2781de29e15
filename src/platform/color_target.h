#pragma once
// Anything with a tint colour (sprite renderers, UI graphics); colour tweens drive it.

#include "platform/math.h"

namespace hh {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color color() const = 0;
  virtual void setColor(Color c) = 0;
};

}  // namespace hh
