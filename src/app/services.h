#pragma once
// The one place where the device services are chosen and installed: the ad network, the consent
// service, the remote configuration and the app services. The executable calls it before the
// first scene; tests that play the game's scenes in process call it too (tests/test_util.h), so
// every way of running the game gets the same wiring.

#include <string>

#include <nlohmann/json.hpp>

#include "scenes/ad_services.h"
#include "services/consent_service.h"
#include "services/http_remote_config.h"
#include "services/local_ads.h"

namespace hh {

struct ServiceSettings {
  // The first scene's ad service: unit ids, banner anchors, test mode.
  AdServiceSettings ads = testAdServiceSettings();
  // The built-in ad network and consent step.
  LocalAdSettings network;
  LocalConsentSettings consent;
  HttpRemoteConfigSettings remoteConfig;
};

// The ads settings file: HONKHAUL_ADS_CONFIG when set, else config/ads.json under `assetDir`.
std::string adSettingsPath(const std::string& assetDir);

// Reads an ads settings file (the ad service's keys, "network" and "consent") into `out`. A value
// that cannot be read is logged with its key and the reason and keeps its default; the file's
// other values stay. A missing or corrupt file is logged and gives the test unit ids with the
// default network and consent step. Either way the families profile is on unless the file reads
// false for it.
void readAdSettings(const std::string& path, ServiceSettings& out);

// The settings of a run: the ads settings file and the remote configuration's address from the
// environment (HONKHAUL_REMOTE_CONFIG_URL), the shipped documents from `assetDir`.
ServiceSettings loadServiceSettings(const std::string& assetDir);

// Installs the local ad network, the consent service and the HTTP remote configuration, and
// hands the ad service's settings to the first scene's builder.
void installServices(const ServiceSettings& settings);
// Puts the built-in defaults back (tests end with it).
void uninstallServices();

// The app services of a window on a desktop, or the headless ones that only record; `offline`
// reports no network.
void installAppServices(bool windowed, bool offline);

// For the automation driver: the open full-screen ad, every ad object, the inspector, the ad
// service's own state and the consent state.
nlohmann::json describeAdServices();

}  // namespace hh
