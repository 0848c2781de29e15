#pragma once
// The ad objects of the first scene: the ad service with its splash and no-video notice, the
// consent step, the remote flags and the interval timer. Their settings come from the ads
// settings file, which the app reads (app/services.h) before the first scene is built.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads.h"

namespace hh {

inline constexpr double kFamiliesCloseSeconds = 5.0;

struct AdServiceSettings {
  bool testMode = true;
  bool childDirected = true;
  // For a game of young children: no app-open ad whatever the remote flags say, every
  // full-screen ad closable within kFamiliesCloseSeconds, every request child-directed, and the
  // video offers behind the parents' gate. On unless a settings file turns it off with a
  // readable false: a file or value that cannot be read leaves it on.
  bool familiesProfile = true;
  std::string banner_id1, banner_id2, mediumrectbanner_id3;
  std::string interstitialid_High, interstitialid_medium, interstitialid_mediation;
  std::string RewardedHighAd_Id, RewardedMediumAd_ID, RewardedAllAd_ID, RewardedMediationAd_ID;
  std::string AppOpenAdUnitId;
  AdPosition banneroneposition = AdPosition::Top;
  AdPosition bannertwoposition = AdPosition::Bottom;
  AdPosition bannerthreemediumrectposition = AdPosition::BottomLeft;
};

// With the families profile on, every request is child-directed (the services' wiring also caps
// the ad network's close button at kFamiliesCloseSeconds).
void applyFamiliesProfile(AdServiceSettings& settings);

// Test mode is on in development builds unless the file says otherwise.
bool developmentBuild();

// Every unit id set to the network's test id of its format, test mode on.
AdServiceSettings testAdServiceSettings();

// Reads the ad service's keys of the settings document ("testMode", "childDirected",
// "familiesProfile", "units", "positions") over `out`. A value of the wrong type keeps the value
// `out` had and is reported in `problems` with its key and the reason.
void parseAdServiceSettings(const nlohmann::json& j, AdServiceSettings& out,
                            std::vector<std::string>& problems);

// The settings buildAdServices() uses from now on; until they are set, testAdServiceSettings().
void setAdServiceSettings(const AdServiceSettings& settings);
// The settings set last (what the parents' page reports).
const AdServiceSettings& adServiceSettings();

// Creates the first scene's ad objects on whatever ad network and consent service are installed.
void buildAdServices();
void buildAdServices(const AdServiceSettings& settings);

}  // namespace hh
