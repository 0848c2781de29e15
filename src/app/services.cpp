/*
 * Gathers the settings of the ad, consent and remote configuration services and installs those
 * services for the whole process. loadServiceSettings fills a ServiceSettings, which
 * installServices turns into live objects and uninstallServices takes down again. The ads file is
 * read through Assets, so the asset reader must be in place before loading. App services are
 * chosen separately by installAppServices, and describeAdServices reports the state of whatever is
 * active.
 */
#include "app/services.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ads/ads_manager.h"
#include "backends/headless/headless_app.h"
#ifdef __EMSCRIPTEN__
#include "backends/web/web_remote_config.h"
#include "backends/web/web_services.h"
#else
#include "backends/common/desktop_app.h"
#endif
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/render.h"
#include "popups/parents_gate.h"

namespace hh {

namespace {

using json = nlohmann::json;

// The families profile: every full-screen ad closable within a few seconds, and a request the
// network sees untagged is a bug.
void applyProfile(ServiceSettings& s) {
  // min can only shorten the delay, so a file that asks for a quicker close button keeps it.
  if (s.ads.familiesProfile)
    s.network.closeButtonSeconds = std::min(s.network.closeButtonSeconds, kFamiliesCloseSeconds);
  // Assigned in both cases, so the requirement follows the profile when it is off as well.
  s.network.childDirectedRequired = s.ads.familiesProfile;
}

}  // namespace

// An empty variable counts as unset. A path from the variable is used as it stands, not joined to
// assetDir.
std::string adSettingsPath(const std::string& assetDir) {
  // A whole settings file of its own (a tester's region or fill rate), else the shipped one.
  if (const char* file = std::getenv("HONKHAUL_ADS_CONFIG"); file && *file) return file;
  return assetDir + "/config/ads.json";
}

// Replaces ads, network and consent in `out` on success and failure alike; remoteConfig keeps the
// caller's value.
void readAdSettings(const std::string& path, ServiceSettings& out) {
  std::string error;
  if (const auto text = Assets::read(path, &error)) {
    // With exceptions turned off, bad JSON comes back as a discarded value.
    const json j = json::parse(*text, nullptr, false);
    if (!j.is_discarded()) {
      ServiceSettings s = out;
      // The defaults go in before the parsing, because a value that cannot be read keeps what is
      // already there.
      s.ads = testAdServiceSettings();
      s.ads.testMode = developmentBuild();
      s.network = {};
      s.consent = {};
      std::vector<std::string> problems;
      parseAdServiceSettings(j, s.ads, problems);
      // The key is looked up first because operator[] on a const json must not be given a missing
      // key.
      if (j.is_object() && j.contains("network"))
        parseLocalAdSettings(j["network"], s.network, problems);
      if (j.is_object() && j.contains("consent"))
        parseLocalConsentSettings(j["consent"], s.consent, problems);
      for (const std::string& p : problems)
        Log::error("Ad settings: " + path + ": " + p + "; its default is kept");
      // Runs after the parsing, since it depends on the file's choice of profile and caps the
      // file's close delay.
      applyProfile(s);
      out = std::move(s);
      return;
    }
    error = "the file is not valid JSON";
  } else {
    error = "the file cannot be read (" + error + ")";
  }
  // Both failures, no text and bad JSON, meet here.
  Log::error("Ad settings: " + path + ": " + error +
             "; using the test unit ids, with the families profile on");
  out.ads = testAdServiceSettings();
  out.network = {};
  out.consent = {};
  applyProfile(out);
}

// The remote configuration's address comes from the page in a browser build and from the
// environment elsewhere.
ServiceSettings loadServiceSettings(const std::string& assetDir) {
  ServiceSettings s;
  readAdSettings(adSettingsPath(assetDir), s);
#ifdef __EMSCRIPTEN__
  s.remoteConfig.url = pageRemoteConfigUrl();
  s.remoteConfig.defaultsPath = assetDir + "/config/remote_defaults.json";
#else
  s.remoteConfig = remoteConfigSettingsFromEnvironment(assetDir);
#endif
  return s;
}

void installServices(const ServiceSettings& s) {
  Ads::install(std::make_unique<LocalAdNetwork>(s.network));
  Consent::install(std::make_unique<LocalConsentService>(s.consent));
#ifdef __EMSCRIPTEN__
  // The web settings are filled by position, so these four values must stay in the order in which
  // WebRemoteConfigSettings declares its members.
  const HttpRemoteConfigSettings& rc = s.remoteConfig;
  RemoteConfig::install(std::make_unique<WebRemoteConfig>(
      WebRemoteConfigSettings{rc.url, rc.defaultsPath, rc.timeoutSeconds, rc.maxBodyBytes}));
#else
  RemoteConfig::install(std::make_unique<HttpRemoteConfig>(s.remoteConfig));
#endif
  // The first scene's builder uses these settings, so installServices has to run before that scene
  // loads.
  setAdServiceSettings(s.ads);
}

// main reaches this through the destructor of ServicesInstalled. The App services stay installed.
void uninstallServices() {
  Ads::install(nullptr);
  Consent::install(nullptr);
  RemoteConfig::install(nullptr);
  setAdServiceSettings(testAdServiceSettings());
}

// The windowed classes take `offline` itself, while the headless one takes whether the network is
// reachable, hence the negation: offline = true passes false there. The else belongs to whichever
// `if` the platform keeps.
void installAppServices(bool windowed, bool offline) {
#ifdef __EMSCRIPTEN__
  if (windowed) App::install(std::make_unique<WebAppServices>(offline));
#else
  if (windowed) App::install(std::make_unique<DesktopAppServices>(offline));
#endif
  else
    App::install(std::make_unique<HeadlessAppServices>(!offline));
}

// "open", "ads", "inspector" and "requests" are left out when no local network is active, and
// "consent" when no local consent service is.
json describeAdServices() {
  json j = json::object();
  if (LocalAdNetwork* net = LocalAdNetwork::active()) {
    j["open"] = net->describeOpenAd();
    j["ads"] = net->inspect();
    j["inspector"] = net->inspectorOpen();
    j["requests"] = net->recentRequests();
  }
  // The gate that stands before the video offers and the consent form.
  j["parentsGate"] = {{"open", ParentsGate::anyOpen()},
                      {"lockedForSeconds", ParentsGate::lockedForSeconds()}};
  j["view"] = {Screen::width(), Screen::height()};
  if (const AdsManager* a = AdsManager::instance.get()) {
    j["service"] = {{"initialized", a->initialized()},   {"startupPending", a->startupPending()},
                    {"isShowing", a->isShowing},         {"AppOpenCounter", a->AppOpenCounter},
                    {"SplashEnded", a->SplashEnded},     {"TestMode", a->TestMode},
                    {"ChildDirected", a->ChildDirected}, {"FamiliesProfile", a->FamiliesProfile},
                    {"bannersHeld", a->bannersHeld()}};
  } else {
    // Unlike those keys, "service" is present even without an AdsManager, as null.
    j["service"] = nullptr;
  }
  if (LocalConsentService* c = LocalConsentService::active()) j["consent"] = c->describe();
  return j;
}

}  // namespace hh
