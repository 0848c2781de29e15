#include "engine/tween_manager.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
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
  // What is left of its delay is in its cold data.
  kDelayed = 128,
};
enum LoopBits : uint8_t { kYoyo = 1, kOdd = 2 };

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

namespace {
// The eases most tweens use, each compiled into the frame's pass; the same formulas as
// evaluateEase on [0, 1].
constexpr Ease kPassEases[] = {Ease::Linear, Ease::OutQuad, Ease::InQuad, Ease::InQuint};
template <Ease E>
inline float easeOnUnit(float t) {
  if constexpr (E == Ease::Linear) {
    return t;
  } else if constexpr (E == Ease::OutQuad) {
    return 1 - (1 - t) * (1 - t);
  } else if constexpr (E == Ease::InQuad) {
    return t * t;
  } else {
    static_assert(E == Ease::InQuint);
    return t * t * t * t * t;
  }
}
inline float easeInPass(Ease e, float t) {
  // For the four above a clamp gives what evaluateEase gives at and past both ends, without a
  // branch.
  t = t > 0 ? t : 0.0f;
  t = t < 1 ? t : 1.0f;
  switch (e) {
    case Ease::Linear:
      return easeOnUnit<Ease::Linear>(t);
    case Ease::OutQuad:
      return easeOnUnit<Ease::OutQuad>(t);
    case Ease::InQuad:
      return easeOnUnit<Ease::InQuad>(t);
    case Ease::InQuint:
      return easeOnUnit<Ease::InQuint>(t);
    default:
      return evaluateEase(e, t);
  }
}

constexpr uint8_t rootCode(TweenProperty p, uint8_t axes) {
  return TweenKind(p, TweenSpace::World, axes).bits();
}
constexpr uint8_t kSpaceBit = TweenKind(TweenProperty::Position, TweenSpace::Local, 0).bits();
// The root kinds that, with each of the eases above, have a body of their own in the pass.
constexpr uint8_t kPassKinds[] = {
    rootCode(TweenProperty::Position, kAxesXYZ), rootCode(TweenProperty::Position, kAxisX),
    rootCode(TweenProperty::Position, kAxisY),   rootCode(TweenProperty::Jump, kAxesXYZ),
    rootCode(TweenProperty::Rotation, kAxisX),   rootCode(TweenProperty::Scale, kAxesXYZ),
};
constexpr size_t kPassEaseCount = std::size(kPassEases);
// The body the pass steps a root tween in sits above the two loop bits of its record, so one
// switch on that byte picks the body, the clock and the direction: 0 for a kind never written to
// a placement, then by clock (scaled, unscaled) one shared by the other root kinds and eases, and
// one for each kind and ease above.
constexpr int kBodyShift = 2;
constexpr uint8_t kSharedBody = 1;
constexpr uint8_t ownBody(size_t kind, size_t ease, bool unscaled) {
  return uint8_t(3 + 2 * (kind * kPassEaseCount + ease) + unscaled);
}
static_assert(ownBody(std::size(kPassKinds), 0, false) <= 256 >> kBodyShift);
// The pass's switch names the bodies from here up to the top of the byte as unused.
static_assert(ownBody(std::size(kPassKinds), 0, false) == 51 && 256 >> kBodyShift == 64);
// Where a root code stands in kPassKinds and an ease in kPassEases, or 0xff; made at compile time
// so that making a tween does not search.
template <typename T, size_t N>
constexpr std::array<uint8_t, 256> placesOf(const T (&list)[N]) {
  std::array<uint8_t, 256> at{};
  at.fill(0xff);
  for (size_t k = 0; k < N; ++k) at[uint8_t(list[k])] = uint8_t(k);
  return at;
}
constexpr std::array<uint8_t, 256> kPassKindAt = placesOf(kPassKinds);
constexpr std::array<uint8_t, 256> kPassEaseAt = placesOf(kPassEases);
// Up to this many seconds a cycle's progress, short of its end by the slack, stays below 1
// through the roundings of single precision, so a body of its own needs no ceiling on it.
constexpr float kOwnBodyLongest = 2;
constexpr uint8_t bodyOf(TweenKind k, Ease e, bool unscaled, float seconds) {
  if (k.property() >= TweenProperty::Color) return 0;
  const uint8_t kind = kPassKindAt[uint8_t(k.bits() & ~kSpaceBit)];
  const uint8_t ease = kPassEaseAt[uint8_t(e)];
  if (kind == 0xff || ease == 0xff || !(seconds <= kOwnBodyLongest))
    return uint8_t(kSharedBody + unscaled);
  return ownBody(kind, ease, unscaled);
}
constexpr TweenKind kScaleAll{TweenProperty::Scale, TweenSpace::Local, kAxesXYZ};
static_assert(bodyOf(kScaleAll, Ease::InQuint, true, 1) == ownBody(5, 3, true));
static_assert(bodyOf(kScaleAll, Ease::InQuint, true, 3) == kSharedBody + 1);
static_assert(bodyOf({TweenProperty::Scale, TweenSpace::Local, kAxisX}, Ease::InQuint, false, 1) ==
              kSharedBody);
static_assert(bodyOf({TweenProperty::Color, TweenSpace::Local, kAxesAll}, Ease::Linear, false, 1) ==
              0);
// Below this many tweens their records and placements stay in cache, and fetching ahead only
// costs instructions.
constexpr size_t kFetchAheadFrom = 8192;
// What the kinds never written to a placement name instead: no generation matches it, so the
// pass's test for a live root sends them on to their full step, and nothing writes it.
detail::Placement gNoPlacement;
// How many tweens ahead the pass fetches a placement.
constexpr size_t kFetchDistance = 8;
}  // namespace

TweenManager::TweenManager(World& world) : world_(world) {}

void TweenManager::reserve(size_t n) {
  hot_.reserve(n);
  ends_.reserve(n);
  onComplete_.reserve(n);
  slotOf_.reserve(n);
  placeOf_.reserve(n);
  slots_.reserve(n);
  finished_.reserve(n);
  sequences_.reserve(n);
}

Handle TweenManager::create(TweenKind kind, GameObject* target, const float (&to)[4],
                            float seconds) {
  if (!target) return {};
  // Negative, NaN and endless lengths all end at once.
  if (!(seconds >= 0 && seconds <= std::numeric_limits<float>::max())) seconds = 0;
  const Handle th = target->handle();
  if (th.index >= perTarget_.size()) perTarget_.resize(size_t(th.index) + 1, 0);
  uint32_t& ofTarget = perTarget_[th.index];
  detail::Placement& pl = world_.placement(th.index);
  size_t i;
  // Among many tweens these arrays are far from cache, so a place taken over keeps what it holds
  // already: the slot just freed, which the pool hands out again, and the placement of the same
  // target, named unless the kind writes none.
  bool sameSlot = false, samePlace = false;
  const uint8_t body = bodyOf(kind, kDefaultEase, false, seconds);
  // The next tween of a target whose completion is running takes the place it leaves, unless
  // that could change what it runs after or before: another tween of the target, or a parent or
  // child whose placement its own depends on or feeds. A live root says so in its placement.
  if (reuse_ != kNone && hot_[reuse_].target == th && ofTarget == 0 && pl.rootGen == th.gen &&
      target->childCount() == 0) {
    i = reuse_;
    --dead_;
    sameSlot = true;
    samePlace = ((hot_[i].loop >> kBodyShift) != 0) == (body != 0);
  } else {
    i = hot_.size();
    hot_.emplace_back();
    ends_.emplace_back();
    onComplete_.emplace_back();
    slotOf_.push_back(0);
    placeOf_.push_back(nullptr);
  }
  reuse_ = kNone;
  ++ofTarget;
  const Handle h = slots_.add();
  slots_.at(h.index).dense = uint32_t(i);
  if (!sameSlot || h.index != reuseSlot_) slotOf_[i] = h.index;
  hot_[i] = Hot{.target = th,
                .duration = seconds,
                .invDuration = seconds > 0 ? 1 / seconds : 0,
                .kind = kind,
                .loop = uint8_t(body << kBodyShift)};
  // A jump makes one hop unless told otherwise.
  const float fourth = kind.property() == TweenProperty::Jump ? 1 : to[3];
  ends_[i] = Ends{.from = {0, 0, 0, 0}, .to = {to[0], to[1], to[2], fourth}};
  // Last: a store of a pointer makes the compiler read every array's start again.
  if (!samePlace) placeOf_[i] = body != 0 ? &pl : &gNoPlacement;
  return h;
}

Handle TweenManager::createValue(GameObject* owner, float from, float to, float seconds,
                                 InplaceFunction<void(float)> set) {
  const Handle h =
      create({TweenProperty::Value, TweenSpace::Local, kAxisX}, owner, {to, 0, 0, 0}, seconds);
  if (const size_t i = find(h); i != kNone) {
    ends_[i].from[0] = from;
    extra(i).setter = std::move(set);
  }
  return h;
}

Handle TweenManager::createSequence(GameObject* target, TweenOwner owner) {
  const Handle h = create({TweenProperty::Sequence, TweenSpace::Local, 0}, target, {0, 0, 0, 0}, 0);
  if (const size_t i = find(h); i != kNone) {
    hot_[i].flags |= kStarted | kSequence;
    Cold& c = cold(i);
    extra(i).seq = std::make_unique<SequenceState>();
    if (owner.kind == TweenOwner::Kind::Component) {
      c.lifeOwner = owner;
      hot_[i].flags |= kBound;
    }
  }
  return h;
}

namespace {
// Shortest way round, like a real dial.
void turnShortWay(float (&from)[4], float (&to)[4]) {
  float delta = std::fmod(to[0] - from[0], 360.0f);
  if (delta > 180) delta -= 360;
  if (delta <= -180) delta += 360;
  to[0] = from[0] + delta;
}

// The hop height of a jump at its linear progress through time.
inline float jumpLift(float elapsed, float duration, float invDuration, float power, float jumps) {
  // The arc follows linear time so every hop is a clean parabola; it ends on the path.
  if (!(elapsed < duration)) return 0;
  const float x = std::max(0.0f, elapsed * invDuration) * jumps;
  // x is never negative, so truncation is its floor.
  const float hop = x - float(int64_t(x));
  return power * 4 * hop * (1 - hop);
}
}  // namespace

void TweenManager::read(size_t i, GameObject* o, float (&v)[4]) {
  const TweenKind kind = hot_[i].kind;
  const bool local = kind.space() == TweenSpace::Local;
  switch (kind.property()) {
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

bool TweenManager::begin(size_t i, GameObject* o) {
  const TweenProperty p = hot_[i].kind.property();
  if (p == TweenProperty::Color && !o->getComponent<ColorTarget>()) return false;
  Ends& v = ends_[i];
  // A value tween's start was given when it was made.
  if (p != TweenProperty::Value) read(i, o, v.from);
  if (p == TweenProperty::Rotation) turnShortWay(v.from, v.to);
  return true;
}

void TweenManager::beginRoot(size_t i, const detail::Placement& pl) {
  Ends& v = ends_[i];
  switch (hot_[i].kind.property()) {
    case TweenProperty::Position:
    case TweenProperty::Jump:
      v.from[0] = pl.position.x, v.from[1] = pl.position.y, v.from[2] = pl.position.z;
      return;
    case TweenProperty::Rotation:
      v.from[0] = pl.rotation;
      turnShortWay(v.from, v.to);
      return;
    case TweenProperty::Scale:
      v.from[0] = pl.scale.x, v.from[1] = pl.scale.y, v.from[2] = pl.scale.z;
      return;
    default:
      return;
  }
}

template <uint8_t Bits>
void TweenManager::applyAs(TweenManager& m, size_t i, GameObject* o, float e) {
  constexpr TweenKind kind = TweenKind::fromBits(Bits);
  constexpr TweenProperty property = kind.property();
  constexpr uint8_t axes = kind.axes();
  constexpr bool local = kind.space() == TweenSpace::Local;
  const Ends& v = m.ends_[i];
  auto at = [&](int k) { return v.from[k] + (v.to[k] - v.from[k]) * e; };
  // The axes the tween drives take their value; the others keep what they have.
  auto merged = [&](Vec3 now) {
    return Vec3{axes & kAxisX ? at(0) : now.x, axes & kAxisY ? at(1) : now.y,
                axes & kAxisZ ? at(2) : now.z};
  };
  if constexpr (property == TweenProperty::Position || property == TweenProperty::Jump) {
    Vec3 p = merged(axes == kAxesXYZ ? Vec3{} : local ? o->localPosition() : o->position());
    if constexpr (property == TweenProperty::Jump) {
      const Hot& t = m.hot_[i];
      p.y += jumpLift(float(t.elapsed), t.duration, t.invDuration, v.from[3], v.to[3]);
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
    // A copy: the setter may make tweens, and the pool that holds it may grow under the call.
    if (auto set = m.extra(i).setter) set(at(0));
  }
}

void TweenManager::apply(size_t i, GameObject* o, float e) {
  // One body for every kind, compiled once per kind, so no kind pays for another's choices.
  using Fn = void (*)(TweenManager&, size_t, GameObject*, float);
  static constexpr auto kByKind = []<size_t... B>(std::index_sequence<B...>) {
    return std::array<Fn, sizeof...(B)>{&applyAs<uint8_t(B)>...};
  }
  (std::make_index_sequence<256>{});
  kByKind[hot_[i].kind.bits()](*this, i, o, e);
}

namespace {
// Four floats worked on together.
using Lanes = float __attribute__((vector_size(16)));

// What applyAs does for a root, straight into its placement: world and local values agree.
template <uint8_t Bits>
inline void placeAs(float elapsed, const float* from, const float* to, float duration,
                    float invDuration, detail::Placement& pl, float e) {
  constexpr TweenKind kind = TweenKind::fromBits(Bits);
  constexpr TweenProperty property = kind.property();
  constexpr uint8_t axes = kind.axes();
  auto at = [&](int k) { return from[k] + (to[k] - from[k]) * e; };
  if constexpr (property == TweenProperty::Rotation) {
    pl.rotation = at(0);
  } else {
    static_assert(property < TweenProperty::Color);
    Vec3& now = property == TweenProperty::Scale ? pl.scale : pl.position;
    if constexpr (axes == kAxesXYZ) {
      // All three axes at once, each lane the same sum as at() makes.
      Lanes f, t;
      std::memcpy(&f, from, sizeof f);
      std::memcpy(&t, to, sizeof t);
      const Lanes v = f + (t - f) * e;
      now.x = v[0];
      if constexpr (property == TweenProperty::Jump) {
        now.y = v[1] + jumpLift(elapsed, duration, invDuration, from[3], to[3]);
      } else {
        now.y = v[1];
      }
      now.z = v[2];
      return;
    }
    if constexpr (axes & kAxisX) now.x = at(0);
    if constexpr (property == TweenProperty::Jump) {
      now.y = at(1) + jumpLift(elapsed, duration, invDuration, from[3], to[3]);
    } else if constexpr (axes & kAxisY) {
      now.y = at(1);
    }
    if constexpr (axes & kAxisZ) now.z = at(2);
  }
}

}  // namespace

// A root takes world and local values alike, so only the property and the axes choose the body.
// The ones tweens use are each compiled on their own; the rest share one that tests the axes.
inline void TweenManager::placeRoot(const Hot& t, const Ends& v, detail::Placement& pl, float e) {
  using P = TweenProperty;
  const float elapsed = float(t.elapsed);
  switch (uint8_t(t.kind.bits() & ~kSpaceBit)) {
#define HH_PLACE(p, axes) \
  case rootCode(p, axes): \
    return placeAs<rootCode(p, axes)>(elapsed, v.from, v.to, t.duration, t.invDuration, pl, e)
    HH_PLACE(P::Position, kAxesXYZ);
    HH_PLACE(P::Position, kAxisX);
    HH_PLACE(P::Position, kAxisY);
    HH_PLACE(P::Jump, kAxesXYZ);
    HH_PLACE(P::Rotation, kAxisX);
    HH_PLACE(P::Scale, kAxesXYZ);
#undef HH_PLACE
    default:
      break;
  }
  const TweenProperty property = t.kind.property();
  const uint8_t axes = t.kind.axes();
  auto at = [&](int k) { return v.from[k] + (v.to[k] - v.from[k]) * e; };
  if (property == TweenProperty::Rotation) {
    pl.rotation = at(0);
    return;
  }
  Vec3& now = property == TweenProperty::Scale ? pl.scale : pl.position;
  if (axes & kAxisX) now.x = at(0);
  if (axes & kAxisY) now.y = at(1);
  if (axes & kAxisZ) now.z = at(2);
  if (property == TweenProperty::Jump)
    now.y += jumpLift(elapsed, t.duration, t.invDuration, v.from[3], v.to[3]);
}

void TweenManager::chooseBody(Hot& t) {
  const uint8_t body = bodyOf(t.kind, t.ease, t.flags & kUnscaled, t.duration);
  t.loop = uint8_t((t.loop & (kYoyo | kOdd)) | body << kBodyShift);
}

template <uint8_t Code, Ease E, bool Reversed>
[[gnu::always_inline]] inline bool TweenManager::runRoot(Hot& t, const Ends& v,
                                                         detail::Placement& pl, double dt) {
  const double e = t.elapsed + dt;
  if (!(e + kSlack < t.duration)) [[unlikely]]
    return false;
  t.elapsed = e;
  float p = float(e) * t.invDuration;
  // Below 0 only by a rounding, just after a delay; below 1 for any cycle this body runs.
  p = p > 0 ? p : 0.0f;
  if constexpr (Reversed) p = 1 - p;
  placeAs<Code>(float(e), v.from, v.to, t.duration, t.invDuration, pl, easeOnUnit<E>(p));
  return true;
}

[[gnu::always_inline]] inline bool TweenManager::passRoot(Hot& t, const Ends& v,
                                                          detail::Placement& pl, double scaled,
                                                          double unscaled) {
  switch (t.loop) {
#define HH_BODY(k, e, u)                                                                  \
  case ownBody(k, e, u) << kBodyShift:                                                    \
  case ownBody(k, e, u) << kBodyShift | kYoyo:                                            \
  case ownBody(k, e, u) << kBodyShift | kOdd:                                             \
    return runRoot<kPassKinds[k], kPassEases[e], false>(t, v, pl, u ? unscaled : scaled); \
  case ownBody(k, e, u) << kBodyShift | kYoyo | kOdd:                                     \
    return runRoot<kPassKinds[k], kPassEases[e], true>(t, v, pl, u ? unscaled : scaled)
#define HH_EASE(k, e) \
  HH_BODY(k, e, 0);   \
  HH_BODY(k, e, 1)
#define HH_KIND(k) \
  HH_EASE(k, 0);   \
  HH_EASE(k, 1);   \
  HH_EASE(k, 2);   \
  HH_EASE(k, 3)
    HH_KIND(0);
    HH_KIND(1);
    HH_KIND(2);
    HH_KIND(3);
    HH_KIND(4);
    HH_KIND(5);
#undef HH_KIND
#undef HH_EASE
#undef HH_BODY
    // Every other value of the byte is named too, so the jump needs no test of its range.
#define HH_SHARED(b)                     \
  case (b) << kBodyShift:                \
  case (b) << kBodyShift | kYoyo:        \
  case (b) << kBodyShift | kOdd:         \
  case (b) << kBodyShift | kYoyo | kOdd: \
    break
    HH_SHARED(0);
    HH_SHARED(kSharedBody);
    HH_SHARED(kSharedBody + 1);
    HH_SHARED(51);
    HH_SHARED(52);
    HH_SHARED(53);
    HH_SHARED(54);
    HH_SHARED(55);
    HH_SHARED(56);
    HH_SHARED(57);
    HH_SHARED(58);
    HH_SHARED(59);
    HH_SHARED(60);
    HH_SHARED(61);
    HH_SHARED(62);
    HH_SHARED(63);
#undef HH_SHARED
    default:
      __builtin_unreachable();
  }
  const double e = t.elapsed + ((t.flags & kUnscaled) ? unscaled : scaled);
  if (!(e + kSlack < t.duration)) return false;
  t.elapsed = e;
  float p = float(e) * t.invDuration;
  if ((t.loop & (kYoyo | kOdd)) == (kYoyo | kOdd)) p = 1 - p;
  placeRoot(t, v, pl, easeInPass(t.ease, p));
  return true;
}

// Every completion runs it: inline, so the frame's completion loop makes no calls of its own.
[[gnu::always_inline]] inline void TweenManager::freeSlot(size_t i) {
  freeSlot(i, hot_[i].target.index, slotOf_[i]);
}

[[gnu::always_inline]] inline void TweenManager::freeSlot(size_t i, uint32_t target,
                                                          uint32_t slot) {
  hot_[i].flags |= kKilled;
  ++dead_;
  --perTarget_[target];
  onComplete_[i] = nullptr;
  const Handle x = slots_.at(slot).extra;
  slots_.release(slot);
  if (!x.null()) extras_.remove(x);
}

[[gnu::always_inline]] inline Callback TweenManager::takeCompletion(size_t i) {
  return takeCompletion(i, slotOf_[i]);
}

[[gnu::always_inline]] inline Callback TweenManager::takeCompletion(size_t i, uint32_t slot) {
  Callback& fn = onComplete_[i];
  if (!fn || !ownerAlive(slots_.at(slot).completionOwner)) return {};
  return std::move(fn);
}

void TweenManager::drop(size_t i) {
  if (hot_[i].flags & kKilled) return;
  if (hot_[i].kind.property() == TweenProperty::Sequence) {
    // The steps' tweens go with their sequence; none of them completes.
    std::unique_ptr<SequenceState> q = std::move(extra(i).seq);
    freeSlot(i);
    if (q)
      for (const Step& st : q->steps)
        if (const size_t s = find(st.tween); s != kNone) drop(s);
    return;
  }
  freeSlot(i);
}

void TweenManager::complete(size_t i) {
  const Callback fn = takeCompletion(i);
  freeSlot(i);
  if (fn) fn();
}

int TweenManager::loopsDone(size_t i) {
  const Hot& t = hot_[i];
  const int loops = cold(i).loops;
  return t.loopsLeft < 0 ? -1 - t.loopsLeft : std::max(0, loops - t.loopsLeft);
}

bool TweenManager::step(size_t i, GameObject* o, double dt, double& left) {
  left = 0;
  if (hot_[i].flags & kDelayed) {
    Cold& c = cold(i);
    c.delayLeft -= float(dt);
    if (c.delayLeft > kSlack) return false;
    dt = -double(c.delayLeft);
    c.delayLeft = 0;
    hot_[i].flags &= uint8_t(~kDelayed);
  }
  if (!(hot_[i].flags & kStarted)) {
    hot_[i].flags |= kStarted;
    if (!begin(i, o)) {
      Log::error("tween: " + o->name() + " has nothing to colour");
      drop(i);
      return false;
    }
  }
  float eased;
  const bool done = advance(i, dt, left, eased);
  apply(i, o, eased);
  return done;
}

bool TweenManager::advance(size_t i, double dt, double& left, float& eased) {
  Hot& t = hot_[i];
  t.elapsed += dt;
  bool done = false;
  if (t.duration <= 0) {
    const int loops = cold(i).loops;
    if (loops < 0) Log::error("tween: an endless loop of zero length ends at once");
    // As if every cycle had run: one for an endless tween.
    const bool odd = (loops < 0 ? 1 : loops) % 2 == 1;
    t.loop = uint8_t(odd ? (t.loop | kOdd) : (t.loop & ~kOdd));
    done = true;
  } else {
    // Time left over at the end of a cycle carries into the next one.
    while (t.elapsed + kSlack >= t.duration) {
      t.loop ^= kOdd;
      if (t.loopsLeft > 0) {
        if (--t.loopsLeft == 0) {
          done = true;
          break;
        }
      } else if (t.loopsLeft > INT32_MIN) {
        --t.loopsLeft;
      }
      t.elapsed = std::max(0.0, t.elapsed - t.duration);
    }
  }
  if (done) {
    left = std::max(0.0, t.elapsed - t.duration);
    t.elapsed = t.duration;
    eased = (t.loop & kYoyo) && !(t.loop & kOdd) ? 0.0f : 1.0f;
    return true;
  }
  float p = float(t.elapsed * t.invDuration);
  if ((t.loop & kYoyo) && (t.loop & kOdd)) p = 1 - p;
  eased = evaluateEase(t.ease, p);
  return false;
}

bool TweenManager::passSlow(size_t i, float dt) {
  const uint8_t f = hot_[i].flags;
  GameObject* o = world_.resolve(hot_[i].target);
  // The target is gone: the tween dies quietly, without its completion.
  if (!o) {
    drop(i);
    return false;
  }
  // Bound tweens and sequences are few; one test keeps them off the common path.
  if (f & (kBound | kSequence)) {
    if ((f & kBound) && !ownerAlive(cold(i).lifeOwner)) {
      drop(i);
      return false;
    }
    if (f & kSequence) {
      sequences_.push_back(handleAt(i));
      return false;
    }
  }
  double left;
  if (step(i, o, dt, left)) finished(i);
  return true;
}

void TweenManager::runCompletions(bool fetchAhead) {
  // A completion reads its callback, its cold data, its target's count, placement and object, far
  // apart in memory: among many tweens they are fetched ahead in two steps, the object once its
  // slot is in.
  constexpr size_t kAheadSlots = 16, kAheadObject = 8;
  const size_t done = finished_.size();
  if (fetchAhead)
    for (size_t k = 0; k < std::min(done, kAheadSlots); ++k)
      world_.prefetchSlot(finished_[k].target);
  for (size_t k = 0; k < done; ++k) {
    if (fetchAhead && k + kAheadSlots < done) {
      const Finished& f = finished_[k + kAheadSlots];
      // Callbacks and slots sit one to a line; the records were read by the pass long before.
      __builtin_prefetch(&onComplete_[f.dense]);
      __builtin_prefetch(&hot_[f.dense], 1);
      __builtin_prefetch(&ends_[f.dense], 1);
      __builtin_prefetch(&slots_.at(f.slot), 1);
      __builtin_prefetch(&perTarget_[f.target], 1);
      __builtin_prefetch(&world_.placement(f.target));
      world_.prefetchSlot(f.target);
    }
    if (fetchAhead && k + kAheadObject < done)
      world_.prefetchObject(finished_[k + kAheadObject].target);
    const Finished f = finished_[k];
    const size_t i = f.dense;
    if (hot_[i].flags & kKilled) continue;
    // Out of the array before it runs: what it starts may take this place or move the array.
    const Callback fn = takeCompletion(i, f.slot);
    freeSlot(i, f.target, f.slot);
    if (!fn) continue;
    // "When done, start again": the tween the completion starts on its target takes this place.
    reuse_ = i;
    reuseSlot_ = f.slot;
    fn();
    reuse_ = kNone;
  }
}

template <bool FetchAhead>
void TweenManager::passRange(size_t from, size_t to, float scaled, float unscaled) {
  // Game code the slow path runs may make tweens, moving the arrays: they are read again after
  // each.
  Hot* hot = hot_.data();
  const Ends* ends = ends_.data();
  detail::Placement* const* place = placeOf_.data();
  const double scaledTime = scaled, unscaledTime = unscaled;
  for (size_t i = from; i < to; ++i) {
    // The records stream in; the placements they name are fetched a few tweens ahead.
    if constexpr (FetchAhead) __builtin_prefetch(place[i + kFetchDistance], 1);
    Hot& t = hot[i];
    const uint8_t f = t.flags;
    // The common case: a running tween, mid-cycle, on a live root, writes its placement in the
    // body its kind, ease and clock chose, and is done; everything else takes the full step below.
    if ((f & ~(kUnscaled | kStarted)) == 0) [[likely]] {
      detail::Placement& pl = *place[i];
      if (pl.rootGen == t.target.gen) [[likely]] {
        if (!(f & kStarted)) {
          t.flags |= kStarted;
          beginRoot(i, pl);
        }
        if (!passRoot(t, ends[i], pl, scaledTime, unscaledTime)) [[unlikely]] {
          double left;
          float eased;
          if (advance(i, (f & kUnscaled) ? unscaled : scaled, left, eased)) finished(i);
          placeRoot(t, ends[i], pl, eased);
        }
        continue;
      }
    }
    if ((f & (kKilled | kPaused | kHeld)) || !passSlow(i, (f & kUnscaled) ? unscaled : scaled))
      continue;
    hot = hot_.data();
    ends = ends_.data();
    place = placeOf_.data();
  }
}

void TweenManager::update(float scaled, float unscaled) {
  finished_.clear();
  sequences_.clear();
  // Tweens made during the pass wait for the next frame.
  const size_t n = hot_.size();
  const size_t ahead = n >= kFetchAheadFrom ? n - kFetchDistance : 0;
  passRange<true>(0, ahead, scaled, unscaled);
  passRange<false>(ahead, n, scaled, unscaled);

  // Completions run after the pass, in the pass's order; they may start new tweens.
  runCompletions(n >= kFetchAheadFrom);
  // Sequences run last, each as far as this frame's time takes it.
  for (size_t k = 0; k < sequences_.size(); ++k) runSequence(sequences_[k], scaled, unscaled);

  // Holes are squeezed out once they are a quarter of the array; order is kept, so among tweens
  // of one property the newest still writes last.
  if (dead_ > 64 && dead_ * 4 > hot_.size()) compact();
}

void TweenManager::rearm(size_t i) {
  Hot& t = hot_[i];
  Cold& c = cold(i);
  t.flags &= uint8_t(~(kStarted | kDelayed));
  t.elapsed = 0;
  t.loopsLeft = c.loops < 0 ? -1 : c.loops;
  t.loop &= uint8_t(~kOdd);
  c.delayLeft = c.delay;
  if (c.delayLeft > 0) t.flags |= kDelayed;
}

bool TweenManager::runTweenStep(Handle seq, Handle th, double& dt) {
  size_t t = find(th);
  GameObject* o = t != kNone ? world_.resolve(hot_[t].target) : nullptr;
  if (!o) {
    // Its tween was killed or lost its target: the sequence ends here, quietly.
    if (const size_t s = find(seq); s != kNone) drop(s);
    return false;
  }
  // A paused step holds its sequence.
  if (hot_[t].flags & kPaused) return false;
  double left = 0;
  const bool done = step(t, o, dt, left);
  // A value setter may have made tweens and moved both.
  t = find(th);
  const size_t s = find(seq);
  if (s == kNone) return false;
  SequenceState& q = *extra(s).seq;
  if (t == kNone) {
    drop(s);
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
  Callback fn;
  if (ownerAlive(cold(t).completionOwner)) fn = onComplete_[t];
  rearm(t);
  if (fn) fn();
  return true;
}

void TweenManager::runSequence(Handle h, float scaled, float unscaled) {
  size_t s = find(h);
  if (s == kNone) return;
  double dt = (hot_[s].flags & kUnscaled) ? unscaled : scaled;
  // Every turn ends a step or returns; a run through the steps that takes no time is caught
  // below, so the loop always ends.
  for (;;) {
    // Steps run game code, which may make tweens (moving the arrays) or kill this sequence.
    s = find(h);
    if (s == kNone) return;
    SequenceState& q = *extra(s).seq;
    if (q.current >= q.steps.size()) {
      Hot& t = hot_[s];
      const bool endless = t.loopsLeft < 0;
      if (!endless && --t.loopsLeft <= 0) {
        drop(s);
        return;
      }
      if (endless && t.loopsLeft > INT32_MIN) --t.loopsLeft;
      if (endless && q.cycleTime <= kSlack) {
        Log::error("tween: an endless sequence whose steps take no time is stopped");
        drop(s);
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
        if (const size_t again = find(h); again != kNone) {
          SequenceState& q2 = *extra(again).seq;
          ++q2.current;
          q2.stepTime = 0;
        }
        break;
      }
    }
  }
}

bool TweenManager::appendTween(Handle sequence, Handle tween) {
  const size_t s = find(sequence);
  const size_t t = find(tween);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) {
    // The chain is gone (its owner with it): its tween must not run on its own.
    if (t != kNone) drop(t);
    return false;
  }
  if (t != kNone &&
      ((hot_[t].flags & kHeld) || hot_[t].kind.property() == TweenProperty::Sequence)) {
    Log::error("tween: a sequence step must be a tween of its own");
    return false;
  }
  // A tween that was never made (its target was missing) stays a step: reaching it ends the
  // sequence, as a chain of completions would end there.
  if (t != kNone) {
    hot_[t].flags |= kHeld;
    rearm(t);
  }
  Step st;
  st.type = Step::Type::Tween;
  st.tween = tween;
  extra(s).seq->steps.push_back(std::move(st));
  return true;
}

void TweenManager::appendWait(Handle sequence, float seconds) {
  const size_t s = find(sequence);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.seconds = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  extra(s).seq->steps.push_back(std::move(st));
}

void TweenManager::appendCall(Handle sequence, Callback fn) {
  const size_t s = find(sequence);
  if (s == kNone || hot_[s].kind.property() != TweenProperty::Sequence) return;
  Step st;
  st.type = Step::Type::Call;
  st.fn = std::move(fn);
  extra(s).seq->steps.push_back(std::move(st));
}

void TweenManager::compact() {
  size_t w = 0;
  for (size_t i = 0; i < hot_.size(); ++i) {
    if (hot_[i].flags & kKilled) continue;
    if (w != i) {
      hot_[w] = hot_[i];
      ends_[w] = ends_[i];
      onComplete_[w] = std::move(onComplete_[i]);
      slotOf_[w] = slotOf_[i];
      placeOf_[w] = placeOf_[i];
      slots_.at(slotOf_[w]).dense = uint32_t(w);
    }
    ++w;
  }
  hot_.resize(w);
  ends_.resize(w);
  onComplete_.resize(w);
  slotOf_.resize(w);
  placeOf_.resize(w);
  dead_ = 0;
}

void TweenManager::setEase(Handle h, Ease e) {
  if (const size_t i = find(h); i != kNone) {
    hot_[i].ease = e;
    chooseBody(hot_[i]);
  }
}
void TweenManager::setDelay(Handle h, float d) {
  if (const size_t i = find(h); i != kNone) {
    Cold& c = cold(i);
    c.delayLeft = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
    c.delay = c.delayLeft;
    hot_[i].flags = c.delayLeft > 0 ? (hot_[i].flags | kDelayed) : (hot_[i].flags & ~kDelayed);
  }
}
void TweenManager::setLoops(Handle h, int count, LoopType type) {
  if (const size_t i = find(h); i != kNone) {
    const int done = loopsDone(i);
    Hot& t = hot_[i];
    const int loops = count < 0 ? -1 : std::max(1, count);
    cold(i).loops = loops;
    // Cycles already run count against the new total, as the next cycle's end will tell.
    t.loopsLeft = loops < 0 ? -1 - done : std::max(1, loops - done);
    t.loop = type == LoopType::Yoyo ? (t.loop | kYoyo) : (t.loop & ~kYoyo);
  }
}
void TweenManager::setOnComplete(Handle h, Callback&& fn, TweenOwner owner) {
  Cold* c = slots_.get(h);
  if (!c || (hot_[c->dense].flags & kKilled)) return;
  onComplete_[c->dense] = std::move(fn);
  c->completionOwner = owner;
}
void TweenManager::bindOwner(Handle h, TweenOwner owner) {
  if (const size_t i = find(h); i != kNone) {
    cold(i).lifeOwner = owner;
    hot_[i].flags |= kBound;
  }
}
void TweenManager::setUnscaled(Handle h, bool on) {
  if (const size_t i = find(h); i != kNone) {
    hot_[i].flags = on ? (hot_[i].flags | kUnscaled) : (hot_[i].flags & ~kUnscaled);
    chooseBody(hot_[i]);
  }
}
void TweenManager::setJump(Handle h, float power, int jumps) {
  if (const size_t i = find(h); i != kNone) {
    ends_[i].from[3] = std::isfinite(power) ? power : 0;
    ends_[i].to[3] = float(std::max(1, jumps));
  }
}
bool TweenManager::alive(Handle h) const {
  return find(h) != kNone;
}
bool TweenManager::paused(Handle h) const {
  const size_t i = find(h);
  return i != kNone && (hot_[i].flags & kPaused);
}
float TweenManager::elapsed(Handle h) const {
  const size_t i = find(h);
  return i != kNone ? float(hot_[i].elapsed) : 0;
}
void TweenManager::setPaused(Handle h, bool p) {
  if (const size_t i = find(h); i != kNone)
    hot_[i].flags = p ? (hot_[i].flags | kPaused) : (hot_[i].flags & ~kPaused);
}

void TweenManager::finish(size_t i, bool complete) {
  if (hot_[i].flags & kKilled) return;
  GameObject* o = world_.resolve(hot_[i].target);
  if (!complete || !o || hot_[i].kind.property() == TweenProperty::Sequence) {
    drop(i);
    return;
  }
  if (!(hot_[i].flags & kStarted)) {
    hot_[i].flags |= kStarted;
    if (!begin(i, o)) {
      drop(i);
      return;
    }
  }
  const int loops = cold(i).loops;
  const int total = loops < 0 ? 1 : loops;
  const bool backwards = (hot_[i].loop & kYoyo) && (total % 2 == 0);
  hot_[i].elapsed = hot_[i].duration;
  apply(i, o, backwards ? 0.0f : 1.0f);
  this->complete(i);
}

void TweenManager::kill(Handle h, bool complete) {
  if (Cold* s = slots_.get(h)) finish(s->dense, complete);
}

int TweenManager::killTarget(Handle target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < hot_.size(); ++i)
    if (!(hot_[i].flags & kKilled) && hot_[i].target == target) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::pauseTarget(Handle target, bool p) {
  int n = 0;
  for (Hot& t : hot_)
    if (!(t.flags & kKilled) && t.target == target) {
      t.flags = p ? (t.flags | kPaused) : (t.flags & ~kPaused);
      ++n;
    }
  return n;
}

bool TweenManager::hasTarget(Handle target) const {
  for (const Hot& t : hot_)
    if (!(t.flags & kKilled) && t.target == target) return true;
  return false;
}

int TweenManager::killAll(bool complete) {
  int n = 0;
  for (size_t i = 0; i < hot_.size(); ++i)
    if (!(hot_[i].flags & kKilled)) {
      finish(i, complete);
      ++n;
    }
  return n;
}

int TweenManager::count() const {
  int n = 0;
  for (const Hot& t : hot_)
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
  TweenManager* m = tm();
  if (!m) return {};
  const Handle h = m->create({TweenProperty::Jump, s, kAxesXYZ}, o, {to.x, to.y, to.z, 0}, seconds);
  m->setJump(h, power, jumps);
  return Tween(h);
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
