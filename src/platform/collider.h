#pragma once
// 2D colliders and trigger contacts.
//
// Every fixed step, each pair of enabled colliders on active objects that overlap, whose engine
// layers may touch, and of which at least one is a trigger, gets onContactBegin on the first step,
// onContactStay on every later step and onContactEnd when they part or when either is disabled,
// deactivated or destroyed. Both objects' components are told, each with the other collider.

#include <vector>

#include "platform/object.h"

namespace hh {

class Collider2D : public Component {
 public:
  Vec2 offset{0, 0};
  bool isTrigger = false;
  // Axis-aligned world bounds.
  virtual Rect bounds() const = 0;
  virtual bool overlapPoint(Vec2 world) const = 0;
  // Exact overlap with another collider (convex shapes).
  bool overlaps(const Collider2D& other) const;
  // World-space outline: polygon corners, or centre and radius for a circle.
  virtual void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

// Convex polygon, points in local space, counter-clockwise or clockwise.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

struct Physics2D {
  static constexpr int kLayers = 32;
  // Whether colliders on engine layers a and b touch (all pairs do by default).
  static void setLayerCollision(int a, int b, bool touch);
  static bool layersTouch(int a, int b);
  // Enabled colliders on active objects that contain the point.
  static std::vector<Collider2D*> overlapPointAll(Vec2 world);
  static std::vector<Collider2D*> overlapCollider(const Collider2D& c);
};

}  // namespace hh
