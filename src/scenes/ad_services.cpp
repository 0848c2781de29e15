/*
 * Turns the ads settings document into an AdServiceSettings and builds the ad objects from it.
 * Parsing writes over the settings passed in and collects problems as text; it does not touch the
 * shared settings, which change when setAdServiceSettings() is called. Until then they hold test
 * ids. buildAdServices() takes those shared settings or explicit ones, copies them field by field
 * onto an inactive service object, hangs the splash and the no-video notice under it, sets the
 * consent hook and then activates it. Settings set after that do not reach a service already
 * built.
 */
#include "scenes/ad_services.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_placements.h"
#include "ads/ads_manager.h"
#include "ads/consent_manager.h"
#include "ads/remote_config_manager.h"
#include "ads/timer_checker.h"
#include "platform/animator.h"
#include "popups/parents_gate.h"
#include "scenes/common.h"

namespace hh {

namespace {

using json = nlohmann::json;

// How long the splash stays up, in scaled seconds (the consent step stretches it).
constexpr float kSplashSeconds = 3.0f;

// Compares against adPositionName(), so the accepted spellings are the ones that function returns.
// `out` is written on a match alone; the parser relies on this when it passes a settings field
// directly and expects an unknown name to leave it unchanged.
bool positionFromName(const std::string& name, AdPosition& out) {
  for (AdPosition p :
       {AdPosition::Top, AdPosition::Bottom, AdPosition::TopLeft, AdPosition::TopRight,
        AdPosition::BottomLeft, AdPosition::BottomRight, AdPosition::Center})
    if (adPositionName(p) == name) {
      out = p;
      return true;
    }
  return false;
}

struct UnitField {
  const char* key;
  std::string AdServiceSettings::*field;
  AdFormat format;
};

// Drives both the parsing of "units" and the filling in of test ids, so a new unit id needs a row
// here as well as its own copy line in buildAdServices(). The format decides which test id the
// field gets.
constexpr UnitField kUnits[] = {
    {"banner_id1", &AdServiceSettings::banner_id1, AdFormat::Banner},
    {"banner_id2", &AdServiceSettings::banner_id2, AdFormat::Banner},
    {"mediumrectbanner_id3", &AdServiceSettings::mediumrectbanner_id3, AdFormat::Banner},
    {"interstitialid_High", &AdServiceSettings::interstitialid_High, AdFormat::Interstitial},
    {"interstitialid_medium", &AdServiceSettings::interstitialid_medium, AdFormat::Interstitial},
    {"interstitialid_mediation", &AdServiceSettings::interstitialid_mediation,
     AdFormat::Interstitial},
    {"RewardedHighAd_Id", &AdServiceSettings::RewardedHighAd_Id, AdFormat::Rewarded},
    {"RewardedMediumAd_ID", &AdServiceSettings::RewardedMediumAd_ID, AdFormat::Rewarded},
    {"RewardedAllAd_ID", &AdServiceSettings::RewardedAllAd_ID, AdFormat::Rewarded},
    {"RewardedMediationAd_ID", &AdServiceSettings::RewardedMediationAd_ID, AdFormat::Rewarded},
    {"AppOpenAdUnitId", &AdServiceSettings::AppOpenAdUnitId, AdFormat::AppOpen},
};

struct PositionField {
  const char* key;
  AdPosition AdServiceSettings::*field;
};

constexpr PositionField kPositions[] = {
    {"banneroneposition", &AdServiceSettings::banneroneposition},
    {"bannertwoposition", &AdServiceSettings::bannertwoposition},
    {"bannerthreemediumrectposition", &AdServiceSettings::bannerthreemediumrectposition},
};

// Built on the first call rather than at program start, so it does not depend on the
// initialisation order of other files' globals.
AdServiceSettings& currentSettings() {
  static AdServiceSettings s = testAdServiceSettings();
  return s;
}

}  // namespace

void parseAdServiceSettings(const json& j, AdServiceSettings& s,
                            std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back("the document is not a JSON object");
    return;
  }
  // Comparing a JSON value with a text is false for other types and does not throw, so a number or
  // null here ends up as a reported problem.
  if (j.contains("testMode")) {
    const json& t = j["testMode"];
    if (t.is_boolean())
      s.testMode = t.get<bool>();
    else if (t == "development")
      s.testMode = developmentBuild();
    else
      problems.push_back("\"testMode\" must be true, false or \"development\"");
  }
  for (auto [key, field] : {std::pair{"childDirected", &AdServiceSettings::childDirected},
                            std::pair{"familiesProfile", &AdServiceSettings::familiesProfile}}) {
    // An absent key is not a problem: it silently keeps the value the caller supplied.
    if (!j.contains(key)) continue;
    if (j[key].is_boolean())
      s.*field = j[key].get<bool>();
    else
      problems.push_back(std::string("\"") + key + "\" must be true or false");
  }
  // A missing section becomes an empty object and passes quietly. One of the wrong type, null
  // included, is reported once, and the loop then skips every row instead of reporting each key.
  const json units = j.value("units", json::object());
  if (!units.is_object()) problems.push_back("\"units\" must be an object");
  for (const UnitField& u : kUnits) {
    if (!units.is_object() || !units.contains(u.key)) continue;
    // An empty text is refused too, so a blank entry in the file cannot wipe out an id that is
    // already set.
    if (units[u.key].is_string() && !units[u.key].get<std::string>().empty())
      s.*u.field = units[u.key].get<std::string>();
    else
      problems.push_back(std::string("unit id \"") + u.key + "\" must be a text that is not empty");
  }
  const json positions = j.value("positions", json::object());
  if (!positions.is_object()) problems.push_back("\"positions\" must be an object");
  for (const PositionField& p : kPositions) {
    if (!positions.is_object() || !positions.contains(p.key)) continue;
    // The type test must come first: get<std::string>() throws on a value that is not a text.
    if (!positions[p.key].is_string() ||
        !positionFromName(positions[p.key].get<std::string>(), s.*p.field))
      problems.push_back(std::string("position \"") + p.key + "\" is not a screen anchor");
  }
  // Runs after both flags are read, so their order in the file is irrelevant: "childDirected"
  // false with "familiesProfile" true still ends as child-directed.
  applyFamiliesProfile(s);
}

namespace {

// A full-screen notice on its own canvas, a child of the service object so it survives scenes.
GameObject* makeNoticeCanvas(GameObject* parent, std::string name, int order) {
  GameObject* canvas = makeCanvas(std::move(name), order);
  canvas->setParent(parent, false);
  return canvas;
}

// Closes itself through a one-state animation whose event calls Off() on the panel. It starts
// hidden, so the event's time counts from when the splash is shown and not from when it is built.
GameObject* buildSplash(GameObject* parent) {
  GameObject* splash = makeNoticeCanvas(parent, "Splash", 300);
  makeImage(splash, "Backdrop", {{0.5f, 0.5f}, {0, 0}, {0, 0}, "", {1, 0.8f, 0.3f, 1}, {1, 1}});
  makeText(splash, "Title", {{0.5f, 0.5f}, {0, 60}, {1600, 220}, "", {0.15f, 0.2f, 0.4f, 1}},
           "Honk & Haul", 150);
  makeText(splash, "Subtitle", {{0.5f, 0.5f}, {0, -110}, {1600, 120}, "", {0.15f, 0.2f, 0.4f, 1}},
           "Let's build!", 72);
  auto* off = splash->addComponent<PanelOff>();
  off->ToOff = splash;
  splash->addComponent<ShowBannersAfterSplah>();
  auto* anim = splash->addComponent<Animator>();
  AnimState state;
  state.name = "Splash";
  // Slightly longer than the event's time, 3.1 against 3.0 seconds, so the event falls inside the
  // clip and not on its very end.
  state.length = kSplashSeconds + 0.1f;
  state.loop = false;
  // Holds a Ref and checks it when the event fires, so a splash destroyed in the meantime is not
  // touched.
  state.events.push_back({kSplashSeconds, [off = Ref<PanelOff>(off)] {
                            if (PanelOff* p = off.get()) p->Off();
                          }});
  anim->states.push_back(std::move(state));
  splash->setActive(false);
  return splash;
}

// The OK button hides the notice instead of destroying it, so the same object can be shown again.
// Its order, 310, is above the splash's 300.
GameObject* buildNoVideo(GameObject* parent) {
  GameObject* notice = makeNoticeCanvas(parent, "NoVideo", 310);
  makeImage(notice, "Dim", {{0.5f, 0.5f}, {0, 0}, {0, 0}, "", {0, 0, 0, 0.5f}, {1, 1}});
  makeImage(notice, "Panel", {{0.5f, 0.5f}, {0, 0}, {1100, 620}, "", {1, 0.97f, 0.88f, 1}});
  makeText(notice, "Message", {{0.5f, 0.5f}, {0, 120}, {1000, 240}, "", {0.15f, 0.2f, 0.4f, 1}},
           "No video right now.\nPlease try again later!", 64);
  makeButton(notice, "OkButton", {{0.5f, 0.5f}, {0, -170}, {380, 170}, "", {0.3f, 0.75f, 0.35f, 1}},
             bindTo(notice, [notice] { notice->setActive(false); }));
  makeText(notice->findChild("OkButton"), "Label",
           {{0.5f, 0.5f}, {0, 0}, {380, 170}, "", {1, 1, 1, 1}}, "OK", 80);
  notice->setActive(false);
  return notice;
}

}  // namespace

// Works in one direction: with the profile off, childDirected keeps its own value. Running it
// twice changes nothing, which matters because both parsing and building call it.
void applyFamiliesProfile(AdServiceSettings& s) {
  if (s.familiesProfile) s.childDirected = true;
}

// Fixed when the program is compiled: a build with NDEBUG defined answers false.
bool developmentBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// Fields outside the unit table keep the struct's defaults, so the child-directed and families
// flags are on here as well.
AdServiceSettings testAdServiceSettings() {
  AdServiceSettings s;
  s.testMode = true;
  for (const UnitField& u : kUnits) s.*u.field = std::string(adTestUnitId(u.format));
  return s;
}

void setAdServiceSettings(const AdServiceSettings& settings) {
  currentSettings() = settings;
}

// Refers to the shared object itself, so a reference kept by the caller shows later changes.
const AdServiceSettings& adServiceSettings() {
  return currentSettings();
}

void buildAdServices() {
  buildAdServices(currentSettings());
}

// Works on a copy so that the caller's settings stay as they were, and applies the families rule
// again because they may not have come through the parser.
void buildAdServices(const AdServiceSettings& settings) {
  AdServiceSettings s = settings;
  applyFamiliesProfile(s);
  // Configured while inactive, so the service wakes with its fields in place.
  GameObject* services = createObject("AdServices");
  services->setActive(false);
  auto* ads = services->addComponent<AdsManager>();
  ads->TestMode = s.testMode;
  ads->ChildDirected = s.childDirected;
  ads->FamiliesProfile = s.familiesProfile;
  ads->banner_id1 = s.banner_id1;
  ads->banner_id2 = s.banner_id2;
  ads->mediumrectbanner_id3 = s.mediumrectbanner_id3;
  ads->banneroneposition = s.banneroneposition;
  ads->bannertwoposition = s.bannertwoposition;
  ads->bannerthreemediumrectposition = s.bannerthreemediumrectposition;
  ads->interstitialid_High = s.interstitialid_High;
  ads->interstitialid_medium = s.interstitialid_medium;
  ads->interstitialid_mediation = s.interstitialid_mediation;
  ads->RewardedHighAd_Id = s.RewardedHighAd_Id;
  ads->RewardedMediumAd_ID = s.RewardedMediumAd_ID;
  ads->RewardedAllAd_ID = s.RewardedAllAd_ID;
  ads->RewardedMediationAd_ID = s.RewardedMediationAd_ID;
  ads->AppOpenAdUnitId = s.AppOpenAdUnitId;
  ads->Splash = buildSplash(services);
  ads->NoVideo = buildNoVideo(services);
  // The consent form is for grown-ups: it opens behind the parents' gate.
  ConsentManager::askGrownUp = [](Callback passed, Callback closed) {
    // The gate is fetched when consent is asked for, not while the services are being built.
    ParentsGate::ensure()->Open(std::move(passed), std::move(closed));
  };
  // Added after the hook is set and before the object is activated, so the hook is in place when
  // the consent step wakes.
  services->addComponent<ConsentManager>();
  services->setActive(true);

  // These two are objects of their own, not children of the service, and are created once it is
  // already active.
  createObject("RemoteConfig")->addComponent<RemoteConfigManager>();
  createObject("AdsTimer")->addComponent<TimerChecker>();
}

}  // namespace hh
