#pragma once
// Type-checked reads of one key of a service's settings object (the ads settings file). A
// missing key leaves `into` as it is; so does a value of the wrong type or out of range, which
// is added to `problems` with its key and the reason, so one bad value costs only itself.

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hh {

using SettingProblems = std::vector<std::string>;

inline void readSetting(const nlohmann::json& j, const char* key, bool& into,
                        SettingProblems& problems) {
  if (!j.contains(key)) return;
  if (!j[key].is_boolean()) {
    problems.push_back(std::string("\"") + key + "\" must be true or false");
    return;
  }
  into = j[key].get<bool>();
}

inline void readSetting(const nlohmann::json& j, const char* key, double& into, double lo,
                        double hi, SettingProblems& problems) {
  if (!j.contains(key)) return;
  const auto& v = j[key];
  if (!v.is_number() || !(v.get<double>() >= lo) || !(v.get<double>() <= hi)) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", lo, hi);
    problems.push_back(std::string("\"") + key + "\" must be a number from " + range);
    return;
  }
  into = v.get<double>();
}

inline void readSetting(const nlohmann::json& j, const char* key, std::string& into,
                        SettingProblems& problems) {
  if (!j.contains(key)) return;
  if (!j[key].is_string()) {
    problems.push_back(std::string("\"") + key + "\" must be a text");
    return;
  }
  into = j[key].get<std::string>();
}

// An object of the file, or nothing with the problem noted when it is something else.
inline const nlohmann::json* settingsObject(const nlohmann::json& j, const char* key,
                                            SettingProblems& problems) {
  if (!j.contains(key)) return nullptr;
  if (!j[key].is_object()) {
    problems.push_back(std::string("\"") + key + "\" must be an object");
    return nullptr;
  }
  return &j[key];
}

}  // namespace hh
