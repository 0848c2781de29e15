#include "engine/scheduler.h"

#include <algorithm>

#include "engine/world.h"

namespace hh {

namespace {
// A repeating call never fires more often than this, so a zero period cannot spin a frame.
constexpr float kMinPeriod = 0.001f;
}  // namespace

namespace {
struct Later {
  template <class K>
  bool operator()(const K& x, const K& y) const {
    return x.due != y.due ? x.due > y.due : x.seq > y.seq;
  }
};
}  // namespace

void Scheduler::push(double due, uint32_t idx) {
  heap_.push_back({due, seq_++, idx});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

Scheduler::Key Scheduler::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  Key k = heap_.back();
  heap_.pop_back();
  return k;
}

void Scheduler::release(uint32_t idx) {
  Entry& e = pool_[idx];
  if (e.live) --live_;
  e.live = false;
  e.fn = nullptr;
  e.method = nullptr;
  free_.push_back(idx);
}

void Scheduler::reserve(size_t n) {
  pool_.reserve(n);
  free_.reserve(n);
  heap_.reserve(n);
}

void Scheduler::add(Handle owner, Component::Method m, Callback fn, double due, float period) {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = static_cast<uint32_t>(pool_.size());
    pool_.emplace_back();
  }
  Entry& e = pool_[idx];
  e.owner = owner;
  e.method = m;
  e.fn = std::move(fn);
  e.period = period < 0 ? -1.0f : std::max(period, kMinPeriod);
  e.live = true;
  ++live_;
  push(due, idx);
}

void Scheduler::cancel(Handle owner, Component::Method m, bool all) {
  for (Entry& e : pool_)
    if (e.live && e.owner == owner && (all || (e.method == m && m != nullptr))) {
      e.live = false;
      e.fn = nullptr;
      --live_;
    }
}

bool Scheduler::has(Handle owner, Component::Method m, bool all) const {
  for (const Entry& e : pool_)
    if (e.live && e.owner == owner && (all || (e.method == m && m != nullptr))) return true;
  return false;
}

void Scheduler::run(double now, const World& world) {
  while (!heap_.empty() && heap_.front().due <= now) {
    const Key k = pop();
    Entry& e = pool_[k.idx];
    if (!e.live) {
      release(k.idx);
      continue;
    }
    Component* c = world.resolveComponent(e.owner);
    if (!c) {
      release(k.idx);
      continue;
    }
    const Component::Method m = e.method;
    if (e.period >= 0) {
      // Re-queue first: the call may cancel itself.
      push(k.due + e.period, k.idx);
      if (m) {
        (c->*m)();
      } else if (e.fn) {
        // Copy out: the call may schedule more and move the pool.
        Callback fn = e.fn;
        fn();
      }
    } else {
      Callback fn = std::move(e.fn);
      release(k.idx);
      if (m) {
        (c->*m)();
      } else if (fn) {
        fn();
      }
    }
  }
}

void Scheduler::clear() {
  pool_.clear();
  free_.clear();
  heap_.clear();
  live_ = 0;
}

}  // namespace hh
