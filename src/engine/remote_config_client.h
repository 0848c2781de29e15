#pragma once
// The remote-configuration client of every platform: the shipped defaults, the cache, one request
// at a time that later fetches join, activation and the typed reads, with every continuation run
// on the main thread by the engine's drain after late update. Only the request itself is the
// platform's: libcurl on a worker thread on the desktop, the browser's fetch in the page.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remote_config.h"

namespace hh {

struct RemoteConfigSettings {
  // Address of the document; empty serves the defaults document and sends no request.
  std::string url;
  // The document shipped with the game (assets/config/remote_defaults.json).
  std::string defaultsPath;
  // Whole request, connection included; longer values are held to 5 s.
  double timeoutSeconds = 5.0;
  // A longer body aborts the request.
  std::size_t maxBodyBytes = 64 * 1024;
};

// What one request brings back: the body, or why there is none.
struct RemoteConfigReply {
  bool ok = false;
  std::string text;
};

// Carries requests for the client.
class RemoteConfigTransport {
 public:
  virtual ~RemoteConfigTransport() = default;
  // Starts a GET of `url` (an http or https address) that gives up after `timeoutMs` and past
  // `maxBytes` of body. `answer` is called once, on any thread, a cancelled request included.
  virtual void start(const std::string& url, long timeoutMs, std::size_t maxBytes,
                     std::function<void(RemoteConfigReply)> answer) = 0;
  // The client is going: running requests are cut short.
  virtual void cancelAll() = 0;
};

class RemoteConfigClient : public RemoteConfigService {
 public:
  RemoteConfigClient(RemoteConfigSettings settings,
                     std::unique_ptr<RemoteConfigTransport> transport);
  // Cuts running requests short; their continuations still hear back, not completed.
  ~RemoteConfigClient() override;
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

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
  RemoteConfigSettings settings_;
  std::shared_ptr<State> state_;
  std::unique_ptr<RemoteConfigTransport> transport_;
};

}  // namespace hh
