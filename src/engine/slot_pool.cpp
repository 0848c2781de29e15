/*
 * Hands out slot generations from a counter that skips 0.
 */
#include "engine/slot_pool.h"

namespace hh {

uint32_t nextGeneration() {
  static uint32_t g = 0;
  if (++g == 0) g = 1;
  return g;
}

}  // namespace hh
