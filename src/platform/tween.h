#pragma once
// Tweens: animate an object's position, rotation, scale or sprite colour over time.
//
// A tween reads its start value when it starts (after its delay), runs on scaled game time unless
// told otherwise, and dies with its target: it never touches a destroyed object. Setters return
// the tween so calls chain:
//   Tweens::move(truck, {4, 0, 0}, 2).ease(Ease::Linear).onComplete([=] { ... });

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
  Tween& onComplete(Callback fn);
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

  // Kill or pause every tween whose target is `o`.
  static int kill(GameObject* o, bool complete = false);
  static int pause(GameObject* o);
  static int play(GameObject* o);
  static bool isTweening(GameObject* o);
  static int killAll(bool complete = false);
  static int activeCount();
};

}  // namespace hh
