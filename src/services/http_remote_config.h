#pragma once
// The remote-configuration service of the desktop: the shared client
// (engine/remote_config_client.h) with libcurl fetching on worker threads; libcurl is loaded at the
// first request.

#include <string>

#include "engine/remote_config_client.h"

namespace hh {

using HttpRemoteConfigSettings = RemoteConfigSettings;

// The app's settings: the address from HONKHAUL_REMOTE_CONFIG_URL, the defaults from `assetDir`.
HttpRemoteConfigSettings remoteConfigSettingsFromEnvironment(const std::string& assetDir);

// The client with libcurl for its requests.
class HttpRemoteConfig final : public RemoteConfigClient {
 public:
  explicit HttpRemoteConfig(HttpRemoteConfigSettings settings);
};

}  // namespace hh
