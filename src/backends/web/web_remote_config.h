#pragma once
// The remote-configuration service of the page: the shared client (engine/remote_config_client.h)
// with the browser's fetch in place of libcurl on a worker thread. The browser answers on the main
// thread; the answer waits for the engine's next drain as a worker's does.

#include <string>

#include "engine/remote_config_client.h"

namespace hh {

using WebRemoteConfigSettings = RemoteConfigSettings;

// The address the page that hosts the game sets: <meta name="remote-config" content="...">;
// empty when there is none.
std::string pageRemoteConfigUrl();

// The client with the browser's fetch for its requests.
class WebRemoteConfig final : public RemoteConfigClient {
 public:
  explicit WebRemoteConfig(WebRemoteConfigSettings settings);
};

}  // namespace hh
