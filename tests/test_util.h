#pragma once
// Shared fixtures for engine tests: a fresh engine on the headless clock, and the services of
// the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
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

// The services as the executable wires them (app/services.h), with no remote-config address:
// for fixtures that play the game's own scenes, so they meet the ads the game would.
class WiredServices {
 public:
  WiredServices() {
    ServiceSettings s = loadServiceSettings(HH_SOURCE_ASSET_DIR);
    s.remoteConfig.url.clear();
    installServices(s);
  }
  ~WiredServices() { uninstallServices(); }
  WiredServices(const WiredServices&) = delete;
  WiredServices& operator=(const WiredServices&) = delete;
};

}  // namespace hh::test
