#pragma once
// Game time. Scaled values stop when the time scale is 0; unscaled values always run.

namespace hh {

struct Time {
  // Seconds of this frame (inside fixedUpdate: the fixed step).
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  // Seconds since start.
  static double time();
  static double unscaledTime();
  // Seconds of every frame since start, also of those a full-screen ad held the game in.
  static double realtimeSinceStartup();
  static long frameCount();
};

}  // namespace hh
