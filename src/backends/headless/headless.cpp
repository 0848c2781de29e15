/*
 * Steps the engine until a condition holds or time runs out.
 */
#include "backends/headless/headless.h"

namespace hh {

bool HeadlessLoop::runUntil(const std::function<bool()>& done, double maxSeconds) {
  double t = 0;
  while (!done()) {
    // Checked after `done`, so the last frame still counts.
    if (t >= maxSeconds) return false;
    engine_.frame(dt_);
    t += dt_;
  }
  return true;
}

}  // namespace hh
