// The "network" object of the ads settings file.

#include "services/local_ads.h"

#include "services/settings_json.h"

namespace hh {

// Applies each key on its own, so one bad value does not stop the others. childDirectedRequired
// has no key here, so the file cannot change it.
void parseLocalAdSettings(const nlohmann::json& j, LocalAdSettings& s, SettingProblems& problems) {
  if (!j.is_object()) {
    problems.push_back("\"network\" must be an object");
    return;
  }
  // The integer setting passes through a double to share the range check. The limit of 1e12 is far
  // below 2^53, so whole values come back exact, and a missing key returns the old value: 1000 to
  // 1000.0 to 1000.
  double paid = double(s.paidValueMicros);
  readSetting(j, "fillRate", s.fillRate, 0, 1, problems);
  readSetting(j, "networkErrorRate", s.networkErrorRate, 0, 1, problems);
  readSetting(j, "failToOpenRate", s.failToOpenRate, 0, 1, problems);
  readSetting(j, "loadLatencySeconds", s.loadLatencySeconds, 0, 60, problems);
  readSetting(j, "initLatencySeconds", s.initLatencySeconds, 0, 60, problems);
  readSetting(j, "closeButtonSeconds", s.closeButtonSeconds, 0, kMaxCloseButtonSeconds, problems);
  readSetting(j, "rewardSeconds", s.rewardSeconds, 0, 120, problems);
  readSetting(j, "rewardAmount", s.rewardAmount, 0, 1e9, problems);
  readSetting(j, "paidValueMicros", paid, 0, 1e12, problems);
  readSetting(j, "rewardType", s.rewardType, problems);
  readSetting(j, "currencyCode", s.currencyCode, problems);
  readSetting(j, "inspectorFails", s.inspectorFails, problems);
  readSetting(j, "respectConsent", s.respectConsent, problems);
  s.paidValueMicros = int64_t(paid);
  if (j.contains("seed")) {
    // A number with a fraction part, such as 1.5 or even 2.0, is stored as floating point, so it
    // is reported and the old seed stays.
    if (j["seed"].is_number_unsigned() || j["seed"].is_number_integer())
      s.seed = j["seed"].get<uint64_t>();
    else
      problems.push_back("\"seed\" must be a whole number");
  }
  if (j.contains("adapters")) {
    const auto& a = j["adapters"];
    // The whole map is checked before the list is cleared, so it is replaced entirely or not at
    // all: {"A": true, "B": 1} keeps the old list, while {} empties it.
    bool good = a.is_object();
    for (auto it = a.begin(); good && it != a.end(); ++it) good = it->is_boolean();
    if (good) {
      s.adapters.clear();
      for (auto& [name, ready] : a.items()) s.adapters.emplace_back(name, ready.get<bool>());
    } else {
      problems.push_back("\"adapters\" must map adapter names to true or false");
    }
  }
}

}  // namespace hh
