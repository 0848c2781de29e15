#pragma once
// Objects, components and the checked handles that refer to them.
//
// An object lives in the engine's world until it is destroyed at the end of a frame. Code keeps
// ObjectRef and Ref<T> handles, never raw pointers across frames: a handle to a destroyed object
// reads as empty.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/callback.h"
#include "platform/math.h"

namespace hh {

class GameObject;
class Component;
class Collider2D;

// Slot index plus generation; generation 0 never names a live object.
struct Handle {
  uint32_t index = 0;
  uint32_t gen = 0;
  constexpr bool operator==(const Handle&) const = default;
  constexpr bool null() const { return gen == 0; }
};

namespace detail {
GameObject* resolveObject(Handle h);
Component* resolveComponent(Handle h);
// While an object tree is being copied, handles inside the copy are redirected to the copy.
Handle remapObject(Handle h) noexcept;
Handle remapComponent(Handle h) noexcept;
// Set only on the main thread, which owns every object.
extern bool gRemapping;

// An object's local placement. The world keeps them densely by object slot, two to a cache line,
// so a pass that moves many objects (the tweens) streams through them instead of the objects.
struct alignas(32) Placement {
  Vec3 position;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  // The object's handle generation while it lives as a root, else 0: whoever finds its handle's
  // generation here may write world values straight in.
  uint32_t rootGen = 0;
};
}  // namespace detail

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const GameObject* o);
  ObjectRef(const ObjectRef& o) noexcept
      : h_(detail::gRemapping ? detail::remapObject(o.h_) : o.h_) {}
  // A move hands the handle on as it is (only a copy made while a tree is copied is redirected),
  // so callbacks that capture refs move as plain bytes.
  ObjectRef(ObjectRef&& o) noexcept = default;
  ObjectRef& operator=(const ObjectRef& o) noexcept = default;

  GameObject* get() const { return h_.null() ? nullptr : detail::resolveObject(h_); }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator GameObject*() const { return get(); }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

// Callbacks capture refs; they move as plain bytes only while a ref does.
static_assert(std::is_trivially_move_constructible_v<ObjectRef>);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* c);
  Ref(const Ref& o) noexcept : h_(detail::gRemapping ? detail::remapComponent(o.h_) : o.h_) {}
  Ref(Ref&& o) noexcept = default;
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}
  Ref& operator=(const Ref& o) noexcept = default;

  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

// Base of every behaviour. The engine calls the hooks in this order: awake (the first time the
// object is active), onEnable, start (before the first update), fixedUpdate / update / lateUpdate
// every step and frame, onDisable, onDestroy.
class Component {
 public:
  Component() = default;
  // A copy (instantiate) gets a new identity; only configuration is copied.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const;
  Handle handle() const { return self_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  // Queued for destruction at the end of this frame.
  bool destroying() const { return destroyQueued_; }

  // Lifecycle.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // App notices: paused (true) / resumed (false); focus gained (true) / lost (false).
  virtual void onAppPause(bool /*paused*/) {}
  virtual void onAppFocus(bool /*focused*/) {}
  // Pointer on this object's collider.
  virtual void onPointerDown() {}
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}
  // Trigger contacts; `other` is valid only during the call.
  virtual void onContactBegin(Collider2D& /*other*/) {}
  virtual void onContactStay(Collider2D& /*other*/) {}
  virtual void onContactEnd(Collider2D& /*other*/) {}
  // A particle of `system` entered this object's collider.
  virtual void onParticleHit(GameObject& /*system*/) {}

  // Type name shown by the automation driver.
  virtual std::string typeName() const;

  // Delayed calls of this component's own operations, on scaled game time. They die with it.
  template <class T>
  void invoke(void (T::*method)(), float delay) {
    static_assert(std::is_base_of_v<Component, T>);
    scheduleCall(static_cast<Method>(method), {}, delay, -1.0f);
  }
  // The same on unscaled time: it runs while the game is paused at time scale 0.
  template <class T>
  void invokeRealtime(void (T::*method)(), float delay) {
    static_assert(std::is_base_of_v<Component, T>);
    scheduleCall(static_cast<Method>(method), {}, delay, -1.0f, true);
  }
  template <class T>
  void invokeRepeating(void (T::*method)(), float firstDelay, float period) {
    static_assert(std::is_base_of_v<Component, T>);
    scheduleCall(static_cast<Method>(method), {}, firstDelay, period);
  }
  template <class T>
  void cancelInvoke(void (T::*method)()) {
    cancelCalls(static_cast<Method>(method), false);
  }
  template <class T>
  bool isInvoking(void (T::*method)()) const {
    return hasCalls(static_cast<Method>(method), false);
  }
  void cancelInvoke() { cancelCalls(nullptr, true); }
  bool isInvoking() const { return hasCalls(nullptr, true); }
  // A lambda after a delay, bound to this component's life.
  void callLater(float delay, Callback fn) { scheduleCall(nullptr, std::move(fn), delay, -1.0f); }

  using Method = void (Component::*)();

  // The every-step hooks a type declares itself (or a base of it does, past Component), as bits:
  // the engine calls only those. A hook it can't tell of counts as declared.
  enum Hook : uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kEveryHook = 7 };
  template <class T>
  static constexpr uint8_t hooksOf();

 private:
  friend class World;
  friend class GameObject;
  void scheduleCall(Method m, Callback fn, float delay, float period, bool realtime = false);
  void cancelCalls(Method m, bool all);
  bool hasCalls(Method m, bool all) const;

  Handle self_;
  Handle owner_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // onEnable delivered, onDisable not yet
  bool destroyQueued_ = false;
  uint8_t hooks_ = kEveryHook;
  std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
};

template <class T>
constexpr uint8_t Component::hooksOf() {
  // A hook T leaves alone is still Component's: its pointer's class is Component.
  using Inherited = void (Component::*)();
  uint8_t hooks = 0;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::update), Inherited>; })
    hooks |= kUpdate;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::fixedUpdate), Inherited>; })
    hooks |= kFixedUpdate;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::lateUpdate), Inherited>; })
    hooks |= kLateUpdate;
  return hooks;
}

class alignas(64) GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Handle handle() const { return self_; }
  ObjectRef ref() const { return ObjectRef(this); }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool destroyed() const { return destroyQueued_; }

  // Hierarchy.
  GameObject* parent() const { return parent_.null() ? nullptr : detail::resolveObject(parent_); }
  void setParent(GameObject* p, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int i) const;
  std::vector<GameObject*> children() const;
  int siblingIndex() const;
  GameObject* root();
  // Child by name, or by a path of names separated by '/'; inactive ones included.
  GameObject* findChild(std::string_view path) const;
  // Hierarchy path from the root, names joined by '/'.
  std::string path() const;

  // Transform. Rotation is about z, in degrees.
  // Roots (most moving things) skip the walk up the parent chain.
  Vec3 position() const { return parent_.null() ? tf_->position : worldPosition(); }
  void setPosition(Vec3 p) {
    if (parent_.null()) {
      tf_->position = p;
    } else {
      setWorldPosition(p);
    }
  }
  Vec3 localPosition() const { return tf_->position; }
  void setLocalPosition(Vec3 p) { tf_->position = p; }
  float rotation() const { return parent_.null() ? tf_->rotation : worldRotation(); }
  void setRotation(float degrees) {
    if (parent_.null()) {
      tf_->rotation = degrees;
    } else {
      setWorldRotation(degrees);
    }
  }
  float localRotation() const { return tf_->rotation; }
  void setLocalRotation(float degrees) { tf_->rotation = degrees; }
  Vec3 localScale() const { return tf_->scale; }
  void setLocalScale(Vec3 s) { tf_->scale = s; }
  Vec3 lossyScale() const;
  Affine2 localToWorld() const;
  Vec2 transformPoint(Vec2 local) const { return localToWorld().apply(local); }
  Vec2 inverseTransformPoint(Vec2 world) const { return localToWorld().inverse().apply(world); }

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend void keepAlive(GameObject* o);
  GameObject() = default;
  Component* attach(std::unique_ptr<Component> c,
                    std::unique_ptr<Component> (*clone)(const Component&));
  template <class T>
  static std::unique_ptr<Component> cloneAs(const Component& c);
  Vec3 worldPosition() const;
  void setWorldPosition(Vec3 p);
  float worldRotation() const;
  void setWorldRotation(float degrees);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  // The placement lives in the world's dense table (stable for the object's life). What a
  // frame's code reads of most objects (placement, hierarchy, handle) shares the first line.
  detail::Placement* tf_ = nullptr;
  Handle parent_;
  Handle self_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool keepAlive_ = false;
  int layer_ = 0;
  std::vector<Handle> children_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<std::unique_ptr<Component>> components_;
};

// Creating, copying and destroying objects.
GameObject* createObject(std::string name, GameObject* parent = nullptr);
// Deep copy with children and components; handles inside the copied tree point at the copy.
// Without a parent the copy keeps the original's world placement; with one, its local values.
GameObject* instantiate(const GameObject* original, GameObject* parent = nullptr);
GameObject* instantiate(const GameObject* original, Vec3 position, GameObject* parent = nullptr);
// Takes effect at the end of the frame (or after `delay` seconds of scaled time).
void destroy(GameObject* o, float delay = 0);
void destroy(Component* c, float delay = 0);
// Root of `o` survives scene loads.
void keepAlive(GameObject* o);
// First active object with this name (or '/' path from a root).
GameObject* findObject(std::string_view name);
std::vector<GameObject*> findObjectsWithTag(std::string_view tag);

// `fn` bound to `owner`: it runs only while the owner lives and is dropped once the owner is
// destroyed (a call that returns a value then returns R{}), so `fn` may capture the owner's
// `this`. For callbacks that outlive a scene: ad, consent and remote-configuration results,
// button actions. Tweens bind their completions themselves (Tween::onComplete(owner, fn)).
template <class F>
auto bindTo(const Component* owner, F fn);
template <class F>
auto bindTo(const GameObject* owner, F fn);

// ---- template implementation ----

inline ObjectRef::ObjectRef(const GameObject* o) : h_(o ? o->handle() : Handle{}) {}

template <class T>
Ref<T>::Ref(const T* c) : h_(c ? static_cast<const Component*>(c)->handle() : Handle{}) {}

template <class T>
T* Ref<T>::get() const {
  if (h_.null()) return nullptr;
  return static_cast<T*>(detail::resolveComponent(h_));
}

template <class T>
std::unique_ptr<Component> GameObject::cloneAs(const Component& c) {
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_unique<T>(static_cast<const T&>(c));
  } else {
    return nullptr;
  }
}

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->hooks_ = Component::hooksOf<T>();
  return static_cast<T*>(attach(std::move(c), &GameObject::cloneAs<T>));
}

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  for (Handle h : children_) {
    if (firstOnly && !out.empty()) return;
    if (auto* ch = detail::resolveObject(h)) ch->collectInChildren(out, includeInactive, firstOnly);
  }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, false);
  return out;
}

namespace detail {
template <class R, class F>
auto ownedCall(R owner, F fn) {
  return [owner, fn = std::move(fn)](auto&&... args) mutable {
    using Result = std::invoke_result_t<F&, decltype(args)...>;
    if (!owner) {
      if constexpr (std::is_void_v<Result>) {
        return;
      } else {
        return Result{};
      }
    }
    return fn(std::forward<decltype(args)>(args)...);
  };
}
}  // namespace detail

template <class F>
auto bindTo(const Component* owner, F fn) {
  return detail::ownedCall(Ref<Component>(owner), std::move(fn));
}
template <class F>
auto bindTo(const GameObject* owner, F fn) {
  return detail::ownedCall(ObjectRef(owner), std::move(fn));
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace hh
