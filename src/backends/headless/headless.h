#pragma once
// Headless backend: the main loop on a fixed virtual frame time, no window, no audio device.
// Runs as fast as the CPU allows; the same seed and inputs give the same run.

#include <functional>

#include "engine/engine.h"

namespace hh {

class HeadlessLoop {
 public:
  explicit HeadlessLoop(Engine& engine, double frameSeconds = 1.0 / 60.0)
      : engine_(engine), dt_(frameSeconds) {}

  double frameSeconds() const { return dt_; }
  void runFrames(long n) {
    for (long i = 0; i < n; ++i) engine_.frame(dt_);
  }
  // Runs whole frames until `seconds` of virtual time have passed.
  void runSeconds(double seconds) { engine_.advance(seconds, dt_); }
  // Runs until `done` holds or `maxSeconds` pass; returns whether it held.
  bool runUntil(const std::function<bool()>& done, double maxSeconds);

 private:
  Engine& engine_;
  double dt_;
};

}  // namespace hh
