#pragma once
// The remote-configuration service over HTTP(S): a JSON object of booleans, numbers and texts,
// fetched with libcurl on a worker thread. Results reach the main thread through a queue that
// the running engine drains once per frame.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/remote_config.h"

namespace hh {

struct HttpRemoteConfigSettings {
  // Address of the document; empty serves the defaults document instead.
  std::string url;
  // The document shipped with the game (assets/config/remote_defaults.json).
  std::string defaultsPath;
  // Whole request, connection included; longer values are held to 5 s.
  double timeoutSeconds = 5.0;
  // A longer body aborts the transfer.
  std::size_t maxBodyBytes = 64 * 1024;
};

// The app's settings: the address from HONKHAUL_REMOTE_CONFIG_URL, the defaults from `assetDir`.
HttpRemoteConfigSettings remoteConfigSettingsFromEnvironment(const std::string& assetDir);

class HttpRemoteConfig final : public RemoteConfigService {
 public:
  explicit HttpRemoteConfig(HttpRemoteConfigSettings settings);
  // Cancels running requests and waits for their threads (a fraction of a second at most).
  ~HttpRemoteConfig() override;
  HttpRemoteConfig(const HttpRemoteConfig&) = delete;
  HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

  void checkDependencies(std::function<void(RemoteConfigStatus)> done) override;
  void fetch(double cacheExpirationSeconds, std::function<void(bool completed)> done) override;
  void activate(std::function<void(bool completed)> done) override;
  RemoteValue<bool> getBool(std::string_view key) const override;
  RemoteValue<double> getDouble(std::string_view key) const override;
  bool hasValue(std::string_view key) const override;

  // Requests sent to the server so far (cache hits and the defaults document send none).
  int requestsStarted() const;

 private:
  struct State;
  HttpRemoteConfigSettings settings_;
  std::shared_ptr<State> state_;
};

}  // namespace hh
