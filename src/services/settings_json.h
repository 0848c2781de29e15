#pragma once
// Type-checked reads of one key of a service's settings object (the ads settings file). A
// missing key leaves `into` as it is; a value of the wrong type or out of range sets `error` and
// gives false.

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace hh {

inline bool readSetting(const nlohmann::json& j, const char* key, bool& into, std::string& error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  into = j[key].get<bool>();
  return true;
}

inline bool readSetting(const nlohmann::json& j, const char* key, double& into, double lo,
                        double hi, std::string& error) {
  if (!j.contains(key)) return true;
  const auto& v = j[key];
  if (!v.is_number() || !(v.get<double>() >= lo) || !(v.get<double>() <= hi)) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", lo, hi);
    error = std::string("\"") + key + "\" must be a number from " + range;
    return false;
  }
  into = v.get<double>();
  return true;
}

inline bool readSetting(const nlohmann::json& j, const char* key, std::string& into,
                        std::string& error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) {
    error = std::string("\"") + key + "\" must be a text";
    return false;
  }
  into = j[key].get<std::string>();
  return true;
}

}  // namespace hh
