#include "engine/tween_manager.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/color_target.h"
#include "platform/log.h"

namespace hh {

namespace {
constexpr double kSlack = 1e-6;
enum Flags : uint8_t {
  kStarted = 1,
  kPaused = 2,
  kUnscaled = 4,
  kKilled = 8,
  kAlphaOnly = 16,
};

float bounceOut(float t) {
  const float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}
}  // namespace

float evaluateEase(Ease e, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo:
      return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce:
      return 1 - bounceOut(1 - t);
    case Ease::OutBounce:
      return bounceOut(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
  }
  return t;
}

TweenManager::TweenManager(World& world) : world_(world) {
  slotDense_.push_back(0);
  slotGen_.push_back(0);
}

void TweenManager::reserve(size_t n) {
  items_.reserve(n);
  cold_.reserve(n);
  slotDense_.reserve(n + 1);
  slotGen_.reserve(n + 1);
  freeSlots_.reserve(n);
  finished_.reserve(n);
}

uint32_t TweenManager::newSlot(uint32_t dense) {
  uint32_t s;
  if (!freeSlots_.empty()) {
    s = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    s = uint32_t(slotDense_.size());
    slotDense_.push_back(0);
    slotGen_.push_back(0);
  }
  slotDense_[s] = dense;
  if (++slotGen_[s] == 0) slotGen_[s] = 1;
  // Callbacks are kept by slot, so squeezing the dense array never moves them.
  if (cold_.size() <= s) cold_.resize(s + 1);
  cold_[s] = Cold{};
  return s;
}

TweenManager::Item* TweenManager::find(Handle h) {
  if (h.null() || h.index >= slotGen_.size() || slotGen_[h.index] != h.gen) return nullptr;
  Item& t = items_[slotDense_[h.index]];
  return (t.flags & kKilled) ? nullptr : &t;
}

const TweenManager::Item* TweenManager::find(Handle h) const {
  return const_cast<TweenManager*>(this)->find(h);
}

Handle TweenManager::create(TweenKind kind, GameObject* target, Vec3 to, float seconds) {
  if (!target) return {};
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  Item t;
  t.target = target->handle();
  t.kind = kind;
  t.duration = seconds;
  t.to[0] = to.x;
  t.to[1] = to.y;
  t.to[2] = to.z;
  const uint32_t dense = uint32_t(items_.size());
  t.slot = newSlot(dense);
  items_.push_back(t);
  return {t.slot, slotGen_[t.slot]};
}

Handle TweenManager::createColor(GameObject* target, Color to, bool alphaOnly, float seconds) {
  Handle h = create(TweenKind::Color, target, {to.r, to.g, to.b}, seconds);
  if (Item* t = find(h)) {
    t->to[3] = to.a;
    if (alphaOnly) t->flags |= kAlphaOnly;
  }
  return h;
}

Handle TweenManager::createValue(GameObject* owner, float from, float to, float seconds,
                                 InplaceFunction<void(float)> set) {
  Handle h = create(TweenKind::Value, owner, {to, 0, 0}, seconds);
  if (Item* t = find(h)) {
    t->from[0] = from;
    cold_[h.index].setter = std::move(set);
  }
  return h;
}

bool TweenManager::begin(Item& t, GameObject* o) {
  Vec3 v;
  switch (t.kind) {
    case TweenKind::Move:
    case TweenKind::MoveX:
    case TweenKind::MoveY:
    case TweenKind::MoveZ:
    case TweenKind::Jump:
      v = o->position();
      break;
    case TweenKind::LocalMove:
    case TweenKind::LocalMoveX:
    case TweenKind::LocalMoveY:
    case TweenKind::LocalMoveZ:
    case TweenKind::LocalJump:
      v = o->localPosition();
      break;
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      const float from = t.kind == TweenKind::Rotate ? o->rotation() : o->localRotation();
      // Shortest way round, like a real dial.
      float delta = std::fmod(t.to[0] - from, 360.0f);
      if (delta > 180) delta -= 360;
      if (delta <= -180) delta += 360;
      t.from[0] = from;
      t.to[1] = from + delta;
      return true;
    }
    case TweenKind::Scale:
    case TweenKind::ScaleX:
    case TweenKind::ScaleY:
    case TweenKind::ScaleZ:
      v = o->localScale();
      break;
    case TweenKind::Color: {
      auto* ct = o->getComponent<ColorTarget>();
      if (!ct) return false;
      Color c = ct->color();
      t.from[0] = c.r;
      t.from[1] = c.g;
      t.from[2] = c.b;
      t.from[3] = c.a;
      return true;
    }
    case TweenKind::Value:
      return true;
  }
  t.from[0] = v.x;
  t.from[1] = v.y;
  t.from[2] = v.z;
  // Single-axis tweens keep their one value in slot 0.
  switch (t.kind) {
    case TweenKind::MoveY:
    case TweenKind::LocalMoveY:
    case TweenKind::ScaleY:
      t.from[0] = v.y;
      break;
    case TweenKind::MoveZ:
    case TweenKind::LocalMoveZ:
    case TweenKind::ScaleZ:
      t.from[0] = v.z;
      break;
    default:
      break;
  }
  return true;
}

void TweenManager::apply(Item& t, GameObject* o, float e) {
  auto l = [&](int i) { return t.from[i] + (t.to[i] - t.from[i]) * e; };
  switch (t.kind) {
    case TweenKind::Move:
      o->setPosition({l(0), l(1), l(2)});
      break;
    case TweenKind::MoveX: {
      Vec3 p = o->position();
      p.x = l(0);
      o->setPosition(p);
      break;
    }
    case TweenKind::MoveY: {
      Vec3 p = o->position();
      p.y = l(0);
      o->setPosition(p);
      break;
    }
    case TweenKind::MoveZ: {
      Vec3 p = o->position();
      p.z = l(0);
      o->setPosition(p);
      break;
    }
    case TweenKind::LocalMove:
      o->setLocalPosition({l(0), l(1), l(2)});
      break;
    case TweenKind::LocalMoveX: {
      Vec3 p = o->localPosition();
      p.x = l(0);
      o->setLocalPosition(p);
      break;
    }
    case TweenKind::LocalMoveY: {
      Vec3 p = o->localPosition();
      p.y = l(0);
      o->setLocalPosition(p);
      break;
    }
    case TweenKind::LocalMoveZ: {
      Vec3 p = o->localPosition();
      p.z = l(0);
      o->setLocalPosition(p);
      break;
    }
    case TweenKind::Jump:
    case TweenKind::LocalJump: {
      // The arc follows linear time so every hop is a clean parabola.
      const double p = t.duration > 0 ? std::clamp(t.elapsed / t.duration, 0.0, 1.0) : 1.0;
      const double hop = p * t.jumps - std::floor(p * t.jumps);
      const float lift = (p >= 1.0) ? 0.0f : float(t.jumpPower * 4 * hop * (1 - hop));
      Vec3 v{l(0), l(1) + lift, l(2)};
      if (t.kind == TweenKind::Jump) {
        o->setPosition(v);
      } else {
        o->setLocalPosition(v);
      }
      break;
    }
    case TweenKind::Rotate:
      o->setRotation(t.from[0] + (t.to[1] - t.from[0]) * e);
      break;
    case TweenKind::LocalRotate:
      o->setLocalRotation(t.from[0] + (t.to[1] - t.from[0]) * e);
      break;
    case TweenKind::Scale:
      o->setLocalScale({l(0), l(1), l(2)});
      break;
    case TweenKind::ScaleX: {
      Vec3 s = o->localScale();
      s.x = l(0);
      o->setLocalScale(s);
      break;
    }
    case TweenKind::ScaleY: {
      Vec3 s = o->localScale();
      s.y = l(0);
      o->setLocalScale(s);
      break;
    }
    case TweenKind::ScaleZ: {
      Vec3 s = o->localScale();
      s.z = l(0);
      o->setLocalScale(s);
      break;
    }
    case TweenKind::Color: {
      if (auto* ct = o->getComponent<ColorTarget>()) {
        Color c = ct->color();
        if (!(t.flags & kAlphaOnly)) {
          c.r = l(0);
          c.g = l(1);
          c.b = l(2);
        }
        c.a = l(3);
        ct->setColor(c);
      }
      break;
    }
    case TweenKind::Value: {
      auto& set = cold_[t.slot].setter;
      if (set) set(l(0));
      break;
    }
  }
}

void TweenManager::freeSlot(Item& t) {
  t.flags |= kKilled;
  ++dead_;
  if (++slotGen_[t.slot] == 0) slotGen_[t.slot] = 1;
  freeSlots_.push_back(t.slot);
}

bool TweenManager::step(Item& t, GameObject* o, double dt) {
  if (t.delayLeft > 0) {
    t.delayLeft -= float(dt);
    if (t.delayLeft > kSlack) return false;
    dt = -double(t.delayLeft);
    t.delayLeft = 0;
  }
  if (!(t.flags & kStarted)) {
    t.flags |= kStarted;
    if (!begin(t, o)) {
      Log::error("tween: " + o->name() + " has nothing to colour");
      freeSlot(t);
      return false;
    }
  }
  t.elapsed += dt;
  bool done = false;
  if (t.duration <= 0) {
    if (t.loops < 0) Log::error("tween: an endless loop of zero length ends at once");
    t.loopsDone = t.loops < 0 ? 1 : t.loops;
    done = true;
  } else {
    // Time left over at the end of a cycle carries into the next one.
    while (t.elapsed + kSlack >= t.duration) {
      ++t.loopsDone;
      if (t.loops >= 0 && t.loopsDone >= t.loops) {
        done = true;
        break;
      }
      t.elapsed = std::max(0.0, t.elapsed - t.duration);
    }
  }
  if (done) {
    t.elapsed = t.duration;
    const bool backwards = t.loopType == LoopType::Yoyo && (t.loopsDone % 2 == 0);
    apply(t, o, backwards ? 0.0f : 1.0f);
    return true;
  }
  float p = float(t.elapsed / t.duration);
  if (t.loopType == LoopType::Yoyo && (t.loopsDone % 2 == 1)) p = 1 - p;
  apply(t, o, evaluateEase(t.ease, p));
  return false;
}

void TweenManager::update(float scaled, float unscaled) {
  finished_.clear();
  const size_t n = items_.size();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    // Targets live in separate allocations; fetching a few ahead hides most of the misses.
    if (i + kAhead < n) __builtin_prefetch(world_.resolve(items_[i + kAhead].target));
    Item& t = items_[i];
    if (t.flags & (kKilled | kPaused)) continue;
    GameObject* o = world_.resolve(t.target);
    if (!o) {
      // The target is gone: the tween dies quietly, without its completion.
      freeSlot(t);
      cold_[t.slot] = Cold{};
      continue;
    }
    if (step(t, o, (t.flags & kUnscaled) ? unscaled : scaled)) finished_.push_back(i);
  }

  // Completion callbacks run after the pass, in tween order; they may start new tweens.
  for (size_t k = 0; k < finished_.size(); ++k) {
    const size_t idx = finished_[k];
    Item& t = items_[idx];
    if (t.flags & kKilled) continue;
    freeSlot(t);
    Cold& c = cold_[t.slot];
    Callback fn = std::move(c.onComplete);
    c = Cold{};
    if (fn) fn();
  }
  // Holes are squeezed out once they are a quarter of the array; order is kept, so among tweens
  // of one property the newest still writes last.
  if (dead_ > 64 && dead_ * 4 > items_.size()) compact();
}

void TweenManager::compact() {
  size_t w = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].flags & kKilled) continue;
    if (w != i) {
      items_[w] = items_[i];
      slotDense_[items_[w].slot] = uint32_t(w);
    }
    ++w;
  }
  items_.resize(w);
  dead_ = 0;
}

void TweenManager::setEase(Handle h, Ease e) {
  if (Item* t = find(h)) t->ease = e;
}
void TweenManager::setDelay(Handle h, float d) {
  if (Item* t = find(h)) t->delayLeft = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
}
void TweenManager::setLoops(Handle h, int count, LoopType type) {
  if (Item* t = find(h)) {
    t->loops = count < 0 ? -1 : std::max(1, count);
    t->loopType = type;
  }
}
void TweenManager::setOnComplete(Handle h, Callback fn) {
  if (find(h)) cold_[h.index].onComplete = std::move(fn);
}
void TweenManager::setUnscaled(Handle h, bool on) {
  if (Item* t = find(h)) t->flags = on ? (t->flags | kUnscaled) : (t->flags & ~kUnscaled);
}
void TweenManager::setJump(Handle h, float power, int jumps) {
  if (Item* t = find(h)) {
    t->jumpPower = std::isfinite(power) ? power : 0;
    t->jumps = std::max(1, jumps);
  }
}
bool TweenManager::alive(Handle h) const {
  return find(h) != nullptr;
}
bool TweenManager::paused(Handle h) const {
  const Item* t = find(h);
  return t && (t->flags & kPaused);
}
float TweenManager::elapsed(Handle h) const {
  const Item* t = find(h);
  return t ? float(t->elapsed) : 0;
}
void TweenManager::setPaused(Handle h, bool p) {
  if (Item* t = find(h)) t->flags = p ? (t->flags | kPaused) : (t->flags & ~kPaused);
}

void TweenManager::finish(size_t i, bool complete) {
  Item& t = items_[i];
  if (t.flags & kKilled) return;
  GameObject* o = world_.resolve(t.target);
  freeSlot(t);
  Cold& cold = cold_[t.slot];
  if (!complete || !o) {
    cold = Cold{};
    return;
  }
  if (!(t.flags & kStarted)) {
    t.flags |= kStarted;
    if (!begin(t, o)) return;
  }
  const int total = t.loops < 0 ? 1 : t.loops;
  const bool backwards = t.loopType == LoopType::Yoyo && (total % 2 == 0);
  t.elapsed = t.duration;
  apply(t, o, backwards ? 0.0f : 1.0f);
  Callback fn = std::move(cold_[t.slot].onComplete);
  cold_[t.slot] = Cold{};
  if (fn) fn();
}

void TweenManager::kill(Handle h, bool complete) {
  if (!find(h)) return;
  finish(slotDense_[h.index], complete);
}

int TweenManager::killTarget(Handle target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!(items_[i].flags & kKilled) && items_[i].target == target) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::pauseTarget(Handle target, bool p) {
  int n = 0;
  for (Item& t : items_)
    if (!(t.flags & kKilled) && t.target == target) {
      t.flags = p ? (t.flags | kPaused) : (t.flags & ~kPaused);
      ++n;
    }
  return n;
}

bool TweenManager::hasTarget(Handle target) const {
  for (const Item& t : items_)
    if (!(t.flags & kKilled) && t.target == target) return true;
  return false;
}

int TweenManager::killAll(bool complete) {
  int n = 0;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!(items_[i].flags & kKilled)) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::count() const {
  int n = 0;
  for (const Item& t : items_)
    if (!(t.flags & kKilled) && world_.resolve(t.target)) ++n;
  return n;
}

// ---- platform wrappers ----

namespace {
TweenManager* tm() {
  Engine* e = Engine::current();
  return e ? &e->tweens() : nullptr;
}
Tween make(TweenKind k, GameObject* o, Vec3 to, float s) {
  TweenManager* m = tm();
  return Tween(m ? m->create(k, o, to, s) : Handle{});
}
}  // namespace

Tween& Tween::ease(Ease e) {
  if (auto* m = tm()) m->setEase(h_, e);
  return *this;
}
Tween& Tween::delay(float s) {
  if (auto* m = tm()) m->setDelay(h_, s);
  return *this;
}
Tween& Tween::loops(int count, LoopType type) {
  if (auto* m = tm()) m->setLoops(h_, count, type);
  return *this;
}
Tween& Tween::onComplete(Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn));
  return *this;
}
Tween& Tween::unscaled(bool on) {
  if (auto* m = tm()) m->setUnscaled(h_, on);
  return *this;
}
bool Tween::active() const {
  auto* m = tm();
  return m && m->alive(h_);
}
void Tween::kill(bool complete) {
  if (auto* m = tm()) m->kill(h_, complete);
}
void Tween::pause() {
  if (auto* m = tm()) m->setPaused(h_, true);
}
void Tween::play() {
  if (auto* m = tm()) m->setPaused(h_, false);
}
bool Tween::paused() const {
  auto* m = tm();
  return m && m->paused(h_);
}
float Tween::elapsed() const {
  auto* m = tm();
  return m ? m->elapsed(h_) : 0;
}

Tween Tweens::move(GameObject* o, Vec3 to, float s) {
  return make(TweenKind::Move, o, to, s);
}
Tween Tweens::moveX(GameObject* o, float x, float s) {
  return make(TweenKind::MoveX, o, {x, 0, 0}, s);
}
Tween Tweens::moveY(GameObject* o, float y, float s) {
  return make(TweenKind::MoveY, o, {y, 0, 0}, s);
}
Tween Tweens::moveZ(GameObject* o, float z, float s) {
  return make(TweenKind::MoveZ, o, {z, 0, 0}, s);
}
Tween Tweens::localMove(GameObject* o, Vec3 to, float s) {
  return make(TweenKind::LocalMove, o, to, s);
}
Tween Tweens::localMoveX(GameObject* o, float x, float s) {
  return make(TweenKind::LocalMoveX, o, {x, 0, 0}, s);
}
Tween Tweens::localMoveY(GameObject* o, float y, float s) {
  return make(TweenKind::LocalMoveY, o, {y, 0, 0}, s);
}
Tween Tweens::localMoveZ(GameObject* o, float z, float s) {
  return make(TweenKind::LocalMoveZ, o, {z, 0, 0}, s);
}
Tween Tweens::jump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  Tween t = make(TweenKind::Jump, o, to, s);
  if (auto* m = tm()) m->setJump(t.handle(), power, jumps);
  return t;
}
Tween Tweens::localJump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  Tween t = make(TweenKind::LocalJump, o, to, s);
  if (auto* m = tm()) m->setJump(t.handle(), power, jumps);
  return t;
}
Tween Tweens::rotate(GameObject* o, float d, float s) {
  return make(TweenKind::Rotate, o, {d, 0, 0}, s);
}
Tween Tweens::localRotate(GameObject* o, float d, float s) {
  return make(TweenKind::LocalRotate, o, {d, 0, 0}, s);
}
Tween Tweens::scale(GameObject* o, float u, float s) {
  return make(TweenKind::Scale, o, {u, u, u}, s);
}
Tween Tweens::scale(GameObject* o, Vec3 to, float s) {
  return make(TweenKind::Scale, o, to, s);
}
Tween Tweens::scaleX(GameObject* o, float x, float s) {
  return make(TweenKind::ScaleX, o, {x, 0, 0}, s);
}
Tween Tweens::scaleY(GameObject* o, float y, float s) {
  return make(TweenKind::ScaleY, o, {y, 0, 0}, s);
}
Tween Tweens::scaleZ(GameObject* o, float z, float s) {
  return make(TweenKind::ScaleZ, o, {z, 0, 0}, s);
}
Tween Tweens::color(GameObject* o, Color to, float s) {
  TweenManager* m = tm();
  return Tween(m ? m->createColor(o, to, false, s) : Handle{});
}
Tween Tweens::fade(GameObject* o, float alpha, float s) {
  TweenManager* m = tm();
  return Tween(m ? m->createColor(o, {1, 1, 1, alpha}, true, s) : Handle{});
}
Tween Tweens::value(GameObject* owner, float from, float to, float s,
                    InplaceFunction<void(float)> set) {
  TweenManager* m = tm();
  return Tween(m ? m->createValue(owner, from, to, s, std::move(set)) : Handle{});
}

int Tweens::kill(GameObject* o, bool complete) {
  TweenManager* m = tm();
  return m && o ? m->killTarget(o->handle(), complete) : 0;
}
int Tweens::pause(GameObject* o) {
  TweenManager* m = tm();
  return m && o ? m->pauseTarget(o->handle(), true) : 0;
}
int Tweens::play(GameObject* o) {
  TweenManager* m = tm();
  return m && o ? m->pauseTarget(o->handle(), false) : 0;
}
bool Tweens::isTweening(GameObject* o) {
  TweenManager* m = tm();
  return m && o && m->hasTarget(o->handle());
}
int Tweens::killAll(bool complete) {
  TweenManager* m = tm();
  return m ? m->killAll(complete) : 0;
}
int Tweens::activeCount() {
  TweenManager* m = tm();
  return m ? m->count() : 0;
}

}  // namespace hh
