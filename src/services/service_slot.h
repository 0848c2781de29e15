#pragma once
// The installed service behind a platform entry point (Ads::network(), Consent::service(),
// RemoteConfig::service()): the one installed, else a built-in `Fallback` made on first use.
// Main thread only.

#include <memory>
#include <utility>

namespace hh {

template <class Interface, class Fallback>
class ServiceSlot {
 public:
  static Interface& get() {
    if (auto& s = installed()) return *s;
    static Fallback fallback;
    return fallback;
  }
  static bool isInstalled() { return installed() != nullptr; }
  // nullptr puts the fallback back. The old service goes after the new one is in place, so its
  // teardown sees the new one.
  static void install(std::unique_ptr<Interface> service) {
    auto old = std::move(installed());
    installed() = std::move(service);
    old.reset();
  }

 private:
  static std::unique_ptr<Interface>& installed() {
    static std::unique_ptr<Interface> s;
    return s;
  }
};

}  // namespace hh
