#pragma once
// The engine's one seedable random generator.

#include <cstdint>

namespace hh {

struct Random {
  static void seed(uint64_t s);
  // [min, max): the upper bound is excluded; returns min when max <= min.
  static int range(int min, int max);
  // [min, max]: both ends included.
  static float range(float min, float max);
  // [0, 1].
  static float value();
};

}  // namespace hh
