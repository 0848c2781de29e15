/*
 * Keeps the scene's objects and components, delivers their lifecycle calls and runs their frame
 * hooks. References are handles that are resolved again after game code has run, since a handler
 * may change the tree. Creation, activation and copying lead to awake and enable, which queue a
 * component for runStarts; the frame hooks then reach it once it has started. Destruction is
 * queued and takes effect in flushDestroyed, which also sweeps dead handles from the lists.
 * Between beginBuild and finishBuild, awake and enable are held back while activity flags are
 * still kept current.
 */
#include "engine/world.h"

#include <algorithm>

#include "platform/log.h"

namespace hh {

namespace {
// Index in the high half and generation in the low, so a reused slot gets a different key: index
// 2, generation 5 gives 0x200000005.
uint64_t key(Handle h) {
  return (uint64_t(h.index) << 32) | h.gen;
}
// Creation during Start can create more components; this bounds one frame's start pass.
constexpr int kMaxStartPasses = 32;
}  // namespace

World::World() = default;

World::~World() {
  // Handlers run from here, while the tables they may reach still exist.
  clear();
}

void World::freeComponent(Handle h) {
  // The handle stops resolving at once; its entries in the walk lists stay until flushDestroyed
  // sweeps them, and the walks skip them.
  if (comps_.remove(h)) behavioursDirty_ = true;
}

GameObject* World::create(std::string name, GameObject* parent) {
  auto* o = new GameObject();
  const Handle h = objects_.add(std::unique_ptr<GameObject>(o));
  o->self_ = h;
  o->name_ = std::move(name);
  // Slot 1024 is the first to need a second block (1024 >> 10 is 1). One block is added at a time,
  // which relies on slot numbers not skipping a whole block.
  if ((h.index >> kPlacementBits) >= placements_.size())
    placements_.push_back(std::make_unique<PlacementBlock>());
  // A reused slot still holds the placement of its last object, hence the reset that follows.
  o->tf_ = &placement(h.index);
  *o->tf_ = detail::Placement{};
  // A parent already queued for destruction is passed over: the new object becomes a root and does
  // not go down with it.
  if (parent && !parent->destroyQueued_) {
    o->parent_ = parent->self_;
    parent->children_.push_back(h);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(h);
    o->tf_->rootGen = h.gen;
  }
  return o;
}

// The component is listed and owned before any of its code runs. On an inactive object it is not
// awakened here; updateHierarchyActivity does that when the object first becomes active.
Component* World::attach(GameObject* o, std::unique_ptr<Component> c,
                         std::unique_ptr<Component> (*clone)(const Component&)) {
  Component* raw = c.get();
  const Handle h = comps_.add(raw);
  raw->self_ = h;
  raw->owner_ = o->self_;
  raw->clone_ = clone;
  o->components_.push_back(std::move(c));
  enlist(h, *raw);
  if (building()) {
    builtComps_.push_back(h);
  } else if (o->activeInHierarchy_) {
    raw->awoken_ = true;
    raw->awake();
    // Checked again because awake may have disabled the component, hidden its object or queued its
    // destruction.
    if (raw->enabled_ && o->activeInHierarchy_ && !raw->destroyQueued_) deliverEnable(raw);
  }
  return raw;
}

void World::wake(Handle h) {
  Component* c = resolveComponent(h);
  if (!c || c->destroyQueued_) return;
  GameObject* o = resolve(c->owner_);
  if (!o || !o->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->awake();
  }
  // awake may have hidden the object.
  if (c->enabled_ && o->activeInHierarchy_) deliverEnable(c);
}

// The state flag is set before the callback, so repeated or nested calls deliver one onEnable. A
// component toggled before its start may be queued twice; runStarts skips the second entry.
void World::deliverEnable(Component* c) {
  if (c->enabledState_) return;
  c->enabledState_ = true;
  if (!c->started_) pendingStart_.push_back(c->self_);
  c->onEnable();
}

void World::deliverDisable(Component* c) {
  if (!c->enabledState_) return;
  c->enabledState_ = false;
  c->onDisable();
}

// The output doubles as the work queue, so it must come in empty. It is walked by index because
// pushing may move its storage.
void World::collectSubtree(GameObject* o, std::vector<GameObject*>& out) const {
  out.push_back(o);
  for (size_t i = 0; i < out.size(); ++i) {
    // Breadth-first keeps parents ahead of their children.
    for (Handle ch : out[i]->children_)
      if (GameObject* c = resolve(ch)) out.push_back(c);
  }
}

// Sets the flags of the whole subtree before any handler runs, so handlers see a consistent tree.
// Parents come first, so a child reads its parent's new flag. A child that is off by itself does
// not change when its parent does, and gets no calls.
void World::updateHierarchyActivity(GameObject* o) {
  std::vector<GameObject*> sub;
  collectSubtree(o, sub);
  std::vector<Handle> changed;
  for (GameObject* g : sub) {
    GameObject* p = resolve(g->parent_);
    bool now = g->activeSelf_ && (p ? p->activeInHierarchy_ : true);
    if (now != g->activeInHierarchy_) {
      g->activeInHierarchy_ = now;
      changed.push_back(g->self_);
    }
  }
  // The flags are enough here: finishBuild wakes the components by them later.
  if (building()) return;
  // Handlers may change the tree; re-check every object and component as we go.
  for (Handle oh : changed) {
    GameObject* g = resolve(oh);
    if (!g) continue;
    // Handles are copied because awake may add a component and move the object's own list.
    std::vector<Handle> comps;
    comps.reserve(g->components_.size());
    for (auto& c : g->components_) comps.push_back(c->self_);
    for (Handle ch : comps) {
      Component* c = resolveComponent(ch);
      if (!c || c->destroyQueued_) continue;
      // Reads the flag as it is now, not as it was when collected, so a handler that reverses the
      // change is respected.
      if (g->activeInHierarchy_) {
        if (!c->awoken_) {
          c->awoken_ = true;
          c->awake();
        }
        if (c->enabled_ && g->activeInHierarchy_) deliverEnable(c);
      } else {
        deliverDisable(c);
      }
    }
  }
}

void World::setActive(GameObject* o, bool on) {
  if (o->activeSelf_ == on || o->destroyQueued_) return;
  o->activeSelf_ = on;
  updateHierarchyActivity(o);
}

void World::setComponentEnabled(Component* c, bool on) {
  if (c->enabled_ == on) return;
  c->enabled_ = on;
  GameObject* o = resolve(c->owner_);
  if (!o || building() || c->destroyQueued_) return;
  // A component not yet awakened gets nothing here; it is enabled after its awake, from the flag
  // set above.
  if (on && o->activeInHierarchy_ && c->awoken_) {
    deliverEnable(c);
  } else if (!on) {
    deliverDisable(c);
  }
}

// Leaves the object in neither a child list nor the roots, so the caller must enter it in one or
// free it.
void World::detachFromParent(GameObject* o) {
  if (GameObject* p = resolve(o->parent_)) {
    auto& v = p->children_;
    v.erase(std::remove(v.begin(), v.end(), o->self_), v.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o->self_), roots_.end());
  }
  o->parent_ = {};
}

void World::setParent(GameObject* o, GameObject* parent, bool keepWorld) {
  if (o->destroyQueued_) return;
  for (GameObject* p = parent; p; p = resolve(p->parent_)) {
    if (p == o) {
      Log::error("setParent: an object cannot become a child of itself or its descendant");
      return;
    }
  }
  // Setting a root to no parent is not cut short: it moves to the end of the roots.
  if (resolve(o->parent_) == parent && parent) return;
  // Read before detaching, since the world values depend on the old parent.
  const Vec3 wpos = o->position();
  const float wrot = o->rotation();
  const Vec3 wscale = o->lossyScale();
  detachFromParent(o);
  if (parent) {
    o->parent_ = parent->self_;
    parent->children_.push_back(o->self_);
  } else {
    roots_.push_back(o->self_);
  }
  o->tf_->rootGen = parent ? 0 : o->self_.gen;
  if (keepWorld) {
    o->setPosition(wpos);
    o->setRotation(wrot);
    if (parent) {
      Vec3 ps = parent->lossyScale();
      // World scale 2 under a parent of scale 4 becomes 0.5 locally. A parent axis of 0 cannot be
      // divided out, so the world value is kept as it is.
      auto div = [](float a, float b) { return b == 0 ? a : a / b; };
      o->tf_->scale = {div(wscale.x, ps.x), div(wscale.y, ps.y), div(wscale.z, ps.z)};
    } else {
      o->tf_->scale = wscale;
    }
  }
  updateHierarchyActivity(o);
}

// Copies a tree in passes so that references inside it lead to the copies: objects first, then a
// handle for each component, then the component contents. Awake and enable come last, when every
// copy is in place.
GameObject* World::instantiate(const GameObject* original, GameObject* parent,
                               const Vec3* position) {
  if (!original || original->destroyQueued_) {
    Log::error("instantiate: the original is missing");
    return nullptr;
  }
  std::vector<GameObject*> src;
  // Gathered before anything is created, so copying an object under itself does not copy the
  // copies.
  collectSubtree(const_cast<GameObject*>(original), src);

  // Pass 1: the objects, parents before children.
  objRemap_.clear();
  compRemap_.clear();
  std::vector<GameObject*> dst;
  dst.reserve(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const GameObject* s = src[i];
    // Breadth-first order guarantees that the parent's entry is already in the map; at() would
    // throw otherwise.
    GameObject* p = i == 0 ? parent : resolve(objRemap_.at(key(s->parent_)));
    GameObject* d = create(i == 0 ? s->name_ + "(Clone)" : s->name_, p);
    d->tag_ = s->tag_;
    d->layer_ = s->layer_;
    d->activeSelf_ = s->activeSelf_;
    GameObject* dp = resolve(d->parent_);
    d->activeInHierarchy_ = d->activeSelf_ && (dp ? dp->activeInHierarchy_ : true);
    // Without a parent the copy takes the original's world placement: with no rotation and unit
    // scales, local 1 under a parent at 5 gives 6. With a parent, the local values are copied
    // unchanged.
    if (i == 0 && !parent) {
      d->tf_->position = s->position();
      d->tf_->rotation = s->rotation();
      d->tf_->scale = s->lossyScale();
    } else {
      d->tf_->position = s->tf_->position;
      d->tf_->rotation = s->tf_->rotation;
      d->tf_->scale = s->tf_->scale;
    }
    objRemap_[key(s->self_)] = d->self_;
    dst.push_back(d);
  }
  if (position) dst[0]->setPosition(*position);

  // Pass 2: reserve component identities so references between them can be redirected.
  std::vector<std::pair<const Component*, Handle>> plan;
  for (const GameObject* s : src)
    for (auto& c : s->components_) {
      // The slot holds null until its copy is made, but its handle is already final, so a
      // component copied early can refer to one copied later.
      Handle h = comps_.add(nullptr);
      compRemap_[key(c->self_)] = h;
      plan.emplace_back(c.get(), h);
    }

  // Pass 3: copy every component with handle redirection on.
  std::vector<Handle> made;
  detail::gRemapping = true;
  for (auto& [sc, h] : plan) {
    std::unique_ptr<Component> copy = sc->clone_ ? sc->clone_(*sc) : nullptr;
    if (!copy) {
      detail::gRemapping = false;
      Log::error("instantiate: component " + sc->typeName() + " cannot be copied");
      detail::gRemapping = true;
      // Copies that refer to this component hold the reserved handle, which no longer resolves
      // once it is freed.
      freeComponent(h);
      continue;
    }
    GameObject* d = resolve(objRemap_.at(key(sc->owner_)));
    Component* raw = copy.get();
    *comps_.get(h) = raw;
    raw->self_ = h;
    raw->owner_ = d->self_;
    raw->clone_ = sc->clone_;
    raw->hooks_ = sc->hooks_;
    d->components_.push_back(std::move(copy));
    enlist(h, *raw);
    made.push_back(h);
  }
  detail::gRemapping = false;
  objRemap_.clear();
  compRemap_.clear();

  // Pass 4: lifecycle, as for freshly created components.
  if (building()) {
    builtComps_.insert(builtComps_.end(), made.begin(), made.end());
  } else {
    // By handle, since the awake of one copy may affect those after it.
    for (Handle h : made) wake(h);
  }
  return dst[0];
}

Handle World::remapObject(Handle h) const {
  auto it = objRemap_.find(key(h));
  // A handle from outside the copied tree is returned unchanged, so the copy keeps pointing at the
  // same outside object.
  return it == objRemap_.end() ? h : it->second;
}

Handle World::remapComponent(Handle h) const {
  auto it = compRemap_.find(key(h));
  return it == compRemap_.end() ? h : it->second;
}

void World::beginBuild() {
  ++building_;
}

void World::finishBuild() {
  // Builds nest: only the outermost end releases the calls, and an end without a beginning does
  // nothing.
  if (building_ == 0 || --building_ > 0) return;
  // Taken out of the member first, as a wake may begin another build that fills it again.
  std::vector<Handle> comps = std::move(builtComps_);
  builtComps_.clear();
  for (Handle h : comps) wake(h);
}

void World::queueDestroy(GameObject* o) {
  if (o->destroyQueued_) return;
  std::vector<GameObject*> sub;
  collectSubtree(o, sub);
  // The whole subtree is marked but only its top is queued. A child queued earlier keeps its own
  // entry, which no longer resolves if the parent was freed first.
  for (GameObject* g : sub) g->destroyQueued_ = true;
  destroyQueue_.push_back(o->self_);
}

void World::queueDestroy(Component* c) {
  if (c->destroyQueued_) return;
  c->destroyQueued_ = true;
  destroyCompQueue_.push_back(c->self_);
}

void World::destroyComponentNow(Component* c) {
  GameObject* o = resolve(c->owner_);
  deliverDisable(c);
  if (c->awoken_) c->onDestroy();
  Handle h = c->self_;
  // The handle is released before the erase below deletes the component, so it cannot resolve to
  // freed memory. The owner's list is searched only now, because the handlers above may have
  // changed it.
  freeComponent(h);
  if (o) {
    auto& v = o->components_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
  }
}

// Disables the whole subtree, then sends onDestroy to awakened components, then frees, so handlers
// still find the other objects of the tree in memory.
void World::destroyNow(GameObject* o) {
  std::vector<GameObject*> sub;
  collectSubtree(o, sub);
  std::vector<Handle> objs;
  for (GameObject* g : sub) objs.push_back(g->self_);
  for (Handle oh : objs)
    if (GameObject* g = resolve(oh))
      for (size_t i = 0; i < g->components_.size(); ++i) deliverDisable(g->components_[i].get());
  for (Handle oh : objs)
    if (GameObject* g = resolve(oh))
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->awoken_ && !c->destroyQueued_) {
          // Set first, so a handler that queues its own component for destruction has no effect.
          c->destroyQueued_ = true;
          c->onDestroy();
        }
      }
  if (GameObject* g = resolve(o->self_)) {
    if (resolve(g->parent_)) {
      detachFromParent(g);
    } else {
      // Dead roots are swept once per flush: erasing each from the list is quadratic when a
      // scene of thousands of objects unloads.
      rootsDirty_ = true;
    }
  }
  for (Handle oh : objs) {
    GameObject* g = resolve(oh);
    if (!g) continue;
    for (auto& c : g->components_) freeComponent(c->self_);
    g->parent_ = {};
    g->children_.clear();
    // The placement record outlives the object, so its root mark must not stay behind.
    g->tf_->rootGen = 0;
    objects_.remove(oh);
  }
}

int World::flushDestroyed() {
  int freed = 0;
  // Handlers may queue more destruction, so this repeats until both queues are empty. Each queue
  // is moved out before it is walked, which lets new entries collect for the next turn.
  while (!destroyQueue_.empty() || !destroyCompQueue_.empty()) {
    std::vector<Handle> comps = std::move(destroyCompQueue_);
    destroyCompQueue_.clear();
    for (Handle h : comps)
      if (Component* c = resolveComponent(h)) destroyComponentNow(c);
    std::vector<Handle> objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (Handle h : objs)
      if (GameObject* o = resolve(h)) {
        const size_t before = objects_.size();
        destroyNow(o);
        freed += static_cast<int>(before - objects_.size());
      }
  }
  if (rootsDirty_) {
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                                [&](Handle h) { return resolve(h) == nullptr; }),
                 roots_.end());
    rootsDirty_ = false;
  }
  if (behavioursDirty_) {
    auto dead = [&](Handle h) { return resolveComponent(h) == nullptr; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), dead),
                      behaviours_.end());
    for (std::vector<Handle>& list : hooked_)
      list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead),
                        pendingStart_.end());
    behavioursDirty_ = false;
  }
  return freed;
}

void World::runStarts() {
  // A start that enables new components fills the list again for the next pass; what is left after
  // the last pass waits for the next call.
  for (int pass = 0; pass < kMaxStartPasses && !pendingStart_.empty(); ++pass) {
    std::vector<Handle> list = std::move(pendingStart_);
    pendingStart_.clear();
    for (Handle h : list) {
      Component* c = resolveComponent(h);
      // One disabled since it was queued is dropped here; deliverEnable queues it again later.
      if (!c || c->started_ || !c->enabledState_) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void World::enlist(Handle h, const Component& c) {
  behaviours_.push_back(h);
  // Bit k of the hooks selects list k: a value of 5 enters lists 0 and 2. The hooks must therefore
  // be set before this call, as instantiate does.
  for (int k = 0; k < 3; ++k)
    if (c.hooks_ & (1 << k)) hooked_[k].push_back(h);
}

template <void (Component::*Hook)()>
void World::runHook(int k) {
  // Components made during the walk wait for the next step.
  const std::vector<Handle>& list = hooked_[k];
  const size_t n = list.size();
  // Indexed afresh each turn, because a hook that makes a component can move the vector's storage.
  for (size_t i = 0; i < n; ++i) {
    Component* c = resolveComponent(list[i]);
    if (c && c->started_ && c->enabledState_ && !c->destroyQueued_) (c->*Hook)();
  }
}

void World::runUpdate() {
  runHook<&Component::update>(0);
}

void World::runFixedUpdate() {
  runHook<&Component::fixedUpdate>(1);
}

void World::runLateUpdate() {
  runHook<&Component::lateUpdate>(2);
}

void World::broadcast(void (Component::*notice)(bool), bool on) {
  // A copy: a handler may create or destroy components.
  std::vector<Handle> list = behaviours_;
  for (Handle h : list) {
    Component* c = resolveComponent(h);
    // The enabled flag is not asked: a disabled component on an active object is notified too.
    if (!c || !c->awoken_ || c->destroyQueued_) continue;
    GameObject* o = resolve(c->owner_);
    if (o && o->activeInHierarchy_) (c->*notice)(on);
  }
}

void World::broadcastPause(bool paused) {
  broadcast(&Component::onAppPause, paused);
}

void World::broadcastFocus(bool focused) {
  broadcast(&Component::onAppFocus, focused);
}

void World::destroyScene() {
  std::vector<Handle> rs = roots_;
  for (Handle h : rs)
    if (GameObject* o = resolve(h))
      if (!o->keepAlive_) queueDestroy(o);
  flushDestroyed();
}

void World::clear() {
  std::vector<Handle> rs = roots_;
  for (Handle h : rs)
    if (GameObject* o = resolve(h)) queueDestroy(o);
  flushDestroyed();
}

std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack;
  // Pushed in reverse so that the first is popped first: root A with children B and C, then root
  // D, comes out as A, B, C, D. Inactive objects and those queued for destruction are included.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if (GameObject* o = resolve(*it)) stack.push_back(o);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    out.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      if (GameObject* c = resolve(*it)) stack.push_back(c);
  }
  return out;
}

GameObject* World::findByName(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    // For "a/b/c" the active roots named "a" are tried in turn with the path "b/c". A failed path
    // does not fall back to the search by plain name.
    size_t slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    for (Handle h : roots_)
      if (GameObject* o = resolve(h))
        if (o->name_ == first && o->activeInHierarchy_ && !o->destroyQueued_)
          if (GameObject* f = o->findChild(name.substr(slash + 1)))
            if (f->activeInHierarchy_) return f;
    return nullptr;
  }
  for (GameObject* o : allObjects())
    if (o->activeInHierarchy_ && !o->destroyQueued_ && o->name_ == name) return o;
  return nullptr;
}

}  // namespace hh
