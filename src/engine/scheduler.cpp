#include "engine/scheduler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/world.h"

namespace hh {

namespace {
// A repeating call never fires more often than this, so a zero period cannot spin a frame.
constexpr float kMinPeriod = 0.001f;
// A run with at most this many distinct due times is ordered by counting; most have one or two.
constexpr int kFewTimes = 16;
constexpr uint64_t kSign = uint64_t(1) << 63;

// The bits of a time, arranged so that unsigned order is the order of the times. Adding zero
// turns -0 into +0, which compare equal as times.
// (memcpy rather than std::bit_cast: the browser toolchain's library has no bit_cast.)
uint64_t timeBits(double t) {
  const double v = t + 0.0;
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u & kSign ? ~u : u | kSign;
}
double bitsTime(uint64_t b) {
  const uint64_t u = b & kSign ? b & ~kSign : ~b;
  double t;
  std::memcpy(&t, &u, sizeof t);
  return t;
}

struct Later {
  template <class K>
  bool operator()(const K& x, const K& y) const {
    return x.due != y.due ? x.due > y.due : x.seq > y.seq;
  }
};

bool matches(const auto& e, Handle owner, Component::Method m, bool all) {
  return e.owner == owner && (all || (e.method == m && m != nullptr));
}
}  // namespace

void Scheduler::push(double due, Handle entry) {
  const uint64_t bits = timeBits(due);
  if (running_ && bits <= limit_) {
    late_.push_back({bits, lateSeq_++, entry});
    std::push_heap(late_.begin(), late_.end(), Later{});
  } else {
    waiting_.push_back({bits, entry});
  }
}

void Scheduler::collect() {
  const size_t n = waiting_.size();
  if (batch_.size() < n) {
    batch_.resize(n);
    spare_.resize(n);
    rank_.resize(n);
  }
  // Both sides keep scheduling order; written without branches, as due and not-due interleave.
  Key* w = waiting_.data();
  Key* b = batch_.data();
  size_t keep = 0, take = 0;
  for (size_t i = 0; i < n; ++i) {
    const Key k = w[i];
    const bool due = k.due <= limit_;
    w[keep] = k;
    b[take] = k;
    keep += !due;
    take += due;
  }
  waiting_.resize(keep);
  next_ = 0;
  end_ = take;
  sortBatch();
}

// Orders the batch by due time and keeps scheduling order among equal times.
void Scheduler::sortBatch() {
  if (end_ < 2) return;
  uint64_t times[kFewTimes];
  uint32_t counts[kFewTimes] = {};
  int distinct = 0, last = 0;
  for (size_t i = 0; i < end_; ++i) {
    const uint64_t t = batch_[i].due;
    if (distinct == 0 || times[last] != t) {
      last = 0;
      while (last < distinct && times[last] != t) ++last;
      if (last == distinct) {
        if (distinct == kFewTimes) return mergeBatch();
        times[distinct++] = t;
      }
    }
    rank_[i] = uint8_t(last);
    ++counts[last];
  }
  if (distinct == 1) return;
  // Where each time's calls start in the ordered batch.
  int order[kFewTimes];
  for (int i = 0; i < distinct; ++i) order[i] = i;
  std::sort(order, order + distinct, [&](int x, int y) { return times[x] < times[y]; });
  uint32_t start[kFewTimes];
  uint32_t at = 0;
  for (int i = 0; i < distinct; ++i) {
    start[order[i]] = at;
    at += counts[order[i]];
  }
  for (size_t i = 0; i < end_; ++i) spare_[start[rank_[i]]++] = batch_[i];
  std::swap(batch_, spare_);
}

// Many distinct times: a stable bottom-up merge sort between the batch and the spare room.
void Scheduler::mergeBatch() {
  const size_t n = end_;
  Key* src = batch_.data();
  Key* dst = spare_.data();
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t l = lo, r = mid, o = lo;
      while (l < mid && r < hi) dst[o++] = src[r].due < src[l].due ? src[r++] : src[l++];
      while (l < mid) dst[o++] = src[l++];
      while (r < hi) dst[o++] = src[r++];
    }
    std::swap(src, dst);
  }
  if (src != batch_.data()) std::swap(batch_, spare_);
}

void Scheduler::release(Handle entry) {
  // Destroyed outside the store, as its captures' destructors may schedule calls.
  [[maybe_unused]] const Callback dead = std::move(fns_[entry.index]);
  pool_.remove(entry);
}

void Scheduler::reserve(size_t n) {
  pool_.reserve(n);
  fns_.reserve(n);
  waiting_.reserve(n);
  batch_.reserve(n);
  spare_.reserve(n);
  rank_.reserve(n);
}

void Scheduler::add(Handle owner, Component::Method m, Callback fn, double due, float period) {
  const float p = period < 0 ? -1.0f : std::max(period, kMinPeriod);
  const Handle h = pool_.add({.owner = owner, .method = m, .period = p});
  if (h.index == fns_.size()) {
    fns_.push_back(std::move(fn));
  } else {
    fns_[h.index] = std::move(fn);
  }
  push(due, h);
}

void Scheduler::cancel(Handle owner, Component::Method m, bool all) {
  pool_.forEach([&](Handle h, Entry& e) {
    if (matches(e, owner, m, all)) release(h);
  });
}

bool Scheduler::has(Handle owner, Component::Method m, bool all) const {
  bool found = false;
  pool_.forEach([&](Handle, const Entry& e) { found = found || matches(e, owner, m, all); });
  return found;
}

void Scheduler::fire(uint64_t due, Handle h, const World& world) {
  Entry* e = pool_.get(h);
  if (!e) return;
  Component* c = world.resolveComponent(e->owner);
  if (!c) {
    release(h);
    return;
  }
  const Component::Method m = e->method;
  if (e->period >= 0) {
    // Re-queue first: the call may cancel itself.
    push(bitsTime(due) + e->period, h);
    if (m) {
      (c->*m)();
    } else if (fns_[h.index]) {
      // Copy out: the call may schedule more and move the store.
      Callback fn = fns_[h.index];
      fn();
    }
  } else {
    Callback fn = std::move(fns_[h.index]);
    release(h);
    if (m) {
      (c->*m)();
    } else if (fn) {
      fn();
    }
  }
}

void Scheduler::run(double now, const World& world) {
  limit_ = timeBits(now);
  collect();
  running_ = true;
  for (;;) {
    // A late call was scheduled after every call of the batch, so it goes first only if earlier.
    if (!late_.empty() && (next_ == end_ || late_.front().due < batch_[next_].due)) {
      std::pop_heap(late_.begin(), late_.end(), Later{});
      const LateKey k = late_.back();
      late_.pop_back();
      fire(k.due, k.entry, world);
    } else if (next_ < end_) {
      const Key k = batch_[next_++];
      fire(k.due, k.entry, world);
    } else {
      break;
    }
  }
  running_ = false;
  next_ = end_ = 0;
}

void Scheduler::clear() {
  pool_.clear();
  fns_.clear();
  waiting_.clear();
  late_.clear();
  next_ = end_ = 0;
}

}  // namespace hh
