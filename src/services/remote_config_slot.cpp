// The installed remote-configuration service, and the null one used until a backend installs
// its own (or when none exists for the device): it reports "not configured" and fetches nothing,
// answering on the main thread in the next frame like a real service.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "services/service_slot.h"

namespace hh {

namespace {

// Runs the null service's answers once per frame after late update.
class NullRemoteConfigPump final : public Subsystem {
 public:
  static void post(std::function<void()> fn) {
    Engine* e = Engine::current();
    if (!e) {
      Log::error("Remote config: no engine is running; a continuation is dropped");
      return;
    }
    auto* p = e->subsystem<NullRemoteConfigPump>();
    if (!p) p = e->addSubsystem(std::make_unique<NullRemoteConfigPump>());
    p->ready_.push_back(std::move(fn));
  }

  void postLateUpdate() override {
    // Continuations may start further tasks; those run in a later drain, not in this one.
    std::vector<std::function<void()>> ready;
    ready.swap(ready_);
    for (auto& fn : ready) fn();
  }

 private:
  std::vector<std::function<void()>> ready_;
};

class NullRemoteConfig final : public RemoteConfigService {
 public:
  void checkDependencies(std::function<void(RemoteConfigStatus)> done) override {
    Log::info("Remote config: no service is installed");
    NullRemoteConfigPump::post(
        [done = std::move(done)] { done(RemoteConfigStatus::UnavailableNotConfigured); });
  }
  void fetch(double, std::function<void(bool)> done) override {
    Log::info("Remote config: no service is installed; nothing to fetch");
    NullRemoteConfigPump::post([done = std::move(done)] { done(false); });
  }
  void activate(std::function<void(bool)> done) override {
    Log::info("Remote config: no service is installed; nothing to activate");
    NullRemoteConfigPump::post([done = std::move(done)] { done(false); });
  }
  RemoteValue<bool> getBool(std::string_view) const override { return {}; }
  RemoteValue<double> getDouble(std::string_view) const override { return {}; }
  bool hasValue(std::string_view) const override { return false; }
};

using Slot = ServiceSlot<RemoteConfigService, NullRemoteConfig>;

}  // namespace

RemoteConfigService& RemoteConfig::service() {
  return Slot::get();
}

void RemoteConfig::install(std::unique_ptr<RemoteConfigService> service) {
  Slot::install(std::move(service));
}

}  // namespace hh
