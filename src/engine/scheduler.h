#pragma once
// Delayed and repeating calls of component operations, ordered by due time then by order of
// scheduling. Entries are pooled: a repeating call reuses its entry, so steady state allocates
// nothing.

#include <cstdint>
#include <vector>

#include "engine/slot_pool.h"
#include "platform/callback.h"
#include "platform/object.h"

namespace hh {

class World;

class Scheduler {
 public:
  void add(Handle owner, Component::Method m, Callback fn, double due, float period);
  void cancel(Handle owner, Component::Method m, bool all);
  bool has(Handle owner, Component::Method m, bool all) const;
  // Calls everything due at or before `now` (scaled seconds).
  void run(double now, const World& world);
  size_t size() const { return pool_.size(); }
  void clear();
  void reserve(size_t n);

  // For tests: where the numbering of queued calls continues, to reach its wrap quickly.
  void setNextTicket(uint32_t t) { ticket_ = t; }

 private:
  // What a firing call reads; the callbacks live apart in `fns_`, under the same slot index.
  struct Entry {
    Handle owner;
    Component::Method method = nullptr;
    float period = -1;
    // The number of this call's place in the queue; any other place is left over and skipped.
    uint32_t ticket = kNoTicket;
  };
  static constexpr uint32_t kNoTicket = ~0u;

  // The queue's ordering key as two integers: the due time's bits arranged to sort as the time
  // does, then (ticket, slot). Tickets grow with every push, so equal times keep push order.
  struct Key {
    uint64_t due;
    uint64_t order;
  };
  // Four keys fill one cache line: a node's four children are always one line.
  struct alignas(64) Line {
    Key k[4];
  };
  Key& at(size_t pos) { return lines_[pos >> 2].k[pos & 3]; }
  void push(double due, uint32_t slot);
  Key pop();
  void renumber();
  void release(uint32_t slot);

  SlotPool<Entry> pool_;
  std::vector<Callback> fns_;
  // A 4-ary min-heap; the root sits at position 3 so that every set of siblings shares a line.
  std::vector<Line> lines_;
  size_t queued_ = 0;
  uint32_t ticket_ = 0;
};

}  // namespace hh
