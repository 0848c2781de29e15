/*
 * Turns a document's text into a map from top-level key to raw JSON value, and converts a value
 * only when it is asked for. An entry of the wrong type therefore never fails the parse; it just
 * reads as no value at the lookup. Both lookups find the key and hand the value to a reader, which
 * returns the result with a flag telling whether it holds.
 */
#include "engine/remote_config_document.h"

#include <cmath>
#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <charconv>
#include <system_error>
#endif

namespace hh {

namespace {

// Numbers must equal 1 or 0 exactly, so 2 or 0.5 gives no value, and strings match by case, so
// "True" gives none either.
RemoteValue<bool> readBool(const nlohmann::json& v) {
  if (v.is_boolean()) return {v.get<bool>(), true};
  if (v.is_number()) {
    const double d = v.get<double>();
    if (d == 1.0) return {true, true};
    if (d == 0.0) return {false, true};
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "true" || s == "1") return {true, true};
    if (s == "false" || s == "0") return {false, true};
  }
  return {false, false};
}

// The whole string as a decimal number, in any locale.
bool wholeNumber(const std::string& s, double& d) {
  if (s.empty()) return false;
#ifdef __EMSCRIPTEN__
  // The browser's C++ library has no from_chars for doubles: strtod, without the forms that
  // from_chars refuses (leading space or plus, hexadecimal).
  if (s[0] == '+' || s.find_first_of(" \t\n\r\f\vxX") != std::string::npos) return false;
  char* end = nullptr;
  d = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
#else
  // from_chars stops at the first character it cannot use, so "12px" yields 12 with ptr short of
  // the end and is refused.
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, d);
  return ec == std::errc() && ptr == end;
#endif
}

RemoteValue<double> readDouble(const nlohmann::json& v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (std::isfinite(d)) return {d, true};
  }
  if (v.is_string()) {
    double d = 0;
    // The finite check is still needed here, as both parsers accept "inf" and "nan".
    if (wholeNumber(v.get_ref<const std::string&>(), d) && std::isfinite(d)) return {d, true};
  }
  return {0.0, false};
}

}  // namespace

std::optional<RemoteConfigDocument> parseRemoteConfigDocument(std::string_view text,
                                                              std::string& reason) {
  // With exceptions turned off, malformed text comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    reason = "the document is not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    reason = "the document is not a JSON object";
    return std::nullopt;
  }
  RemoteConfigDocument doc;
  for (auto& [key, value] : j.items()) doc[key] = value;
  return doc;
}

RemoteValue<bool> remoteBool(const RemoteConfigDocument& doc, std::string_view key) {
  auto it = doc.find(key);
  return it == doc.end() ? RemoteValue<bool>{} : readBool(it->second);
}

RemoteValue<double> remoteDouble(const RemoteConfigDocument& doc, std::string_view key) {
  auto it = doc.find(key);
  return it == doc.end() ? RemoteValue<double>{} : readDouble(it->second);
}

}  // namespace hh
