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

 private:
  // What a firing call reads; the callbacks live apart in `fns_`, under the same slot index.
  struct Entry {
    Handle owner;
    Component::Method method = nullptr;
    float period = -1;
  };
  // A queued call: its due time's bits, arranged to sort as the time does, and its entry. A
  // cancelled call leaves its key behind; the entry's handle then reads as empty.
  struct Key {
    uint64_t due;
    Handle entry;
  };
  // A call queued while a run is under way and due within it; `seq` keeps scheduling order.
  struct LateKey {
    uint64_t due;
    uint64_t seq;
    Handle entry;
  };
  void push(double due, Handle entry);
  void collect();
  void sortBatch();
  void mergeBatch();
  void fire(uint64_t due, Handle entry, const World& world);
  void release(Handle entry);

  SlotPool<Entry> pool_;
  std::vector<Callback> fns_;
  // Every queued call in scheduling order, scanned once per run: the run takes out the due ones.
  std::vector<Key> waiting_;
  // This run's due calls in firing order, `next_` the next to fire; `spare_` and `rank_` are
  // room to order them in.
  std::vector<Key> batch_, spare_;
  std::vector<uint8_t> rank_;
  size_t next_ = 0;
  size_t end_ = 0;
  // A min-heap.
  std::vector<LateKey> late_;
  uint64_t lateSeq_ = 0;
  uint64_t limit_ = 0;
  bool running_ = false;
};

}  // namespace hh
