/*
 * Reads the ads settings document and installs the ad, consent, remote configuration and app
 * services. Settings are parsed into a scratch copy that replaces the caller's only if every part
 * is accepted; otherwise the test unit ids and defaults take over. Emscripten builds swap in web
 * versions of the remote configuration and the app services, while the local ad network and
 * consent service are the same in both.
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

namespace hh {

namespace {

using json = nlohmann::json;

// A failure leaves the earlier parts already written into `s`, so the caller must pass a scratch
// copy. Absent "network" or "consent" keys keep what `s` holds. The families cap comes last, so it
// also limits a close time read from the file; a shorter one is kept.
bool parseAll(const json& j, ServiceSettings& s, std::string& error) {
  if (!parseAdServiceSettings(j, s.ads, error)) return false;
  if (j.contains("network") && !parseLocalAdSettings(j["network"], s.network, error)) return false;
  if (j.contains("consent") && !parseLocalConsentSettings(j["consent"], s.consent, error))
    return false;
  // The families profile: every full-screen ad closable within a few seconds.
  if (s.ads.familiesProfile)
    s.network.closeButtonSeconds = std::min(s.network.closeButtonSeconds, kFamiliesCloseSeconds);
  return true;
}

}  // namespace

std::string adSettingsPath(const std::string& assetDir) {
  // A whole settings file of its own (a tester's region or fill rate), else the shipped one.
  if (const char* file = std::getenv("HONKHAUL_ADS_CONFIG"); file && *file) return file;
  return assetDir + "/config/ads.json";
}

void readAdSettings(const std::string& path, ServiceSettings& out) {
  std::string error;
  if (const auto text = Assets::read(path, &error)) {
    // The last argument turns exceptions off: broken text gives a discarded value, tested below.
    const json j = json::parse(*text, nullptr, false);
    // The copy carries over `remoteConfig`, which this document does not set. The other three
    // parts are reset, so keys the file leaves out get defaults and not values from an earlier
    // read.
    ServiceSettings s = out;
    s.ads = testAdServiceSettings();
    s.ads.testMode = developmentBuild();
    s.network = {};
    s.consent = {};
    if (j.is_discarded()) {
      error = "the file is not valid JSON";
    } else if (parseAll(j, s, error)) {
      out = std::move(s);
      return;
    }
  } else {
    error = "the file cannot be read (" + error + ")";
  }
  // Reached by an unreadable file, broken JSON and a refused value alike; `remoteConfig` stays as
  // it was.
  Log::error("Ad settings: " + path + ": " + error + "; using the test unit ids");
  out.ads = testAdServiceSettings();
  out.network = {};
  out.consent = {};
}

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
  const HttpRemoteConfigSettings& rc = s.remoteConfig;
  // The fields are passed by position, so their order must match that of WebRemoteConfigSettings.
  RemoteConfig::install(std::make_unique<WebRemoteConfig>(
      WebRemoteConfigSettings{rc.url, rc.defaultsPath, rc.timeoutSeconds, rc.maxBodyBytes}));
#else
  RemoteConfig::install(std::make_unique<HttpRemoteConfig>(s.remoteConfig));
#endif
  // The first scene's builder uses these settings, so this has to run before that scene is built.
  setAdServiceSettings(s.ads);
}

// Undoes installServices only; the app services set by installAppServices stay in place.
void uninstallServices() {
  Ads::install(nullptr);
  Consent::install(nullptr);
  RemoteConfig::install(nullptr);
  setAdServiceSettings(testAdServiceSettings());
}

// The shared `else` pairs with whichever `if` was compiled, so each #ifdef branch must end in one
// unbraced `if`. The flag's sense flips: window services take `offline`, the headless ones its
// opposite.
void installAppServices(bool windowed, bool offline) {
#ifdef __EMSCRIPTEN__
  if (windowed) App::install(std::make_unique<WebAppServices>(offline));
#else
  if (windowed) App::install(std::make_unique<DesktopAppServices>(offline));
#endif
  else
    App::install(std::make_unique<HeadlessAppServices>(!offline));
}

// Without an active local network "open", "ads" and "inspector" are absent, and "consent" is
// absent without its service. "service" is present either way, null while there is no AdsManager.
json describeAdServices() {
  json j = json::object();
  if (LocalAdNetwork* net = LocalAdNetwork::active()) {
    j["open"] = net->describeOpenAd();
    j["ads"] = net->inspect();
    j["inspector"] = net->inspectorOpen();
  }
  j["view"] = {Screen::width(), Screen::height()};
  if (const AdsManager* a = AdsManager::instance.get()) {
    j["service"] = {{"initialized", a->initialized()},   {"startupPending", a->startupPending()},
                    {"isShowing", a->isShowing},         {"AppOpenCounter", a->AppOpenCounter},
                    {"SplashEnded", a->SplashEnded},     {"TestMode", a->TestMode},
                    {"ChildDirected", a->ChildDirected}, {"FamiliesProfile", a->FamiliesProfile}};
  } else {
    j["service"] = nullptr;
  }
  if (LocalConsentService* c = LocalConsentService::active()) j["consent"] = c->describe();
  return j;
}

}  // namespace hh
