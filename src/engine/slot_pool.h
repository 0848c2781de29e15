#pragma once
// Values named by checked handles (slot index + generation), as the world's objects and
// components, the scheduler's calls and the tweens are. A freed slot takes a fresh generation at
// once, so every handle to its earlier life reads as empty; freed slots are reused, latest first,
// so a steady state allocates nothing.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace hh {

// Generations come from one counter for the whole process and are never 0: a handle kept from
// another pool, an earlier life of a slot or an earlier engine never matches a live value. (An
// inline function has one static for the whole program.)
inline uint32_t nextGeneration() {
  static uint32_t g = 0;
  if (++g == 0) g = 1;
  return g;
}

// `Align` lays the slots out on boundaries of that many bytes, so a lookup of a slot no larger
// reads one cache line.
template <class T, size_t Align = 0>
class SlotPool {
 public:
  // A slot whose value is as its initialisers make it (a freed slot was reset when freed).
  Handle add() {
    uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      i = slotCount_++;
      slots_.push_back({nextGeneration(), false, T{}});
    }
    Slot& s = slots_[i];
    // A free slot's generation was never handed out, so the new life can take it as it is.
    s.live = true;
    ++live_;
    return {i, s.gen};
  }
  Handle add(T value) {
    const Handle h = add();
    slots_[h.index].value = std::move(value);
    return h;
  }

  T* get(Handle h) {
    return h.index < slotCount_ && slots_[h.index].gen == h.gen ? &slots_[h.index].value : nullptr;
  }
  const T* get(Handle h) const { return const_cast<SlotPool*>(this)->get(h); }
  bool contains(Handle h) const { return get(h) != nullptr; }

  // Frees the slot; false if `h` was already stale. The value is destroyed after the pool is
  // consistent again, so its destructor may use the pool.
  bool remove(Handle h) {
    if (!get(h)) return false;
    Slot& s = slots_[h.index];
    [[maybe_unused]] T old(std::move(s.value));
    s.value.~T();
    // A class value starts over through its own initialisers, without first clearing every byte.
    if constexpr (std::is_class_v<T>) {
      ::new (&s.value) T;
    } else {
      ::new (&s.value) T();
    }
    s.gen = nextGeneration();
    s.live = false;
    free_.push_back(h.index);
    --live_;
    return true;
  }

  // Frees slot `index`, which the caller knows to be live; for values with nothing to destroy,
  // whose reset needs no care about the pool being used meanwhile.
  void release(uint32_t index) requires std::is_trivially_destructible_v<T> {
    Slot& s = slots_[index];
    assert(s.live && "a slot freed twice");
    s.value = T{};
    s.gen = nextGeneration();
    s.live = false;
    free_.push_back(index);
    --live_;
  }

  // Asks for the slot's cache line ahead of a lookup; any index may be named.
  void prefetch(uint32_t index) const {
    if (index < slotCount_) __builtin_prefetch(&slots_[index]);
  }
  // The value in slot `index` whether it lives or not, or null past the end: only for fetching
  // ahead what a later lookup reads.
  const T* peek(uint32_t index) const {
    return index < slotCount_ ? &slots_[index].value : nullptr;
  }

  // For owners that keep the index of a slot they know to be live.
  T& at(uint32_t index) { return slots_[index].value; }
  Handle handleAt(uint32_t index) const { return {index, slots_[index].gen}; }

  // Calls fn(handle, value) for every live slot, in slot order.
  template <class F>
  void forEach(F&& fn) {
    for (uint32_t i = 0; i < slotCount_; ++i)
      if (slots_[i].live) fn(Handle{i, slots_[i].gen}, slots_[i].value);
  }
  template <class F>
  void forEach(F&& fn) const {
    for (uint32_t i = 0; i < slotCount_; ++i)
      if (slots_[i].live) fn(Handle{i, slots_[i].gen}, slots_[i].value);
  }

  size_t size() const { return live_; }
  void reserve(size_t n) {
    slots_.reserve(n);
    free_.reserve(n);
  }
  void clear() {
    slots_.clear();
    free_.clear();
    slotCount_ = 0;
    live_ = 0;
  }

 private:
  static constexpr size_t kSlotAlign = std::max({Align, alignof(T), alignof(uint32_t)});
  // The generation first: a lookup reads it and the start of the value from one cache line.
  struct alignas(kSlotAlign) Slot {
    uint32_t gen;
    bool live;
    T value;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  // slots_.size(), kept apart: a lookup then needs no division by the slot's size.
  uint32_t slotCount_ = 0;
  size_t live_ = 0;
};

}  // namespace hh
