#pragma once
// Timers of a service overlay, counted on the real seconds its ticks receive (the game's own
// delayed calls stop while a full-screen service blocks it; these must not).

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace hh {

class ServiceTimers {
 public:
  void after(double seconds, std::function<void()> fn) {
    timers_.push_back({std::max(0.0, seconds), ticks_, std::move(fn)});
  }
  // Starts a tick: timers started from here on begin counting with the next one.
  void beginTick() { ++ticks_; }
  // Counts `dt` off every timer started before this tick and runs those due, in starting order.
  void runDue(double dt) {
    std::vector<std::function<void()>> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (it->born == ticks_) {
        ++it;
        continue;
      }
      it->remaining -= dt;
      if (it->remaining <= kDueSlack) {
        due.push_back(std::move(it->fn));
        it = timers_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& fn : due) fn();
  }

 private:
  static constexpr double kDueSlack = 1e-9;
  struct Timer {
    double remaining = 0;
    long born = 0;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  long ticks_ = 0;
};

}  // namespace hh
