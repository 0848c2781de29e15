// The "network" object of the ads settings file.

#include "services/local_ads.h"

#include <utility>

#include "services/settings_json.h"

namespace hh {

// Works on a copy and assigns it at the very end, so a failure at any key leaves out as it was.
bool parseLocalAdSettings(const nlohmann::json& j, LocalAdSettings& out, std::string& error) {
  if (!j.is_object()) {
    error = "the network settings are not an object";
    return false;
  }
  LocalAdSettings s = out;
  // Read as a double like the other numbers and cut back to whole micros below: 2500.7 becomes
  // 2500. The limit of 1e12 is exact in a double and fits int64_t.
  double paid = double(s.paidValueMicros);
  if (!readSetting(j, "fillRate", s.fillRate, 0, 1, error) ||
      !readSetting(j, "networkErrorRate", s.networkErrorRate, 0, 1, error) ||
      !readSetting(j, "failToOpenRate", s.failToOpenRate, 0, 1, error) ||
      !readSetting(j, "loadLatencySeconds", s.loadLatencySeconds, 0, 60, error) ||
      !readSetting(j, "initLatencySeconds", s.initLatencySeconds, 0, 60, error) ||
      !readSetting(j, "closeButtonSeconds", s.closeButtonSeconds, 0, kMaxCloseButtonSeconds,
                   error) ||
      !readSetting(j, "rewardSeconds", s.rewardSeconds, 0, 120, error) ||
      !readSetting(j, "rewardAmount", s.rewardAmount, 0, 1e9, error) ||
      !readSetting(j, "paidValueMicros", paid, 0, 1e12, error) ||
      !readSetting(j, "rewardType", s.rewardType, error) ||
      !readSetting(j, "currencyCode", s.currencyCode, error) ||
      !readSetting(j, "inspectorFails", s.inspectorFails, error) ||
      !readSetting(j, "respectConsent", s.respectConsent, error))
    return false;
  s.paidValueMicros = int64_t(paid);
  if (j.contains("seed")) {
    // A JSON 5.0 is a floating-point number and is refused; 5 is accepted.
    if (!j["seed"].is_number_unsigned() && !j["seed"].is_number_integer()) {
      error = "\"seed\" must be a whole number";
      return false;
    }
    s.seed = j["seed"].get<uint64_t>();
  }
  if (j.contains("adapters")) {
    const auto& a = j["adapters"];
    if (!a.is_object()) {
      error = "\"adapters\" must map adapter names to true or false";
      return false;
    }
    // A given "adapters" object replaces the whole list rather than adding to it; without the key
    // the old list stays.
    s.adapters.clear();
    for (auto& [name, ready] : a.items()) {
      if (!ready.is_boolean()) {
        error = "\"adapters\" must map adapter names to true or false";
        return false;
      }
      s.adapters.emplace_back(name, ready.get<bool>());
    }
  }
  out = std::move(s);
  return true;
}

}  // namespace hh
