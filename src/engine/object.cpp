/*
 * Implements the calls game code makes on objects and components. Objects refer to each other by
 * handles, which the current engine's world resolves to a pointer or null, and changes to
 * activity, parenting and lifetime are handed to that world. World positions, rotations and scales
 * are worked out here by walking up the parents. Without a current engine, handles resolve to null
 * and requests to the world are dropped.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/engine.h"
#include "platform/log.h"

namespace hh {

namespace detail {
bool gRemapping = false;

GameObject* resolveObject(Handle h) {
  Engine* e = Engine::current();
  return e ? e->world().resolve(h) : nullptr;
}
Component* resolveComponent(Handle h) {
  Engine* e = Engine::current();
  return e ? e->world().resolveComponent(h) : nullptr;
}
Handle remapObject(Handle h) noexcept {
  Engine* e = Engine::current();
  return e ? e->world().remapObject(h) : h;
}
Handle remapComponent(Handle h) noexcept {
  Engine* e = Engine::current();
  return e ? e->world().remapComponent(h) : h;
}
}  // namespace detail

namespace {
World* world() {
  Engine* e = Engine::current();
  return e ? &e->world() : nullptr;
}
}  // namespace

// ---- component ----

GameObject* Component::gameObject() const {
  return detail::resolveObject(owner_);
}

void Component::setEnabled(bool on) {
  if (World* w = world()) w->setComponentEnabled(this, on);
}

bool Component::isActiveAndEnabled() const {
  return enabledState_;
}

std::string Component::typeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below, which accepts null. On
  // failure the raw name is used. A leading "hh::" is then cut, so hh::Foo becomes Foo.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : mangled;
  std::free(d);
  if (out.rfind("hh::", 0) == 0) out = out.substr(4);
  return out;
}

void Component::scheduleCall(Method m, Callback fn, float delay, float period, bool realtime) {
  Engine* e = Engine::current();
  if (!e || destroyQueued_) return;
  if (!std::isfinite(delay)) delay = 0;
  // Read straight from the engine, because Time::time() gives the fixed clock inside a fixed step,
  // while frame() runs the scheduler on this one. A delay of 0.5 at time 12 is due at 12.5; a
  // negative or non-finite delay is due now.
  const double now = realtime ? e->time().unscaledTime : e->time().time;
  (realtime ? e->realtimeScheduler() : e->scheduler())
      .add(self_, m, std::move(fn), now + std::max(0.0f, delay), period);
}

void Component::cancelCalls(Method m, bool all) {
  if (Engine* e = Engine::current()) {
    // The caller does not say which clock a call was put on, so both schedulers are asked.
    e->scheduler().cancel(self_, m, all);
    e->realtimeScheduler().cancel(self_, m, all);
  }
}

bool Component::hasCalls(Method m, bool all) const {
  Engine* e = Engine::current();
  return e && (e->scheduler().has(self_, m, all) || e->realtimeScheduler().has(self_, m, all));
}

// ---- object ----

GameObject::~GameObject() = default;

void GameObject::setActive(bool on) {
  if (World* w = world()) w->setActive(this, on);
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
  if (World* w = world()) w->setParent(this, p, keepWorld);
}

GameObject* GameObject::child(int i) const {
  if (i < 0 || i >= int(children_.size())) return nullptr;
  return detail::resolveObject(children_[i]);
}

std::vector<GameObject*> GameObject::children() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  // Handles that no longer resolve are skipped, so an index into this result can differ from the
  // one child() takes.
  for (Handle h : children_)
    if (GameObject* c = detail::resolveObject(h)) out.push_back(c);
  return out;
}

int GameObject::siblingIndex() const {
  const GameObject* p = parent();
  const std::vector<Handle>* list = p ? &p->children_ : nullptr;
  if (!list) {
    World* w = world();
    if (!w) return 0;
    list = &w->roots();
  }
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i] == self_) return int(i);
  return 0;
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (GameObject* p = o->parent()) o = p;
  return o;
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* o = this;
  // For "a/b" this finds a among the direct children, then b among the children of a. The first
  // child with a matching name is taken for good: with two children named a, only the first is
  // searched. An empty path gives null.
  while (!path.empty() && o) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (Handle h : o->children_) {
      GameObject* c = detail::resolveObject(h);
      if (c && c->name_ == part) {
        next = c;
        break;
      }
    }
    o = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(o == this ? nullptr : o);
}

std::string GameObject::path() const {
  // The result begins with the root's own name, which findChild() called on that root does not
  // expect.
  std::string p = name_;
  for (const GameObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

Affine2 GameObject::localToWorld() const {
  Affine2 m = Affine2::trs(tf_->position.xy(), tf_->rotation, tf_->scale.xy());
  // Each parent multiplies on the left, so a point goes through the object's own transform first
  // and the root's last.
  for (const GameObject* p = parent(); p; p = p->parent())
    m = Affine2::trs(p->tf_->position.xy(), p->tf_->rotation, p->tf_->scale.xy()) * m;
  return m;
}

Vec3 GameObject::worldPosition() const {
  const GameObject* p = parent();
  if (!p) return tf_->position;
  // x and y go through the parent's whole transform, but z is only added: a parent at z 2 and a
  // child at local z 3 give 5.
  Vec2 xy = p->localToWorld().apply(tf_->position.xy());
  return {xy.x, xy.y, p->position().z + tf_->position.z};
}

void GameObject::setWorldPosition(Vec3 pos) {
  const GameObject* p = parent();
  if (!p) {
    tf_->position = pos;
    return;
  }
  // The reverse of worldPosition(): x and y go back through the parent's inverse, and z is a plain
  // difference.
  Vec2 xy = p->localToWorld().inverse().apply(pos.xy());
  tf_->position = {xy.x, xy.y, pos.z - p->position().z};
}

float GameObject::worldRotation() const {
  // Angles are added without wrapping: a parent at 270 and a child at 180 give 450.
  float r = tf_->rotation;
  for (const GameObject* p = parent(); p; p = p->parent()) r += p->tf_->rotation;
  return r;
}

void GameObject::setWorldRotation(float degrees) {
  const GameObject* p = parent();
  tf_->rotation = p ? degrees - p->rotation() : degrees;
}

Vec3 GameObject::lossyScale() const {
  Vec3 s = tf_->scale;
  // Scales are multiplied axis by axis with rotation left out, so under a rotated, unevenly scaled
  // parent this only approximates what localToWorld() does.
  for (const GameObject* p = parent(); p; p = p->parent())
    s = {s.x * p->tf_->scale.x, s.y * p->tf_->scale.y, s.z * p->tf_->scale.z};
  return s;
}

Component* GameObject::attach(std::unique_ptr<Component> c,
                              std::unique_ptr<Component> (*clone)(const Component&)) {
  World* w = world();
  if (!w || destroyQueued_) {
    Log::error("addComponent: the object is being destroyed");
    // Keep the component alive somewhere harmless so the caller's pointer stays valid.
    static std::vector<std::unique_ptr<Component>> orphans;
    // The caller gets a pointer to the component, not to its slot, so it still holds when the
    // vector grows.
    orphans.push_back(std::move(c));
    return orphans.back().get();
  }
  return w->attach(this, std::move(c), clone);
}

// ---- free functions ----

GameObject* createObject(std::string name, GameObject* parent) {
  World* w = world();
  return w ? w->create(std::move(name), parent) : nullptr;
}

GameObject* instantiate(const GameObject* original, GameObject* parent) {
  World* w = world();
  return w ? w->instantiate(original, parent, nullptr) : nullptr;
}

GameObject* instantiate(const GameObject* original, Vec3 position, GameObject* parent) {
  World* w = world();
  return w ? w->instantiate(original, parent, &position) : nullptr;
}

namespace {
// Delayed destruction runs on the scheduler, owned by a hidden helper component.
class DelayedDestroy : public Component {};
}  // namespace

void destroy(GameObject* o, float delay) {
  World* w = world();
  if (!w || !o) return;
  if (delay > 0 && std::isfinite(delay)) {
    // The call captures a reference, not a pointer, since the object may be gone when it comes
    // due. The helper owns the call, so cancelCalls() on the object's other components does not
    // drop it.
    ObjectRef ref(o);
    auto* helper = o->addComponent<DelayedDestroy>();
    helper->callLater(delay, [ref] {
      if (GameObject* g = ref.get()) hh::destroy(g);
    });
    return;
  }
  // Only queued here: Engine::frame() applies destruction near the end of the frame, after late
  // update.
  w->queueDestroy(o);
}

void destroy(Component* c, float delay) {
  World* w = world();
  if (!w || !c) return;
  if (delay > 0 && std::isfinite(delay)) {
    Ref<Component> ref(c);
    c->callLater(delay, [ref] {
      if (Component* k = ref.get()) hh::destroy(k);
    });
    return;
  }
  w->queueDestroy(c);
}

void keepAlive(GameObject* o) {
  if (!o) return;
  GameObject* r = o->root();
  // The flag goes on the root, whichever object of the tree was passed.
  r->keepAlive_ = true;
}

GameObject* findObject(std::string_view name) {
  World* w = world();
  return w ? w->findByName(name) : nullptr;
}

std::vector<GameObject*> findObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  World* w = world();
  if (!w) return out;
  for (GameObject* o : w->allObjects())
    if (o->activeInHierarchy() && !o->destroyed() && o->tag() == tag) out.push_back(o);
  return out;
}

}  // namespace hh
