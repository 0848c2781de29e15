/*
 * Supplies the web addresses from a settings file laid over built-in defaults. get() finds the
 * file through settingsPath(), loads it once and hands out the same object from then on. load()
 * judges each value by itself, so one bad entry does not cost the others, and appStorePage() joins
 * the store address to a package identifier.
 */
#include "popups/store_links.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

// A package identifier of letters, digits, dots and underscores, as stores accept them.
bool validPackageId(const std::string& s) {
  // Refusing an empty text here is what sends appStorePage() to the fallback identifier when the
  // app reports none.
  if (s.empty() || s.size() > 200) return false;
  // isalnum is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
  return true;
}

}  // namespace

std::string StoreLinks::settingsPath() {
  // The running app's folder (the browser's is not the source tree); tests run without one.
  if (!Assets::directory().empty()) return Assets::directory() + "/config/links.json";
  // An HH_ASSET_DIR that is set but empty counts as unset, and the folder fixed at build time is
  // used.
  const char* dir = std::getenv("HH_ASSET_DIR");
  return std::string(dir && *dir ? dir : HH_SOURCE_ASSET_DIR) + "/config/links.json";
}

const StoreLinks& StoreLinks::get() {
  // Loaded on the first call only; later changes to the file are not seen while the program runs.
  static const StoreLinks links = load(settingsPath());
  return links;
}

StoreLinks StoreLinks::load(const std::string& path) {
  StoreLinks out;
  std::string why;
  const auto text = Assets::read(path, &why);
  if (!text) {
    Log::error("Store links: cannot read " + path + " (" + why + "); using the defaults");
    return out;
  }
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so takes the branch below.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    Log::error("Store links: " + path + " is not a JSON object; using the defaults");
    return out;
  }
  for (auto [key, field] : {std::pair{"appDetails", &StoreLinks::appDetails},
                            std::pair{"moreGames", &StoreLinks::moreGames},
                            std::pair{"privacyPolicy", &StoreLinks::privacyPolicy}}) {
    // An absent key keeps its default without a log line; only a present but unusable value is
    // reported.
    if (!j.contains(key)) continue;
    if (j[key].is_string() && isWebAddress(j[key].get<std::string>()))
      out.*field = j[key].get<std::string>();
    else
      Log::error(std::string("Store links: \"") + key +
                 "\" is not a web address; kept the default");
  }
  if (j.contains("packageId")) {
    if (j["packageId"].is_string() && validPackageId(j["packageId"].get<std::string>()))
      out.packageId = j["packageId"].get<std::string>();
    else
      Log::error("Store links: \"packageId\" is not a package identifier; kept the default");
  }
  return out;
}

std::string StoreLinks::appStorePage() const {
  std::string id = App::packageId();
  // An identifier with a character outside the allowed set is replaced too, not just an empty one.
  // It is appended as it is, so a configured appDetails must end where the identifier begins, as
  // the default does with "id=".
  if (!validPackageId(id)) id = packageId;
  return appDetails + id;
}

}  // namespace hh
