#pragma once
// Delayed and repeating calls of component operations, ordered by due time then by order of
// scheduling. Entries are pooled: a repeating call reuses its entry, so steady state allocates
// nothing.

#include <cstdint>
#include <functional>
#include <vector>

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
  size_t size() const { return live_; }
  void clear();
  void reserve(size_t n);

 private:
  struct Entry {
    Handle owner;
    Component::Method method = nullptr;
    Callback fn;
    float period = -1;
    bool live = false;
  };
  // The heap keeps its ordering key inline so sifting never reaches into the pool.
  struct Key {
    double due;
    uint64_t seq;
    uint32_t idx;
  };
  void push(double due, uint32_t idx);
  Key pop();
  void release(uint32_t idx);

  std::vector<Entry> pool_;
  std::vector<uint32_t> free_;
  std::vector<Key> heap_;
  uint64_t seq_ = 0;
  size_t live_ = 0;
};

}  // namespace hh
