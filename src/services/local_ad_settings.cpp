#include "services/local_ads.h"

#include <utility>

namespace hh {

bool parseLocalAdSettings(const nlohmann::json& j, LocalAdSettings& out, std::string& error) {
  if (!j.is_object()) {
    error = "the network settings are not an object";
    return false;
  }
  LocalAdSettings s = out;
  auto number = [&](const char* key, double& into, double lo, double hi) {
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    if (!v.is_number() || !(v.get<double>() >= lo) || !(v.get<double>() <= hi)) {
      error = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    into = v.get<double>();
    return true;
  };
  auto text = [&](const char* key, std::string& into) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      error = std::string("\"") + key + "\" must be a text";
      return false;
    }
    into = j[key].get<std::string>();
    return true;
  };
  double paid = double(s.paidValueMicros);
  if (!number("fillRate", s.fillRate, 0, 1) ||
      !number("networkErrorRate", s.networkErrorRate, 0, 1) ||
      !number("failToOpenRate", s.failToOpenRate, 0, 1) ||
      !number("loadLatencySeconds", s.loadLatencySeconds, 0, 60) ||
      !number("initLatencySeconds", s.initLatencySeconds, 0, 60) ||
      !number("closeButtonSeconds", s.closeButtonSeconds, 0, kMaxCloseButtonSeconds) ||
      !number("rewardSeconds", s.rewardSeconds, 0, 120) ||
      !number("rewardAmount", s.rewardAmount, 0, 1e9) ||
      !number("paidValueMicros", paid, 0, 1e12) || !text("rewardType", s.rewardType) ||
      !text("currencyCode", s.currencyCode))
    return false;
  s.paidValueMicros = int64_t(paid);
  if (j.contains("seed")) {
    if (!j["seed"].is_number_unsigned() && !j["seed"].is_number_integer()) {
      error = "\"seed\" must be a whole number";
      return false;
    }
    s.seed = j["seed"].get<uint64_t>();
  }
  for (auto [key, into] : {std::pair{"inspectorFails", &s.inspectorFails},
                           std::pair{"respectConsent", &s.respectConsent}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_boolean()) {
      error = std::string("\"") + key + "\" must be true or false";
      return false;
    }
    *into = j[key].get<bool>();
  }
  if (j.contains("adapters")) {
    const auto& a = j["adapters"];
    if (!a.is_object()) {
      error = "\"adapters\" must map adapter names to true or false";
      return false;
    }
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
