#pragma once
// Runs every tween. Tweens live in dense parallel arrays in the order the pass runs them (squeezed
// when they end): a 32-byte record the pass reads, start and end values, completions. The rest is
// kept by slot behind pooled handles, so a frame of updates allocates nothing. Tweens of live
// roots write the world's dense placements straight, without touching the objects.
//
// In parts: tween_manager.cpp makes tweens, sets them and ends them; tween_pass.cpp is the frame's
// pass and the completions; tween_sequence.cpp the sequences; tween_ease.* the eases;
// tween_calls.cpp the calls of platform/tween.h; tween_record.h what they share about a record.

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/slot_pool.h"
#include "engine/world.h"
#include "platform/tween.h"

namespace hh {

class World;

// The properties a root's placement holds come first: the frame's pass tells them by order.
enum class TweenProperty : uint8_t { Position, Jump, Rotation, Scale, Color, Value, Sequence };
enum class TweenSpace : uint8_t { World, Local };
// Axes of a property's value: x, y, z (a colour's r, g, b) and w (its alpha).
enum TweenAxes : uint8_t {
  kAxisX = 1,
  kAxisY = 2,
  kAxisZ = 4,
  kAxisW = 8,
  kAxesXYZ = 7,
  kAxesAll = 15,
};

// What a tween animates: a property, in world or local space, on some of its axes. One byte.
class TweenKind {
 public:
  constexpr TweenKind(TweenProperty p, TweenSpace s, uint8_t axes)
      : bits_(uint8_t(uint8_t(p) | uint8_t(s) << 3 | axes << 4)) {}
  constexpr TweenProperty property() const { return TweenProperty(bits_ & 7); }
  constexpr TweenSpace space() const { return TweenSpace((bits_ >> 3) & 1); }
  constexpr uint8_t axes() const { return uint8_t(bits_ >> 4); }
  constexpr uint8_t bits() const { return bits_; }
  static constexpr TweenKind fromBits(uint8_t b) {
    return {TweenProperty(b & 7), TweenSpace((b >> 3) & 1), uint8_t(b >> 4)};
  }

 private:
  uint8_t bits_;
};

// A component or an object whose life a tween or a completion follows.
struct TweenOwner {
  enum class Kind : uint8_t { None, Component, Object };
  Handle h;
  Kind kind = Kind::None;
  static TweenOwner of(const Component* c) { return {c ? c->handle() : Handle{}, Kind::Component}; }
  static TweenOwner of(const GameObject* o) { return {o ? o->handle() : Handle{}, Kind::Object}; }
};

// Storage on cache-line boundaries: an element of a line's size or less is read from one line.
inline constexpr size_t kLine = 64;
template <class T>
struct LineAllocator {
  using value_type = T;
  LineAllocator() = default;
  template <class U>
  LineAllocator(const LineAllocator<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kLine)));
  }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(kLine)); }
  template <class U>
  bool operator==(const LineAllocator<U>&) const {
    return true;
  }
};

class TweenManager {
 public:
  explicit TweenManager(World& world);

  // `to` holds the end value on the axes the kind names.
  Handle create(TweenKind kind, GameObject* target, const float (&to)[4], float seconds);
  Handle createValue(GameObject* owner, float from, float to, float seconds,
                     InplaceFunction<void(float)> set);
  // A sequence lives on `target` and, when `owner` names a component, dies with it too.
  Handle createSequence(GameObject* target, TweenOwner owner);

  // Steps every tween; `scaled` and `unscaled` are this frame's seconds.
  void update(float scaled, float unscaled);

  // Per-tween settings; a dead handle is ignored.
  void setEase(Handle h, Ease e);
  void setDelay(Handle h, float d);
  void setLoops(Handle h, int count, LoopType type);
  void setOnComplete(Handle h, Callback&& fn, TweenOwner owner = {});
  void bindOwner(Handle h, TweenOwner owner);
  void setUnscaled(Handle h, bool on);
  void setJump(Handle h, float power, int jumps);
  bool alive(Handle h) const;
  void kill(Handle h, bool complete);
  void setPaused(Handle h, bool paused);
  bool paused(Handle h) const;
  float elapsed(Handle h) const;

  // Sequence steps; false (with an error logged) when the step cannot be added.
  bool appendTween(Handle sequence, Handle tween);
  void appendWait(Handle sequence, float seconds);
  void appendCall(Handle sequence, Callback fn);

  int killTarget(Handle target, bool complete);
  int pauseTarget(Handle target, bool paused);
  bool hasTarget(Handle target) const;
  int killAll(bool complete);
  int count() const;
  void reserve(size_t n);

 private:
  static constexpr size_t kNone = ~size_t(0);

  // What the frame's pass reads for every tween, four to a cache line.
  struct Hot {
    Handle target;
    // Time into the current cycle; a double, so sums of many frames still end on the right one.
    double elapsed = 0;
    float duration = 0;
    float invDuration = 0;
    // Cycles still to finish, the current one among them; an endless tween counts down from -1
    // instead, so the cycles done can always be told.
    int32_t loopsLeft = 1;
    TweenKind kind{TweenProperty::Position, TweenSpace::World, kAxesXYZ};
    Ease ease = kDefaultEase;
    uint8_t flags = 0;
    // Yoyo, and whether an odd number of cycles is done, in the low two bits; above them the
    // body the frame's pass steps it in, which only chooseBody() and create() write.
    uint8_t loop = 0;
  };
  static_assert(sizeof(Hot) == 32);
  // Start and end values by axis; a jump, which moves on three, keeps its height and hops in
  // the fourth.
  struct Ends {
    float from[4];
    float to[4];
  };

  struct Step {
    enum class Type : uint8_t { Tween, Wait, Call };
    Type type = Type::Wait;
    Handle tween;
    float seconds = 0;
    Callback fn;
  };
  struct SequenceState {
    std::vector<Step> steps;
    uint32_t current = 0;
    // Time spent in the current step and in the current run through the steps.
    double stepTime = 0;
    double cycleTime = 0;
  };
  // What only value tweens and sequences have.
  struct Extra {
    InplaceFunction<void(float)> setter;
    std::unique_ptr<SequenceState> seq;
  };
  // What the frame's pass never reads, kept by slot, so squeezing the dense arrays never moves
  // it; the slot also knows where its tween stands in them. Small, since every completion frees
  // one and most restarts take one.
  struct Cold {
    Handle extra;
    TweenOwner completionOwner;
    TweenOwner lifeOwner;
    // The delay as set (a step runs it again when its sequence loops) and what is left of it.
    float delay = 0;
    float delayLeft = 0;
    // The cycles as set.
    int loops = 1;
    uint32_t dense = 0;
  };
  // With its slot's generation, one line.
  static_assert(sizeof(Cold) + sizeof(uint32_t) * 2 <= kLine);

  size_t find(Handle h) const {
    const Cold* c = slots_.get(h);
    return c && !(hot_[c->dense].flags & kKilledFlag) ? c->dense : kNone;
  }
  Cold& cold(size_t i) { return slots_.at(slotOf_[i]); }
  Extra& extra(size_t i) {
    Cold& c = cold(i);
    if (c.extra.null()) c.extra = extras_.add();
    return *extras_.get(c.extra);
  }
  Handle handleAt(size_t i) const { return slots_.handleAt(slotOf_[i]); }
  bool ownerAlive(const TweenOwner& o) const {
    switch (o.kind) {
      case TweenOwner::Kind::None:
        return true;
      case TweenOwner::Kind::Component:
        return world_.resolveComponent(o.h) != nullptr;
      case TweenOwner::Kind::Object:
        return world_.resolve(o.h) != nullptr;
    }
    return false;
  }
  bool begin(size_t i, GameObject* o);
  void read(size_t i, GameObject* o, float (&v)[4]);
  void apply(size_t i, GameObject* o, float eased);
  template <uint8_t Bits>
  static void applyAs(TweenManager& m, size_t i, GameObject* o, float eased);
  static void placeRoot(const Hot& t, const Ends& v, detail::Placement& p, float eased);
  void beginRoot(size_t i, const detail::Placement& pl);
  // Keeps the pass's body for the tween in step with its kind, ease, clock and length.
  static void chooseBody(Hot& t);
  // A root's step mid-cycle in the body its record names; false, with nothing changed, when the
  // step ends a cycle.
  static bool passRoot(Hot& t, const Ends& v, detail::Placement& pl, double scaled,
                       double unscaled);
  template <uint8_t Code, Ease E, bool Reversed>
  static bool runRoot(Hot& t, const Ends& v, detail::Placement& pl, double dt);
  // The frame's pass over the tweens in [from, to).
  template <bool FetchAhead>
  void passRange(size_t from, size_t to, float scaled, float unscaled);
  bool step(size_t i, GameObject* o, double dt, double& left);
  // The pass for a tween off its common path; true when it stepped the tween, whose value setter
  // may have made tweens and objects.
  [[gnu::noinline]] bool passSlow(size_t i, float dt);
  // Moves the tween's clock on; false with the eased progress mid-cycle, true with its end value
  // (and the time it did not use) once its last cycle is done.
  bool advance(size_t i, double dt, double& left, float& eased);
  int loopsDone(size_t i);
  // The completions of the tweens the frame's pass finished; among many tweens what they read is
  // fetched ahead.
  [[gnu::noinline]] void runCompletions(bool fetchAhead);
  void freeSlot(size_t i);
  // The same, given its target's and its own slot.
  void freeSlot(size_t i, uint32_t target, uint32_t slot);
  // The completion of tween i, moved out, when it has one whose owner lives.
  Callback takeCompletion(size_t i);
  Callback takeCompletion(size_t i, uint32_t slot);
  void drop(size_t i);
  void complete(size_t i);
  void finish(size_t i, bool complete);
  void rearm(size_t i);
  void runSequence(Handle h, float scaled, float unscaled);
  bool runTweenStep(Handle seq, Handle tween, double& dt);
  void compact();
  void finished(size_t i) { finished_.push_back({uint32_t(i), hot_[i].target.index, slotOf_[i]}); }

  static constexpr uint8_t kKilledFlag = 8;

  World& world_;
  // The tweens, dense and in the order the pass runs them: parallel arrays.
  std::vector<Hot> hot_;
  std::vector<Ends> ends_;
  // One to a line on 64-bit targets, so a completion reads one; narrower pointers (the browser's
  // 32-bit build) make them smaller than a line, and some then straddle two.
  static_assert(sizeof(Callback) <= kLine);
  static_assert(sizeof(void*) < 8 || sizeof(Callback) == kLine);
  std::vector<Callback, LineAllocator<Callback>> onComplete_;
  std::vector<uint32_t> slotOf_;
  // Each tween's target placement: the world never moves nor frees one, and the generation the
  // record holds tells whether the target still lives there as a root.
  std::vector<detail::Placement*> placeOf_;
  SlotPool<Cold, kLine> slots_;
  SlotPool<Extra> extras_;
  // Live tweens by target object slot: a completion may hand its place to the next tween of its
  // target only when no other tween of that target could be overtaken.
  std::vector<uint32_t> perTarget_;
  // During the completions, the place a completed tween leaves to the next tween of its target,
  // and the slot it held.
  size_t reuse_ = kNone;
  uint32_t reuseSlot_ = 0;
  // Tweens whose last cycle ended in the pass, with what their completions read first.
  struct Finished {
    uint32_t dense;
    uint32_t target;
    uint32_t slot;
  };
  std::vector<Finished> finished_;
  std::vector<Handle> sequences_;
  size_t dead_ = 0;
};

}  // namespace hh
