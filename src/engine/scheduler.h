#pragma once
// Delayed and repeating calls of component operations, ordered by due time then by order of
// scheduling. Entries are pooled: a repeating call reuses its entry, so steady state allocates
// nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/slot_pool.h"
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
  // What every call reads sits first, next to the slot's generation; the callback last.
  struct Entry {
    Handle owner;
    Component::Method method = nullptr;
    float period = -1;
    Callback fn;
  };
  // The heap keeps its ordering key inline so sifting never reaches into the pool. A cancelled
  // call leaves its key behind; the key's handle then reads as empty and is skipped.
  struct Key {
    double due;
    uint64_t seq;
    Handle entry;
  };
  void push(double due, Handle entry);
  Key pop();

  SlotPool<Entry> pool_;
  std::vector<Key> heap_;
  uint64_t seq_ = 0;
};

}  // namespace hh
