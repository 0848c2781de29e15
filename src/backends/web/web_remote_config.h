#pragma once
// The remote-configuration service of the page: the desktop client's document, limits and
// continuations, with the browser's fetch in place of libcurl on a worker thread. The browser
// answers on the main thread; the answer waits for the engine's next drain like a worker's does.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/remote_config.h"

namespace hh {

struct WebRemoteConfigSettings {
  // Address of the document; empty serves the defaults document and sends no request.
  std::string url;
  // The document shipped with the game, in the page's preloaded files.
  std::string defaultsPath;
  // Whole request, headers and body; longer values are held to 5 s.
  double timeoutSeconds = 5.0;
  // A longer body aborts the request.
  std::size_t maxBodyBytes = 64 * 1024;
};

// The address the page that hosts the game sets: <meta name="remote-config" content="...">;
// empty when there is none.
std::string pageRemoteConfigUrl();

class WebRemoteConfig final : public RemoteConfigService {
 public:
  explicit WebRemoteConfig(WebRemoteConfigSettings settings);
  // Aborts a running request; its answer, should one still come, is dropped.
  ~WebRemoteConfig() override;
  WebRemoteConfig(const WebRemoteConfig&) = delete;
  WebRemoteConfig& operator=(const WebRemoteConfig&) = delete;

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
  WebRemoteConfigSettings settings_;
  std::shared_ptr<State> state_;
};

}  // namespace hh
