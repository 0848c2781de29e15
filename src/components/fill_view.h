#pragma once
// Backdrops that reach the sides of any screen: the view always holds the 16:9 design area and
// shows more world on a wider screen (up to 21:9), where art drawn for 16:9 would stop short.

#include "platform/object.h"

namespace hh {

// A sprite at least as wide as the design area (17.78 world units): while the main camera's view
// is wider than the sprite, its object's x scale grows by as much (to at most kMaxStretch of its
// own), about the object's origin; on a view no wider, it keeps its own scale. makeSprite adds it
// to every sprite that wide.
class FillViewWidth : public Component {
 public:
  static constexpr float kMaxStretch = 1.4f;
  static bool spans(float width);
  void lateUpdate() override;

 private:
  float ownScaleX_ = 0;  // 0 until first seen
};

// A fill below the design area: keeps its object `depth` below the lower edge of the main
// camera's design area (the fill's top on that edge, for a sprite `depth` * 2 high), and draws its
// sprite only while the view is taller than that area (screens narrower than 16:9), which is
// when anything below it is seen.
class BelowDesignArea : public Component {
 public:
  float depth = 5;
  void lateUpdate() override;
};

}  // namespace hh
