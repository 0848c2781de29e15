#pragma once
// The ad services of the first scene, configured from assets/config/ads.json: the ad service
// with its splash and no-video notice, the consent step, the remote flags and the interval timer.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "services/consent_service.h"
#include "services/local_ads.h"

namespace hh {

inline constexpr double kFamiliesCloseSeconds = 5.0;

struct AdServiceSettings {
  bool testMode = true;
  bool childDirected = true;
  // For a game of young children: no app-open ad whatever the remote flags say, every
  // full-screen ad closable within kFamiliesCloseSeconds, every request child-directed.
  bool familiesProfile = false;
  std::string banner_id1, banner_id2, mediumrectbanner_id3;
  std::string interstitialid_High, interstitialid_medium, interstitialid_mediation;
  std::string RewardedHighAd_Id, RewardedMediumAd_ID, RewardedAllAd_ID, RewardedMediationAd_ID;
  std::string AppOpenAdUnitId;
  AdPosition banneroneposition = AdPosition::Top;
  AdPosition bannertwoposition = AdPosition::Bottom;
  AdPosition bannerthreemediumrectposition = AdPosition::BottomLeft;
  LocalAdSettings network;
  LocalConsentSettings consent;
};

// With the families profile on: child-directed requests and the close button within 5 s.
void applyFamiliesProfile(AdServiceSettings& settings);

// Test mode is on in development builds unless the file says otherwise.
bool developmentBuild();

// Every unit id set to the network's test id of its format, test mode on.
AdServiceSettings testAdServiceSettings();

// Reads the settings file; a missing or corrupt file is logged and gives testAdServiceSettings().
AdServiceSettings loadAdServiceSettings(const std::string& path);

// The settings file shipped with the game (under HH_ASSET_DIR when that is set).
std::string adSettingsPath();

// Creates the first scene's ad objects, and installs the local ad network and consent service
// from the settings unless others are installed.
void buildAdServices();
void buildAdServices(const AdServiceSettings& settings);

// For the automation driver: the open full-screen ad, every ad object, the inspector, the ad
// service's own state and the consent state.
nlohmann::json describeAdServices();

}  // namespace hh
