#pragma once
// 2D colliders and trigger contacts.
//
// Every fixed step, each pair of enabled colliders on active objects that overlap, whose engine
// layers may touch, and of which at least one is a trigger, gets onContactBegin on the first step,
// onContactStay on every later step and onContactEnd when they part or when either is disabled,
// deactivated or destroyed. Both objects' components are told, each with the other collider.
// The exact timing and re-entrancy rules are written out in engine/physics.h.

#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace hh {

class Collider2D : public Component {
 public:
  enum class Shape : uint8_t { Box, Circle, Polygon };

  // A copy is a new collider: configuration only, no contacts.
  Collider2D(const Collider2D& o)
      : Component(o), offset(o.offset), isTrigger(o.isTrigger), shape_(o.shape_) {}

  Vec2 offset{0, 0};
  bool isTrigger = false;
  Shape shape() const { return shape_; }
  // Axis-aligned world bounds.
  virtual Rect bounds() const = 0;
  virtual bool overlapPoint(Vec2 world) const = 0;
  // Exact overlap with another collider (convex shapes). Shapes with no area overlap nothing.
  bool overlaps(const Collider2D& other) const;
  // World-space outline: polygon corners, or centre and radius for a circle.
  virtual void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const = 0;

  // The physics system learns of a collider when it wakes and forgets it when it is destroyed.
  void awake() final;
  void onDestroy() final;

 protected:
  explicit Collider2D(Shape s) : shape_(s) {}

 private:
  friend class PhysicsSystem;
  Shape shape_;
  // Registration order; 0 until the physics system knows the collider.
  uint32_t serial_ = 0;
  // Open contacts, so destroying a collider with none costs nothing.
  int contacts_ = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Shape::Box) {}
  Vec2 size{1, 1};
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Shape::Circle) {}
  float radius = 0.5f;
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

// Convex polygon, points in local space, counter-clockwise or clockwise. Fewer than three points
// make no area.
class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D() : Collider2D(Shape::Polygon) {}
  std::vector<Vec2> points;
  Rect bounds() const override;
  bool overlapPoint(Vec2 world) const override;
  void worldShape(std::vector<Vec2>& corners, Vec2& centre, float& radius) const override;
};

struct Physics2D {
  static constexpr int kLayers = 32;
  // Whether colliders on engine layers a and b touch (all pairs do by default). The matrix belongs
  // to the running engine; layers outside 0..31 always touch.
  static void setLayerCollision(int a, int b, bool touch);
  static bool layersTouch(int a, int b);
  // Enabled colliders on active objects that contain the point, in the order they woke.
  static std::vector<Collider2D*> overlapPointAll(Vec2 world);
  // Enabled colliders on active objects, other than `c`, that overlap `c` (layers not applied).
  static std::vector<Collider2D*> overlapCollider(const Collider2D& c);
};

}  // namespace hh
