#include "engine/scheduler.h"

#include <algorithm>
#include <bit>

#include "engine/world.h"

namespace hh {

namespace {
// A repeating call never fires more often than this, so a zero period cannot spin a frame.
constexpr float kMinPeriod = 0.001f;
constexpr uint64_t kSign = uint64_t(1) << 63;

// The bits of a time, arranged so that unsigned order is the order of the times. Adding zero
// turns -0 into +0, which compare equal as times.
uint64_t timeBits(double t) {
  const uint64_t u = std::bit_cast<uint64_t>(t + 0.0);
  return u & kSign ? ~u : u | kSign;
}
double bitsTime(uint64_t b) {
  return std::bit_cast<double>(b & kSign ? b & ~kSign : ~b);
}

// Without branches: the heap's comparisons have no pattern a predictor could learn.
template <class K>
bool earlier(const K& x, const K& y) {
  return (x.due < y.due) | ((x.due == y.due) & (x.order < y.order));
}

bool matches(const auto& e, Handle owner, Component::Method m, bool all) {
  return e.owner == owner && (all || (e.method == m && m != nullptr));
}
}  // namespace

void Scheduler::push(double due, uint32_t slot) {
  if (ticket_ == kNoTicket) renumber();
  const uint32_t t = ticket_++;
  pool_.at(slot).ticket = t;
  const Key k{timeBits(due), uint64_t(t) << 32 | slot};
  size_t pos = queued_ + 3;
  ++queued_;
  if ((pos >> 2) >= lines_.size()) lines_.emplace_back();
  while (pos > 3) {
    const size_t parent = (pos >> 2) + 2;
    if (!earlier(k, at(parent))) break;
    at(pos) = at(parent);
    pos = parent;
  }
  at(pos) = k;
}

Scheduler::Key Scheduler::pop() {
  const Key top = at(3);
  const size_t last = queued_ + 2;
  --queued_;
  if (queued_ == 0) return top;
  const Key moved = at(last);
  const size_t end = last - 1;
  // The hole left by the root sinks to a leaf along the earliest children; the last key then
  // rises from there, which is short, as it was a leaf too.
  size_t hole = 3;
  for (;;) {
    const size_t first = (hole - 2) << 2;
    if (first + 3 <= end) {
      const Key* c = lines_[first >> 2].k;
      const size_t a = earlier(c[1], c[0]);
      const size_t b = 2 + size_t(earlier(c[3], c[2]));
      const size_t m = earlier(c[b], c[a]) ? b : a;
      at(hole) = c[m];
      hole = first + m;
      continue;
    }
    if (first <= end) {
      size_t m = first;
      for (size_t j = first + 1; j <= end; ++j)
        if (earlier(at(j), at(m))) m = j;
      at(hole) = at(m);
      hole = m;
    }
    break;
  }
  while (hole > 3) {
    const size_t parent = (hole >> 2) + 2;
    if (!earlier(moved, at(parent))) break;
    at(hole) = at(parent);
    hole = parent;
  }
  at(hole) = moved;
  return top;
}

void Scheduler::renumber() {
  // Once in four billion pushes: the queue is taken out in order, left-over places dropped, and
  // put back numbered from zero. Keys in order are a valid heap as they stand.
  std::vector<Key> keys;
  keys.reserve(queued_);
  while (queued_ > 0) {
    const Key k = pop();
    if (pool_.at(uint32_t(k.order)).ticket == uint32_t(k.order >> 32)) keys.push_back(k);
  }
  ticket_ = 0;
  for (const Key& k : keys) {
    const uint32_t slot = uint32_t(k.order);
    pool_.at(slot).ticket = ticket_;
    at(queued_ + 3) = {k.due, uint64_t(ticket_++) << 32 | slot};
    ++queued_;
  }
}

void Scheduler::release(uint32_t slot) {
  // Destroyed outside the store, as its captures' destructors may schedule calls.
  [[maybe_unused]] const Callback dead = std::move(fns_[slot]);
  pool_.remove(pool_.handleAt(slot));
}

void Scheduler::reserve(size_t n) {
  pool_.reserve(n);
  fns_.reserve(n);
  lines_.reserve(n / 4 + 2);
}

void Scheduler::add(Handle owner, Component::Method m, Callback fn, double due, float period) {
  const float p = period < 0 ? -1.0f : std::max(period, kMinPeriod);
  const uint32_t slot = pool_.add({.owner = owner, .method = m, .period = p}).index;
  if (slot == fns_.size()) {
    fns_.push_back(std::move(fn));
  } else {
    fns_[slot] = std::move(fn);
  }
  push(due, slot);
}

void Scheduler::cancel(Handle owner, Component::Method m, bool all) {
  pool_.forEach([&](Handle h, Entry& e) {
    if (matches(e, owner, m, all)) release(h.index);
  });
}

bool Scheduler::has(Handle owner, Component::Method m, bool all) const {
  bool found = false;
  pool_.forEach([&](Handle, const Entry& e) { found = found || matches(e, owner, m, all); });
  return found;
}

void Scheduler::run(double now, const World& world) {
  const uint64_t limit = timeBits(now);
  while (queued_ > 0 && at(3).due <= limit) {
    const Key k = pop();
    const uint32_t slot = uint32_t(k.order);
    Entry& e = pool_.at(slot);
    if (e.ticket != uint32_t(k.order >> 32)) continue;
    Component* c = world.resolveComponent(e.owner);
    if (!c) {
      release(slot);
      continue;
    }
    const Component::Method m = e.method;
    if (e.period >= 0) {
      // Re-queue first: the call may cancel itself.
      push(bitsTime(k.due) + e.period, slot);
      if (m) {
        (c->*m)();
      } else if (fns_[slot]) {
        // Copy out: the call may schedule more and move the store.
        Callback fn = fns_[slot];
        fn();
      }
    } else {
      Callback fn = std::move(fns_[slot]);
      release(slot);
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
  fns_.clear();
  lines_.clear();
  queued_ = 0;
}

}  // namespace hh
