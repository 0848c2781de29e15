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

void Scheduler::push(double due, Handle entry) {
  heap_.push_back({due, seq_++, entry});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

Scheduler::Key Scheduler::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  Key k = heap_.back();
  heap_.pop_back();
  return k;
}

void Scheduler::reserve(size_t n) {
  pool_.reserve(n);
  heap_.reserve(n);
}

void Scheduler::add(Handle owner, Component::Method m, Callback fn, double due, float period) {
  const float p = period < 0 ? -1.0f : std::max(period, kMinPeriod);
  push(due, pool_.add({owner, m, p, std::move(fn)}));
}

namespace {
bool matches(const auto& e, Handle owner, Component::Method m, bool all) {
  return e.owner == owner && (all || (e.method == m && m != nullptr));
}
}  // namespace

void Scheduler::cancel(Handle owner, Component::Method m, bool all) {
  pool_.forEach([&](Handle h, Entry& e) {
    if (matches(e, owner, m, all)) pool_.remove(h);
  });
}

bool Scheduler::has(Handle owner, Component::Method m, bool all) const {
  bool found = false;
  pool_.forEach([&](Handle, const Entry& e) { found = found || matches(e, owner, m, all); });
  return found;
}

void Scheduler::run(double now, const World& world) {
  while (!heap_.empty() && heap_.front().due <= now) {
    const Key k = pop();
    Entry* e = pool_.get(k.entry);
    if (!e) continue;
    Component* c = world.resolveComponent(e->owner);
    if (!c) {
      pool_.remove(k.entry);
      continue;
    }
    const Component::Method m = e->method;
    if (e->period >= 0) {
      // Re-queue first: the call may cancel itself.
      push(k.due + e->period, k.entry);
      if (m) {
        (c->*m)();
      } else if (e->fn) {
        // Copy out: the call may schedule more and move the pool.
        Callback fn = e->fn;
        fn();
      }
    } else {
      Callback fn = std::move(e->fn);
      pool_.remove(k.entry);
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
  heap_.clear();
}

}  // namespace hh
