#pragma once
// Trigger contacts between 2D colliders, found at every fixed step.
//
// Timing. Contacts are evaluated only at fixed steps. A pair qualifies at a step when both
// colliders are enabled, both objects are active in the hierarchy and not queued for destruction,
// the colliders are on different objects, their layers touch, at least one is a trigger and the
// shapes overlap (touching edges count). A pair that qualifies for the first time gets
// onContactBegin, then onContactStay at every later step it still qualifies, and onContactEnd at
// the first step it no longer does: moved apart, disabled, deactivated, a layer or trigger flag
// changed, or an object queued for destruction.
//
// Destruction. If a collider is destroyed before a step has ended its contacts, they end at
// destruction time: onContactEnd goes to the surviving side only, with the dying collider as
// `other` (still valid during the call). Partners that are being destroyed too are not told, so a
// scene unload or engine shutdown tears contacts down quietly; kept-alive objects are told. A
// collider component destroyed on its own (its object stays) keeps its contacts until it is freed
// at the end of the frame, then ends them this way.
//
// Delivery. Each step first computes every current pair from a snapshot of all colliders, updates
// the contact table, and only then delivers its begin, stay and end notices, ordered by pair: by
// the collider of the pair that woke first, then by the other one. For each notice the object of
// the earlier-woken collider is told first; on each object every component, in order, that is
// active and enabled at the moment of its call, unless the object is queued for destruction.
//
// Re-entrancy. Handlers may move, disable, deactivate, destroy or re-flag anything. Notices already
// computed for the step are still delivered (to receivers that pass the check above); the changes
// are seen at the next step, which is where the resulting ends and begins are delivered. No raw
// pointer is kept across steps: the table holds handles.

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "platform/collider.h"

namespace hh {

class PhysicsSystem : public Subsystem {
 public:
  PhysicsSystem();

  // The running engine's physics, or null without one.
  static PhysicsSystem* current();

  void fixedStep() override;
  void sceneUnloading() override;

  void setLayerCollision(int a, int b, bool touch);
  bool layersTouch(int a, int b) const;

  void overlapPointAll(Vec2 world, std::vector<Collider2D*>& out) const;
  void overlapCollider(const Collider2D& c, std::vector<Collider2D*>& out) const;

  // Open contacts (pairs that have begun and not ended).
  size_t contactCount() const { return contacts_.size(); }
  // Colliders known to the system, including disabled ones.
  size_t colliderCount() const { return bodies_.size(); }

  void add(Collider2D& c);
  void destroyed(Collider2D& c);

 private:
  enum class Notice : uint8_t { Begin, Stay, End };
  struct Body {
    Handle collider;
    uint32_t serial;
  };
  // One collider as seen at the start of a step.
  struct Snap {
    Rect box;
    Vec2 centre;
    float radius;
    uint32_t first;
    uint32_t count;
    uint32_t serial;
    uint32_t object;
    int layer;
    Handle collider;
    Handle objectHandle;
    bool circle;
    bool trigger;
  };
  // The part of a snapshot the grid loop reads, packed for the cache.
  struct GridItem {
    Rect box;
    int cx0, cy0;
    uint32_t object;
    uint32_t snap;
  };
  // A touching pair; `lo` woke before `hi`, and the key orders pairs by that.
  struct Contact {
    uint64_t key;
    Handle lo, hi;
    Handle loObject, hiObject;
  };
  struct Delivery {
    Contact pair;
    Notice kind;
  };

  void snapshot();
  void findPairs();
  bool narrow(const Snap& a, const Snap& b) const;
  void deliver(const Delivery& d, bool toLo, bool toHi, std::vector<Handle>& scratch);

  uint32_t layerMask_[Physics2D::kLayers];
  uint32_t nextSerial_ = 1;
  bool delivering_ = false;
  std::vector<Body> bodies_;
  std::vector<Contact> contacts_;

  // Per-step working sets, kept to avoid allocating each step.
  std::vector<Snap> snaps_;
  std::vector<Vec2> points_;
  std::vector<uint32_t> cellStart_;
  std::vector<GridItem> cellItems_;
  std::vector<Contact> hits_;
  std::vector<Contact> next_;
  std::vector<Delivery> deliveries_;
  std::vector<Handle> receivers_;
};

}  // namespace hh
