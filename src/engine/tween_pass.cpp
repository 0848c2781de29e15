// The frame's pass: every running tween stepped once, in the order they were made; the tweens of
// live roots in bodies compiled for their kind and ease, straight into the world's placements,
// the rest through their objects; then the completions of those that ended.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/tween_ease.h"
#include "engine/tween_manager.h"
#include "engine/tween_record.h"
#include "engine/world.h"
#include "platform/color_target.h"
#include "platform/log.h"

namespace hh {

using namespace tween_record;

namespace {
// Below this many tweens their records and placements stay in cache, and fetching ahead only
// costs instructions.
constexpr size_t kFetchAheadFrom = 8192;
// How many tweens ahead the pass fetches a placement.
constexpr size_t kFetchDistance = 8;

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
    // Every value of the byte has its case, so the jump needs no test of its range: a body of
    // its own runs its kind and ease on its clock (reversed on the way back of a yoyo); the
    // others, and 0, go on to the shared body below.
#define HH_BODY(b)                                                                          \
  case (b) << kBodyShift:                                                                   \
  case (b) << kBodyShift | kYoyo:                                                           \
  case (b) << kBodyShift | kOdd:                                                            \
    if constexpr (bodyIsOwn(b))                                                             \
      return runRoot<bodyKind(b), bodyEase(b), false>(t, v, pl,                             \
                                                      bodyUnscaled(b) ? unscaled : scaled); \
    break;                                                                                  \
  case (b) << kBodyShift | kYoyo | kOdd:                                                    \
    if constexpr (bodyIsOwn(b))                                                             \
      return runRoot<bodyKind(b), bodyEase(b), true>(t, v, pl,                              \
                                                     bodyUnscaled(b) ? unscaled : scaled);  \
    break
#define HH_BODIES4(b)   \
  HH_BODY(4 * (b));     \
  HH_BODY(4 * (b) + 1); \
  HH_BODY(4 * (b) + 2); \
  HH_BODY(4 * (b) + 3)
#define HH_BODIES16(b)     \
  HH_BODIES4(4 * (b));     \
  HH_BODIES4(4 * (b) + 1); \
  HH_BODIES4(4 * (b) + 2); \
  HH_BODIES4(4 * (b) + 3)
    HH_BODIES16(0);
    HH_BODIES16(1);
    HH_BODIES16(2);
    HH_BODIES16(3);
    static_assert(kBodies == 4 * 16, "the cases above name every body");
#undef HH_BODIES16
#undef HH_BODIES4
#undef HH_BODY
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

}  // namespace hh
