#pragma once
// The remote-configuration service: a document of key/value pairs fetched from a server, made
// active on request and read by key. Every step is asynchronous; its continuation runs later on
// the main thread inside an engine frame, never inside the call that started the step.

#include <functional>
#include <memory>
#include <string_view>

namespace hh {

enum class RemoteConfigStatus {
  Available,
  // No address is set and no defaults document was found.
  UnavailableNotConfigured,
  // The address set is not an http or https address.
  UnavailableInvalidAddress,
};

constexpr std::string_view remoteConfigStatusName(RemoteConfigStatus s) {
  switch (s) {
    case RemoteConfigStatus::Available:
      return "Available";
    case RemoteConfigStatus::UnavailableNotConfigured:
      return "UnavailableNotConfigured";
    case RemoteConfigStatus::UnavailableInvalidAddress:
      return "UnavailableInvalidAddress";
  }
  return "Unknown";
}

// A typed read. A key that is absent reads as the default and is valid; a value of another type
// reads as the default and is not.
template <class T>
struct RemoteValue {
  T value{};
  bool valid = true;
};

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  virtual void checkDependencies(std::function<void(RemoteConfigStatus)> done) = 0;
  // A fetch within `cacheExpirationSeconds` of the last good one completes from the cache; 0
  // always asks the server. `done` learns whether the task completed.
  virtual void fetch(double cacheExpirationSeconds, std::function<void(bool completed)> done) = 0;
  // Makes the last fetched document the active values; not completed when nothing was fetched.
  virtual void activate(std::function<void(bool completed)> done) = 0;

  // Reads of the active values. Booleans: true/false, the numbers 1/0 and the texts "true",
  // "false", "1", "0". Doubles: finite numbers and texts that are wholly a finite number.
  virtual RemoteValue<bool> getBool(std::string_view key) const = 0;
  virtual RemoteValue<double> getDouble(std::string_view key) const = 0;
  virtual bool hasValue(std::string_view key) const = 0;
};

struct RemoteConfig {
  // The installed service; until one is installed, a null service that logs and reports
  // "not configured".
  static RemoteConfigService& service();
  // Replaces the service (nullptr restores the null one). Main thread only.
  static void install(std::unique_ptr<RemoteConfigService> service);
};

}  // namespace hh
