#pragma once
// Tweens: animate an object's position, rotation, scale or sprite colour over time.
//
// A tween reads its start value when it starts (after its delay), runs on scaled game time unless
// told otherwise, and dies with its target: it never touches a destroyed object. Setters return
// the tween so calls chain; a completion bound to its component may capture `this`:
//   Tweens::moveX(truck, -18, 3).ease(Ease::Linear).onComplete(this, [this] { Arrived(); });
// A chain of steps reads as a sequence bound to its owner (see Sequence):
//   Tweens::sequence(this).then(Tweens::moveX(truck, -18, 3).ease(Ease::Linear))
//       .call([this] { StopTyres(); }).wait(1).call([this] { Unload(); });

#include <cstdint>
#include <functional>

#include "platform/callback.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
// The library's default ease.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1].
float evaluateEase(Ease e, float t);

enum class LoopType : uint8_t { Restart, Yoyo };

// Handle to a running tween; empty once it has completed or been killed.
class Tween {
 public:
  Tween() = default;
  explicit Tween(Handle h) : h_(h) {}

  Tween& ease(Ease e);
  Tween& delay(float seconds);
  // Total number of cycles; -1 repeats without end.
  Tween& loops(int count, LoopType type = LoopType::Restart);
  // Completions run after the frame's tween pass, in the pass's order (a tween that a completion
  // starts on the same lone root takes the finished one's turn). A tween started there takes
  // its first time on the next frame, so each link of a chain of completions is rounded up to
  // whole frames (a Sequence hands the rest of a frame on instead).
  Tween& onComplete(Callback fn);
  // The completion runs only while `owner` lives; once the owner is destroyed it is dropped, so
  // `fn` may capture `this` of the owner.
  Tween& onComplete(const Component* owner, Callback fn);
  Tween& onComplete(const GameObject* owner, Callback fn);
  // The whole tween dies with `owner` as it does with its target: quietly, without completing.
  Tween& bind(const Component* owner);
  Tween& bind(const GameObject* owner);
  // Run on unscaled time (keeps going while the time scale is 0).
  Tween& unscaled(bool on = true);

  bool active() const;
  // Stop it; with `complete` it jumps to its end value and calls its completion.
  void kill(bool complete = false);
  void pause();
  void play();
  bool paused() const;
  float elapsed() const;
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

// A chain of steps run one after another: tweens, waits and calls. It is bound to its owner and
// dies with it quietly (no later step runs). It ends the same way on reaching a tween step whose
// tween is gone (killed, lost its target, or never made because its target was missing), as a
// chain of completions would. A step's tween belongs to its target from the moment it is added
// (Tweens::kill and isTweening see it, and a paused one holds the sequence at its step) and lives
// until its sequence ends.
//
// Timing. A sequence runs on its own clock of scaled game time (unless unscaled):
// - Made before the frame's tween pass (in start, update, an input handler or a delayed call), it
//   takes that frame's time, as a tween made there does; made during the pass (in a completion or
//   another sequence's call step), it takes its first time on the next frame.
// - Each step begins exactly where the one before it ended: the frame that ends a step hands the
//   rest of its time to the next, so steps are never rounded to frames one by one. Calls and
//   zero waits take no time and run in that same frame, in order.
// - At 60 frames a second, sequence(this).then(<3 s move>).call(a).wait(1).call(b), made in
//   update, runs `a` in the 180th and `b` in the 240th frame, counting the frame it was made in.
class Sequence {
 public:
  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}

  // Appends a tween as the next step. It waits for its turn (its own delay counts from there),
  // reads its start value when its step begins and runs on the sequence's clock; an endless tween
  // never ends its step. Its own completion runs when its step ends.
  Sequence& then(Tween t);
  Sequence& wait(float seconds);
  // `fn` runs while the owner lives, so it may capture the owner's `this`.
  Sequence& call(Callback fn);
  // Total number of runs through the steps; -1 repeats without end. An endless sequence whose
  // steps take no time at all is stopped with an error (and fails an assertion in debug builds).
  Sequence& loops(int count);
  Sequence& unscaled(bool on = true);

  bool active() const;
  // Stops it where it is; the steps not yet run never run.
  void kill();
  void pause();
  void play();
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

struct Tweens {
  // World position.
  static Tween move(GameObject* o, Vec3 to, float seconds);
  static Tween moveX(GameObject* o, float x, float seconds);
  static Tween moveY(GameObject* o, float y, float seconds);
  static Tween moveZ(GameObject* o, float z, float seconds);
  // Local position.
  static Tween localMove(GameObject* o, Vec3 to, float seconds);
  static Tween localMoveX(GameObject* o, float x, float seconds);
  static Tween localMoveY(GameObject* o, float y, float seconds);
  static Tween localMoveZ(GameObject* o, float z, float seconds);
  // World position along `jumps` arcs that rise `power` above the straight path.
  static Tween jump(GameObject* o, Vec3 to, float power, int jumps, float seconds);
  static Tween localJump(GameObject* o, Vec3 to, float power, int jumps, float seconds);
  // Z rotation in degrees, world or local.
  static Tween rotate(GameObject* o, float degrees, float seconds);
  static Tween localRotate(GameObject* o, float degrees, float seconds);
  // Local scale.
  static Tween scale(GameObject* o, float uniform, float seconds);
  static Tween scale(GameObject* o, Vec3 to, float seconds);
  static Tween scaleX(GameObject* o, float x, float seconds);
  static Tween scaleY(GameObject* o, float y, float seconds);
  static Tween scaleZ(GameObject* o, float z, float seconds);
  // Colour of the object's sprite renderer (or UI graphic).
  static Tween color(GameObject* o, Color to, float seconds);
  static Tween fade(GameObject* o, float alpha, float seconds);
  // A value from `from` to `to`, handed to `set` every frame; bound to `owner`'s life.
  static Tween value(GameObject* owner, float from, float to, float seconds,
                     InplaceFunction<void(float)> set);

  // An empty sequence bound to `owner`, a component or an object.
  static Sequence sequence(const Component* owner);
  static Sequence sequence(GameObject* owner);

  // Kill or pause every tween whose target is `o`, and every sequence owned by `o` or by one of
  // its components.
  static int kill(GameObject* o, bool complete = false);
  static int pause(GameObject* o);
  static int play(GameObject* o);
  static bool isTweening(GameObject* o);
  static int killAll(bool complete = false);
  // Tweens (a sequence's step tweens among them) and sequences alive.
  static int activeCount();
};

}  // namespace hh
