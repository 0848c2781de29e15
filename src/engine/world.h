#pragma once
// The scene graph: slot tables of objects and components, lifecycle delivery and deferred
// destruction.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/slot_pool.h"
#include "platform/object.h"

namespace hh {

class World {
  struct PlacementBlock;

 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  GameObject* resolve(Handle h) const {
    const std::unique_ptr<GameObject>* o = objects_.get(h);
    return o ? o->get() : nullptr;
  }
  // The placement of the object in slot `index` (live or not; a slot's record outlives objects).
  detail::Placement& placement(uint32_t index) const {
    return placements_[index >> kPlacementBits]->at[index & (kPlacementBlock - 1)];
  }
  // Fetches ahead what resolving an object in slot `index` reads: first its slot, then (once
  // the slot is in) the object.
  void prefetchSlot(uint32_t index) const { objects_.prefetch(index); }
  void prefetchObject(uint32_t index) const {
    const std::unique_ptr<GameObject>* o = objects_.peek(index);
    if (o && *o) {
      // What a tween's start reads of it (its placement pointer, parent, handle and children) comes
      // first in the object, and may straddle two lines.
      const char* p = reinterpret_cast<const char*>(o->get());
      __builtin_prefetch(p);
      __builtin_prefetch(p + kObjectHead - 1);
    }
  }
  // The bytes of an object that a tween's start and a completion read.
  static constexpr size_t kObjectHead = 64;
  // The placement table as it stands, for a loop over many; it holds until an object is made.
  class Placements {
   public:
    detail::Placement& operator[](uint32_t index) const {
      return blocks_[index >> kPlacementBits]->at[index & (kPlacementBlock - 1)];
    }

   private:
    friend class World;
    explicit Placements(const std::unique_ptr<PlacementBlock>* b) : blocks_(b) {}
    const std::unique_ptr<PlacementBlock>* blocks_;
  };
  Placements placements() const { return Placements(placements_.data()); }
  Component* resolveComponent(Handle h) const {
    Component* const* c = comps_.get(h);
    return c ? *c : nullptr;
  }

  GameObject* create(std::string name, GameObject* parent);
  GameObject* instantiate(const GameObject* original, GameObject* parent, const Vec3* position);
  Component* attach(GameObject* o, std::unique_ptr<Component> c,
                    std::unique_ptr<Component> (*clone)(const Component&));

  void queueDestroy(GameObject* o);
  void queueDestroy(Component* c);
  // Applies queued destruction; returns the number of objects freed.
  int flushDestroyed();

  void setActive(GameObject* o, bool on);
  void setComponentEnabled(Component* c, bool on);
  void setParent(GameObject* o, GameObject* parent, bool keepWorld);

  // While building, lifecycle calls are held back until finishBuild().
  void beginBuild();
  void finishBuild();
  bool building() const { return building_ > 0; }

  // Frame phases.
  void runStarts();
  void runUpdate();
  void runFixedUpdate();
  void runLateUpdate();
  void broadcastPause(bool paused);
  void broadcastFocus(bool focused);

  // Destroys every root not kept alive (used by scene loads).
  void destroyScene();
  // Destroys everything (engine shutdown).
  void clear();

  const std::vector<Handle>& roots() const { return roots_; }
  // Every live object in hierarchy order (roots in order, depth first).
  std::vector<GameObject*> allObjects() const;
  size_t objectCount() const { return objects_.size(); }
  GameObject* findByName(std::string_view name) const;

  // Remapping used while copying a tree.
  Handle remapObject(Handle h) const;
  Handle remapComponent(Handle h) const;

 private:
  void freeComponent(Handle h);
  // An app notice to every awake component on an active object.
  void broadcast(void (Component::*notice)(bool), bool on);
  void updateHierarchyActivity(GameObject* o);
  void collectSubtree(GameObject* o, std::vector<GameObject*>& out) const;
  // Lifecycle of a component made while lifecycle was held back: awake, then enable.
  void wake(Handle component);
  void deliverEnable(Component* c);
  void deliverDisable(Component* c);
  void destroyNow(GameObject* o);
  void destroyComponentNow(Component* c);
  void detachFromParent(GameObject* o);
  // Enters a component made or copied into the lists its hooks put it in.
  void enlist(Handle h, const Component& c);
  // Runs the hook of list `k` on each component in it that has started and is enabled.
  template <void (Component::*Hook)()>
  void runHook(int k);

  // Placements by object slot in fixed blocks, so an object's record never moves. Declared
  // before the objects, so it outlives them.
  static constexpr uint32_t kPlacementBits = 10;
  static constexpr uint32_t kPlacementBlock = 1u << kPlacementBits;
  struct PlacementBlock {
    detail::Placement at[kPlacementBlock];
  };
  std::vector<std::unique_ptr<PlacementBlock>> placements_;
  SlotPool<std::unique_ptr<GameObject>> objects_;
  // Components are owned by their objects; the pool only names them.
  SlotPool<Component*> comps_;
  std::vector<Handle> roots_;
  // Components in creation order, and those of them with each every-step hook (update, fixed
  // update, late update): each step walks only the list of its hook.
  std::vector<Handle> behaviours_;
  std::vector<Handle> hooked_[3];
  std::vector<Handle> pendingStart_;
  std::vector<Handle> destroyQueue_;
  std::vector<Handle> destroyCompQueue_;
  std::vector<Handle> builtComps_;
  int building_ = 0;
  bool behavioursDirty_ = false;
  bool rootsDirty_ = false;

  // Active only during instantiate.
  std::unordered_map<uint64_t, Handle> objRemap_;
  std::unordered_map<uint64_t, Handle> compRemap_;
};

}  // namespace hh
