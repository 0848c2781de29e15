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

// Draws its object's sprite only while the main camera's view is taller than the design area
// (screens narrower than 16:9): what lies below or above that area is seen only then.
class ShowWhenTaller : public Component {
 public:
  void lateUpdate() override;
};

}  // namespace hh
