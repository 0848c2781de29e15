#include "engine/tween_manager.h"

#include <array>
#include <cassert>
#include <cmath>
#include <utility>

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
  // A step of a sequence: its sequence steps it, the frame's pass never does.
  kHeld = 16,
  // Dies with the owner kept in its cold data, as with its target.
  kBound = 32,
  kSequence = 64,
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

TweenManager::TweenManager(World& world) : world_(world) {}

void TweenManager::reserve(size_t n) {
  items_.reserve(n);
  slots_.reserve(n);
  finished_.reserve(n);
  sequences_.reserve(n);
}

TweenManager::Item* TweenManager::find(Handle h) {
  Cold* s = slots_.get(h);
  if (!s) return nullptr;
  Item& t = items_[s->dense];
  return (t.flags & kKilled) ? nullptr : &t;
}

const TweenManager::Item* TweenManager::find(Handle h) const {
  return const_cast<TweenManager*>(this)->find(h);
}

Handle TweenManager::create(TweenKind kind, GameObject* target, const float (&to)[4],
                            float seconds) {
  if (!target) return {};
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  Item t;
  t.target = target->handle();
  t.kind = kind;
  t.duration = seconds;
  for (int i = 0; i < 4; ++i) t.to[i] = to[i];
  const Handle h = slots_.add();
  slots_.at(h.index).dense = uint32_t(items_.size());
  t.slot = h.index;
  items_.push_back(t);
  return h;
}

Handle TweenManager::createValue(GameObject* owner, float from, float to, float seconds,
                                 InplaceFunction<void(float)> set) {
  const Handle h =
      create({TweenProperty::Value, TweenSpace::Local, kAxisX}, owner, {to, 0, 0, 0}, seconds);
  if (Item* t = find(h)) {
    t->from[0] = from;
    cold(*t).setter = std::move(set);
  }
  return h;
}

Handle TweenManager::createSequence(GameObject* target, TweenOwner owner) {
  const Handle h = create({TweenProperty::Sequence, TweenSpace::Local, 0}, target, {0, 0, 0, 0}, 0);
  if (Item* t = find(h)) {
    t->flags |= kStarted | kSequence;
    Cold& c = cold(*t);
    c.seq = std::make_unique<SequenceState>();
    if (owner.kind == TweenOwner::Kind::Component) {
      c.lifeOwner = owner;
      t->flags |= kBound;
    }
  }
  return h;
}

void TweenManager::read(const Item& t, GameObject* o, float (&v)[4]) {
  const bool local = t.kind.space() == TweenSpace::Local;
  switch (t.kind.property()) {
    case TweenProperty::Position:
    case TweenProperty::Jump: {
      const Vec3 p = local ? o->localPosition() : o->position();
      v[0] = p.x, v[1] = p.y, v[2] = p.z;
      return;
    }
    case TweenProperty::Rotation:
      v[0] = local ? o->localRotation() : o->rotation();
      return;
    case TweenProperty::Scale: {
      const Vec3 s = o->localScale();
      v[0] = s.x, v[1] = s.y, v[2] = s.z;
      return;
    }
    case TweenProperty::Color:
      if (auto* ct = o->getComponent<ColorTarget>()) {
        const Color c = ct->color();
        v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
      }
      return;
    case TweenProperty::Value:
    case TweenProperty::Sequence:
      return;
  }
}

bool TweenManager::begin(Item& t, GameObject* o) {
  const TweenProperty p = t.kind.property();
  if (p == TweenProperty::Color && !o->getComponent<ColorTarget>()) return false;
  // A value tween's start was given when it was made.
  if (p != TweenProperty::Value) read(t, o, t.from);
  if (p == TweenProperty::Rotation) {
    // Shortest way round, like a real dial.
    float delta = std::fmod(t.to[0] - t.from[0], 360.0f);
    if (delta > 180) delta -= 360;
    if (delta <= -180) delta += 360;
    t.to[0] = t.from[0] + delta;
  }
  return true;
}

template <uint8_t Bits>
void TweenManager::applyAs(TweenManager& m, Item& t, GameObject* o, float e) {
  constexpr TweenKind kind = TweenKind::fromBits(Bits);
  constexpr TweenProperty property = kind.property();
  constexpr uint8_t axes = kind.axes();
  constexpr bool local = kind.space() == TweenSpace::Local;
  auto at = [&](int i) { return t.from[i] + (t.to[i] - t.from[i]) * e; };
  // The axes the tween drives take their value; the others keep what they have.
  auto merged = [&](Vec3 now) {
    return Vec3{axes & kAxisX ? at(0) : now.x, axes & kAxisY ? at(1) : now.y,
                axes & kAxisZ ? at(2) : now.z};
  };
  if constexpr (property == TweenProperty::Position || property == TweenProperty::Jump) {
    Vec3 p = merged(axes == kAxesXYZ ? Vec3{} : local ? o->localPosition() : o->position());
    if constexpr (property == TweenProperty::Jump) {
      // The arc follows linear time so every hop is a clean parabola.
      const double k = t.duration > 0 ? std::clamp(t.elapsed / t.duration, 0.0, 1.0) : 1.0;
      const double hop = k * t.jumps - std::floor(k * t.jumps);
      p.y += (k >= 1.0) ? 0.0f : float(t.jumpPower * 4 * hop * (1 - hop));
    }
    if constexpr (local) {
      o->setLocalPosition(p);
    } else {
      o->setPosition(p);
    }
  } else if constexpr (property == TweenProperty::Rotation) {
    if constexpr (local) {
      o->setLocalRotation(at(0));
    } else {
      o->setRotation(at(0));
    }
  } else if constexpr (property == TweenProperty::Scale) {
    o->setLocalScale(merged(axes == kAxesXYZ ? Vec3{} : o->localScale()));
  } else if constexpr (property == TweenProperty::Color) {
    if (auto* ct = o->getComponent<ColorTarget>()) {
      Color c = ct->color();
      const Vec3 rgb = merged({c.r, c.g, c.b});
      ct->setColor({rgb.x, rgb.y, rgb.z, axes & kAxisW ? at(3) : c.a});
    }
  } else if constexpr (property == TweenProperty::Value) {
    if (auto& set = m.cold(t).setter) set(at(0));
  }
}

void TweenManager::apply(Item& t, GameObject* o, float e) {
  // One body for every kind, compiled once per kind, so no kind pays for another's choices.
  using Fn = void (*)(TweenManager&, Item&, GameObject*, float);
  static constexpr auto kByKind = []<size_t... B>(std::index_sequence<B...>) {
    return std::array<Fn, sizeof...(B)>{&applyAs<uint8_t(B)>...};
  }
  (std::make_index_sequence<256>{});
  kByKind[t.kind.bits()](*this, t, o, e);
}

void TweenManager::freeSlot(Item& t) {
  t.flags |= kKilled;
  ++dead_;
  slots_.remove(slots_.handleAt(t.slot));
}

void TweenManager::drop(Item& t) {
  if (t.flags & kKilled) return;
  if (t.kind.property() == TweenProperty::Sequence) {
    // The steps' tweens go with their sequence; none of them completes.
    std::unique_ptr<SequenceState> q = std::move(cold(t).seq);
    freeSlot(t);
    if (q)
      for (const Step& st : q->steps)
        if (Item* s = find(st.tween)) drop(*s);
    return;
  }
  freeSlot(t);
}

void TweenManager::complete(Item& t) {
  Cold& c = cold(t);
  Callback fn;
  if (ownerAlive(c.completionOwner)) fn = std::move(c.onComplete);
  freeSlot(t);
  if (fn) fn();
}

bool TweenManager::step(Item& t, GameObject* o, double dt, double& left) {
  left = 0;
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
      drop(t);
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
    left = std::max(0.0, t.elapsed - t.duration);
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
  sequences_.clear();
  const size_t n = items_.size();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    // Targets live in separate allocations; fetching a few ahead hides most of the misses.
    if (i + kAhead < n) __builtin_prefetch(world_.resolve(items_[i + kAhead].target));
    Item& t = items_[i];
    if (t.flags & (kKilled | kPaused | kHeld)) continue;
    GameObject* o = world_.resolve(t.target);
    // The target is gone: the tween dies quietly, without its completion.
    if (!o) {
      drop(t);
      continue;
    }
    // Bound tweens and sequences are few; one test keeps them off the common path.
    if (t.flags & (kBound | kSequence)) {
      if ((t.flags & kBound) && !ownerAlive(cold(t).lifeOwner)) {
        drop(t);
        continue;
      }
      if (t.flags & kSequence) {
        sequences_.push_back(slots_.handleAt(t.slot));
        continue;
      }
    }
    double left;
    if (step(t, o, (t.flags & kUnscaled) ? unscaled : scaled, left)) finished_.push_back(i);
  }

  // Completions run after the pass, in tween order; they may start new tweens.
  for (size_t k = 0; k < finished_.size(); ++k) {
    Item& t = items_[finished_[k]];
    if (!(t.flags & kKilled)) complete(t);
  }
  // Sequences run last, each as far as this frame's time takes it.
  for (size_t k = 0; k < sequences_.size(); ++k) runSequence(sequences_[k], scaled, unscaled);

  // Holes are squeezed out once they are a quarter of the array; order is kept, so among tweens
  // of one property the newest still writes last.
  if (dead_ > 64 && dead_ * 4 > items_.size()) compact();
}

void TweenManager::rearm(Item& t) {
  t.flags &= uint8_t(~kStarted);
  t.elapsed = 0;
  t.loopsDone = 0;
  t.delayLeft = cold(t).delay;
}

bool TweenManager::runTweenStep(Handle seq, Handle th, double& dt) {
  Item* t = find(th);
  GameObject* o = t ? world_.resolve(t->target) : nullptr;
  if (!o) {
    // Its tween was killed or lost its target: the sequence ends here, quietly.
    if (Item* s = find(seq)) drop(*s);
    return false;
  }
  // A paused step holds its sequence.
  if (t->flags & kPaused) return false;
  double left = 0;
  const bool done = step(*t, o, dt, left);
  // A value setter may have made tweens and moved both.
  t = find(th);
  Item* s = find(seq);
  if (!s) return false;
  SequenceState& q = *cold(*s).seq;
  if (!t) {
    drop(*s);
    return false;
  }
  if (!done) {
    q.stepTime += dt;
    q.cycleTime += dt;
    return false;
  }
  q.cycleTime += dt - left;
  dt = left;
  // The tween stays for later runs through the steps; its completion runs each time.
  Cold& c = cold(*t);
  Callback fn;
  if (ownerAlive(c.completionOwner)) fn = c.onComplete;
  rearm(*t);
  if (fn) fn();
  return true;
}

void TweenManager::runSequence(Handle h, float scaled, float unscaled) {
  Item* s = find(h);
  if (!s) return;
  double dt = (s->flags & kUnscaled) ? unscaled : scaled;
  // Every turn ends a step or returns; a run through the steps that takes no time is caught
  // below, so the loop always ends.
  for (;;) {
    // Steps run game code, which may make tweens (moving the arrays) or kill this sequence.
    s = find(h);
    if (!s) return;
    SequenceState& q = *cold(*s).seq;
    if (q.current >= q.steps.size()) {
      ++s->loopsDone;
      if (s->loops >= 0 && s->loopsDone >= s->loops) {
        drop(*s);
        return;
      }
      if (s->loops < 0 && q.cycleTime <= kSlack) {
        Log::error("tween: an endless sequence whose steps take no time is stopped");
        drop(*s);
        assert(!"an endless sequence whose steps take no time");
        return;
      }
      q.current = 0;
      q.stepTime = 0;
      q.cycleTime = 0;
      continue;
    }
    Step& st = q.steps[q.current];
    switch (st.type) {
      case Step::Type::Wait: {
        const double need = double(st.seconds) - q.stepTime;
        if (dt + kSlack < need) {
          q.stepTime += dt;
          q.cycleTime += dt;
          return;
        }
        q.cycleTime += std::clamp(need, 0.0, dt);
        dt = std::max(0.0, dt - need);
        ++q.current;
        q.stepTime = 0;
        break;
      }
      case Step::Type::Call: {
        // A copy: the call may add steps or tweens and move the one kept here.
        Callback fn = st.fn;
        ++q.current;
        q.stepTime = 0;
        if (fn) fn();
        break;
      }
      case Step::Type::Tween: {
        const Handle th = st.tween;
        if (!runTweenStep(h, th, dt)) return;
        if (Item* again = find(h)) {
          SequenceState& q2 = *cold(*again).seq;
          ++q2.current;
          q2.stepTime = 0;
        }
        break;
      }
    }
  }
}

bool TweenManager::appendTween(Handle sequence, Handle tween) {
  Item* s = find(sequence);
  Item* t = find(tween);
  if (!s || s->kind.property() != TweenProperty::Sequence) {
    // The chain is gone (its owner with it): its tween must not run on its own.
    if (t) drop(*t);
    return false;
  }
  if (t && ((t->flags & kHeld) || t->kind.property() == TweenProperty::Sequence)) {
    Log::error("tween: a sequence step must be a tween of its own");
    return false;
  }
  // A tween that was never made (its target was missing) stays a step: reaching it ends the
  // sequence, as a chain of completions would end there.
  if (t) {
    t->flags |= kHeld;
    rearm(*t);
  }
  Step st;
  st.type = Step::Type::Tween;
  st.tween = tween;
  cold(*s).seq->steps.push_back(std::move(st));
  return true;
}

void TweenManager::appendWait(Handle sequence, float seconds) {
  Item* s = find(sequence);
  if (!s || s->kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.seconds = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  cold(*s).seq->steps.push_back(std::move(st));
}

void TweenManager::appendCall(Handle sequence, Callback fn) {
  Item* s = find(sequence);
  if (!s || s->kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.type = Step::Type::Call;
  st.fn = std::move(fn);
  cold(*s).seq->steps.push_back(std::move(st));
}

void TweenManager::compact() {
  size_t w = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].flags & kKilled) continue;
    if (w != i) {
      items_[w] = items_[i];
      slots_.at(items_[w].slot).dense = uint32_t(w);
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
  if (Item* t = find(h)) {
    t->delayLeft = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
    cold(*t).delay = t->delayLeft;
  }
}
void TweenManager::setLoops(Handle h, int count, LoopType type) {
  if (Item* t = find(h)) {
    t->loops = count < 0 ? -1 : std::max(1, count);
    t->loopType = type;
  }
}
void TweenManager::setOnComplete(Handle h, Callback fn, TweenOwner owner) {
  if (Item* t = find(h)) {
    Cold& c = cold(*t);
    c.onComplete = std::move(fn);
    c.completionOwner = owner;
  }
}
void TweenManager::bindOwner(Handle h, TweenOwner owner) {
  if (Item* t = find(h)) {
    cold(*t).lifeOwner = owner;
    t->flags |= kBound;
  }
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
  if (!complete || !o || t.kind.property() == TweenProperty::Sequence) {
    drop(t);
    return;
  }
  if (!(t.flags & kStarted)) {
    t.flags |= kStarted;
    if (!begin(t, o)) {
      drop(t);
      return;
    }
  }
  const int total = t.loops < 0 ? 1 : t.loops;
  const bool backwards = t.loopType == LoopType::Yoyo && (total % 2 == 0);
  t.elapsed = t.duration;
  apply(t, o, backwards ? 0.0f : 1.0f);
  this->complete(t);
}

void TweenManager::kill(Handle h, bool complete) {
  if (Cold* s = slots_.get(h)) finish(s->dense, complete);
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
Tween make(TweenProperty p, TweenSpace s, uint8_t axes, GameObject* o, Vec3 to, float seconds,
           float w = 0) {
  TweenManager* m = tm();
  return Tween(m ? m->create({p, s, axes}, o, {to.x, to.y, to.z, w}, seconds) : Handle{});
}
Tween position(TweenSpace s, uint8_t axes, GameObject* o, Vec3 to, float seconds) {
  return make(TweenProperty::Position, s, axes, o, to, seconds);
}
Tween jumpTween(TweenSpace s, GameObject* o, Vec3 to, float power, int jumps, float seconds) {
  Tween t = make(TweenProperty::Jump, s, kAxesXYZ, o, to, seconds);
  if (auto* m = tm()) m->setJump(t.handle(), power, jumps);
  return t;
}
Tween scaleTween(uint8_t axes, GameObject* o, Vec3 to, float seconds) {
  return make(TweenProperty::Scale, TweenSpace::Local, axes, o, to, seconds);
}
constexpr TweenSpace kWorld = TweenSpace::World;
constexpr TweenSpace kLocal = TweenSpace::Local;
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
Tween& Tween::onComplete(const Component* owner, Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn), TweenOwner::of(owner));
  return *this;
}
Tween& Tween::onComplete(const GameObject* owner, Callback fn) {
  if (auto* m = tm()) m->setOnComplete(h_, std::move(fn), TweenOwner::of(owner));
  return *this;
}
Tween& Tween::bind(const Component* owner) {
  if (auto* m = tm()) m->bindOwner(h_, TweenOwner::of(owner));
  return *this;
}
Tween& Tween::bind(const GameObject* owner) {
  if (auto* m = tm()) m->bindOwner(h_, TweenOwner::of(owner));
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

Sequence& Sequence::then(Tween t) {
  if (auto* m = tm()) m->appendTween(h_, t.handle());
  return *this;
}
Sequence& Sequence::wait(float seconds) {
  if (auto* m = tm()) m->appendWait(h_, seconds);
  return *this;
}
Sequence& Sequence::call(Callback fn) {
  if (auto* m = tm()) m->appendCall(h_, std::move(fn));
  return *this;
}
Sequence& Sequence::loops(int count) {
  if (auto* m = tm()) m->setLoops(h_, count, LoopType::Restart);
  return *this;
}
Sequence& Sequence::unscaled(bool on) {
  if (auto* m = tm()) m->setUnscaled(h_, on);
  return *this;
}
bool Sequence::active() const {
  auto* m = tm();
  return m && m->alive(h_);
}
void Sequence::kill() {
  if (auto* m = tm()) m->kill(h_, false);
}
void Sequence::pause() {
  if (auto* m = tm()) m->setPaused(h_, true);
}
void Sequence::play() {
  if (auto* m = tm()) m->setPaused(h_, false);
}

Tween Tweens::move(GameObject* o, Vec3 to, float s) {
  return position(kWorld, kAxesXYZ, o, to, s);
}
Tween Tweens::moveX(GameObject* o, float x, float s) {
  return position(kWorld, kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::moveY(GameObject* o, float y, float s) {
  return position(kWorld, kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::moveZ(GameObject* o, float z, float s) {
  return position(kWorld, kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::localMove(GameObject* o, Vec3 to, float s) {
  return position(kLocal, kAxesXYZ, o, to, s);
}
Tween Tweens::localMoveX(GameObject* o, float x, float s) {
  return position(kLocal, kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::localMoveY(GameObject* o, float y, float s) {
  return position(kLocal, kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::localMoveZ(GameObject* o, float z, float s) {
  return position(kLocal, kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::jump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  return jumpTween(kWorld, o, to, power, jumps, s);
}
Tween Tweens::localJump(GameObject* o, Vec3 to, float power, int jumps, float s) {
  return jumpTween(kLocal, o, to, power, jumps, s);
}
Tween Tweens::rotate(GameObject* o, float d, float s) {
  return make(TweenProperty::Rotation, kWorld, kAxisX, o, {d, 0, 0}, s);
}
Tween Tweens::localRotate(GameObject* o, float d, float s) {
  return make(TweenProperty::Rotation, kLocal, kAxisX, o, {d, 0, 0}, s);
}
Tween Tweens::scale(GameObject* o, float u, float s) {
  return scaleTween(kAxesXYZ, o, {u, u, u}, s);
}
Tween Tweens::scale(GameObject* o, Vec3 to, float s) {
  return scaleTween(kAxesXYZ, o, to, s);
}
Tween Tweens::scaleX(GameObject* o, float x, float s) {
  return scaleTween(kAxisX, o, {x, 0, 0}, s);
}
Tween Tweens::scaleY(GameObject* o, float y, float s) {
  return scaleTween(kAxisY, o, {0, y, 0}, s);
}
Tween Tweens::scaleZ(GameObject* o, float z, float s) {
  return scaleTween(kAxisZ, o, {0, 0, z}, s);
}
Tween Tweens::color(GameObject* o, Color to, float s) {
  return make(TweenProperty::Color, kLocal, kAxesAll, o, {to.r, to.g, to.b}, s, to.a);
}
Tween Tweens::fade(GameObject* o, float alpha, float s) {
  return make(TweenProperty::Color, kLocal, kAxisW, o, {}, s, alpha);
}
Tween Tweens::value(GameObject* owner, float from, float to, float s,
                    InplaceFunction<void(float)> set) {
  TweenManager* m = tm();
  return Tween(m ? m->createValue(owner, from, to, s, std::move(set)) : Handle{});
}

Sequence Tweens::sequence(const Component* owner) {
  TweenManager* m = tm();
  GameObject* o = owner ? owner->gameObject() : nullptr;
  return Sequence(m && o ? m->createSequence(o, TweenOwner::of(owner)) : Handle{});
}
Sequence Tweens::sequence(GameObject* owner) {
  TweenManager* m = tm();
  return Sequence(m ? m->createSequence(owner, TweenOwner::of(owner)) : Handle{});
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
