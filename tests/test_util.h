#pragma once
// Shared fixtures for engine tests: a fresh engine on the headless clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "engine/engine.h"
#include "platform/object.h"
#include "platform/random.h"

namespace hh::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : loop(engine) { Random::seed(1234); }
  // Runs `n` frames of 1/60 s.
  void frames(long n) { loop.runFrames(n); }
  void seconds(double s) { loop.runSeconds(s); }

  Engine engine;
  HeadlessLoop loop;
};

}  // namespace hh::test
