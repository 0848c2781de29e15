#pragma once
// What the files of the tween manager share about a record: its flags and loop bits, the body
// the frame's pass steps it in, and freeing it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/tween_ease.h"
#include "engine/tween_manager.h"

namespace hh {

namespace tween_record {

inline constexpr double kSlack = 1e-6;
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

constexpr uint8_t rootCode(TweenProperty p, uint8_t axes) {
  return TweenKind(p, TweenSpace::World, axes).bits();
}
inline constexpr uint8_t kSpaceBit =
    TweenKind(TweenProperty::Position, TweenSpace::Local, 0).bits();
// The root kinds that, with each of the pass's eases (kPassEases), have a body of their own in
// the pass.
inline constexpr uint8_t kPassKinds[] = {
    rootCode(TweenProperty::Position, kAxesXYZ), rootCode(TweenProperty::Position, kAxisX),
    rootCode(TweenProperty::Position, kAxisY),   rootCode(TweenProperty::Jump, kAxesXYZ),
    rootCode(TweenProperty::Rotation, kAxisX),   rootCode(TweenProperty::Scale, kAxesXYZ),
};
inline constexpr size_t kPassEaseCount = std::size(kPassEases);
// The body the pass steps a root tween in sits above the two loop bits of its record, so one
// switch on that byte picks the body, the clock and the direction: 0 for a kind never written to
// a placement, then by clock (scaled, unscaled) one shared by the other root kinds and eases, and
// one for each kind and ease above.
inline constexpr int kBodyShift = 2;
inline constexpr uint8_t kSharedBody = 1;
constexpr uint8_t ownBody(size_t kind, size_t ease, bool unscaled) {
  return uint8_t(3 + 2 * (kind * kPassEaseCount + ease) + unscaled);
}
// How many values the body takes: the byte above the two loop bits.
inline constexpr size_t kBodies = 256 >> kBodyShift;
static_assert(ownBody(std::size(kPassKinds), 0, false) <= kBodies);

// What a body runs, read back from its number: whether it is one of a kind and an ease of their
// own, which, and on which clock. The pass's switch takes every body's case from these.
constexpr bool bodyIsOwn(size_t b) {
  return b >= ownBody(0, 0, false) && b < ownBody(std::size(kPassKinds), 0, false);
}
constexpr size_t ownIndex(size_t b) {
  return bodyIsOwn(b) ? (b - ownBody(0, 0, false)) / 2 : 0;
}
constexpr uint8_t bodyKind(size_t b) {
  return kPassKinds[ownIndex(b) / kPassEaseCount];
}
constexpr Ease bodyEase(size_t b) {
  return kPassEases[ownIndex(b) % kPassEaseCount];
}
constexpr bool bodyUnscaled(size_t b) {
  return bodyIsOwn(b) && (b - ownBody(0, 0, false)) % 2 == 1;
}
constexpr bool bodiesReadBack() {
  for (size_t k = 0; k < std::size(kPassKinds); ++k)
    for (size_t e = 0; e < kPassEaseCount; ++e)
      for (bool u : {false, true}) {
        const uint8_t b = ownBody(k, e, u);
        if (!bodyIsOwn(b) || bodyKind(b) != kPassKinds[k] || bodyEase(b) != kPassEases[e] ||
            bodyUnscaled(b) != u)
          return false;
      }
  return !bodyIsOwn(0) && !bodyIsOwn(kSharedBody) && !bodyIsOwn(kSharedBody + 1);
}
static_assert(bodiesReadBack());
// Where a root code stands in kPassKinds and an ease in kPassEases, or 0xff; made at compile time
// so that making a tween does not search.
template <typename T, size_t N>
constexpr std::array<uint8_t, 256> placesOf(const T (&list)[N]) {
  std::array<uint8_t, 256> at{};
  at.fill(0xff);
  for (size_t k = 0; k < N; ++k) at[uint8_t(list[k])] = uint8_t(k);
  return at;
}
inline constexpr std::array<uint8_t, 256> kPassKindAt = placesOf(kPassKinds);
inline constexpr std::array<uint8_t, 256> kPassEaseAt = placesOf(kPassEases);
// Up to this many seconds a cycle's progress, short of its end by the slack, stays below 1
// through the roundings of single precision, so a body of its own needs no ceiling on it.
inline constexpr float kOwnBodyLongest = 2;
constexpr uint8_t bodyOf(TweenKind k, Ease e, bool unscaled, float seconds) {
  if (k.property() >= TweenProperty::Color) return 0;
  const uint8_t kind = kPassKindAt[uint8_t(k.bits() & ~kSpaceBit)];
  const uint8_t ease = kPassEaseAt[uint8_t(e)];
  if (kind == 0xff || ease == 0xff || !(seconds <= kOwnBodyLongest))
    return uint8_t(kSharedBody + unscaled);
  return ownBody(kind, ease, unscaled);
}
inline constexpr TweenKind kScaleAll{TweenProperty::Scale, TweenSpace::Local, kAxesXYZ};
static_assert(bodyOf(kScaleAll, Ease::InQuint, true, 1) == ownBody(5, 3, true));
static_assert(bodyOf(kScaleAll, Ease::InQuint, true, 3) == kSharedBody + 1);
static_assert(bodyOf({TweenProperty::Scale, TweenSpace::Local, kAxisX}, Ease::InQuint, false, 1) ==
              kSharedBody);
static_assert(bodyOf({TweenProperty::Color, TweenSpace::Local, kAxesAll}, Ease::Linear, false, 1) ==
              0);

}  // namespace tween_record

// Every completion runs it: inline, so the frame's completion loop makes no calls of its own.
[[gnu::always_inline]] inline void TweenManager::freeSlot(size_t i) {
  freeSlot(i, hot_[i].target.index, slotOf_[i]);
}

[[gnu::always_inline]] inline void TweenManager::freeSlot(size_t i, uint32_t target,
                                                          uint32_t slot) {
  hot_[i].flags |= tween_record::kKilled;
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

}  // namespace hh
