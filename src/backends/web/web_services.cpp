// Browser services: navigator.onLine, window.open with no opener, navigator.vibrate, and the
// preference store in localStorage (asking the browser to keep the page's storage for good).

#include "backends/web/web_services.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace hh {

namespace {

// clang-format off
EM_JS(int, hh_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, hh_vibrate, (), { if (navigator.vibrate) navigator.vibrate(40); });
// With no opener the browser hands back no window, even when it opened one.
EM_JS(int, hh_open_url, (const char* url), {
  try { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); return 1; }
  catch (e) { return 0; }
});
// Gives a buffer the caller must free, or null when the key is absent or the browser denies access
// to storage. A stored empty string is not null.
EM_JS(char*, hh_storage_get, (const char* key), {
  let v = null;
  try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return 0; }
  if (v === null) return 0;
  const n = lengthBytesUTF8(v) + 1;
  const p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
// The browser throws when the quota is full or storage is blocked; that becomes 0 so that flush()
// can keep its changes and try again.
EM_JS(int, hh_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) { return 0; }
});
EM_JS(void, hh_storage_persist, (), {
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
});
// clang-format on

}  // namespace

bool WebAppServices::internetReachable() {
  return !offline_ && hh_online() != 0;
}

void WebAppServices::vibrate() {
  hh_vibrate();
}

bool WebAppServices::openUrl(std::string_view url) {
  if (!isWebAddress(url)) return false;
  // A string_view need not end in a zero byte, so the address is copied into a string that lives
  // until the call returns.
  return hh_open_url(std::string(url).c_str()) != 0;
}

WebPrefs::WebPrefs(std::string key) : key_(std::move(key)) {
  hh_storage_persist();
  char* text = hh_storage_get(key_.c_str());
  if (!text) return;
  // With exceptions turned off, broken text yields a discarded value; that is not an object, so it
  // is treated as damage below.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  bool dropped = !j.is_object();
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const auto& v = it.value();
      // Each entry is judged alone: 2147483648, 1.5 or a quoted "7" is left out, while its valid
      // neighbours still load.
      if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
          v.get<long long>() <= std::numeric_limits<int>::max())
        values_[it.key()] = int(v.get<long long>());
      else
        dropped = true;
    }
  }
  if (dropped) {
    // The raw text is set aside before dirty_ lets a flush replace it with only the entries that
    // were kept.
    hh_storage_set((key_ + ".corrupt").c_str(), text);
    Log::error("prefs: the stored " + key_ + " was damaged; kept aside as " + key_ + ".corrupt");
    dirty_ = true;
  }
  std::free(text);
}

WebPrefs::~WebPrefs() {
  flush();
}

int WebPrefs::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void WebPrefs::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  // Setting the same value again leaves dirty_ alone, so it causes no write.
  if (it != values_.end() && it->second == value) return;
  values_[std::string(key)] = value;
  dirty_ = true;
}

bool WebPrefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void WebPrefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

std::map<std::string, int> WebPrefs::all() const {
  return {values_.begin(), values_.end()};
}

void WebPrefs::flush() {
  if (!dirty_) return;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : values_) j[k] = v;
  if (hh_storage_set(key_.c_str(), j.dump().c_str()) == 0) {
    // Kept dirty: the next batch tries again with everything.
    if (!failing_) Log::error("prefs: the browser refused to store " + key_);
    // Remembers that the refusal was logged, so a run of failed flushes logs once; a successful
    // write resets it.
    failing_ = true;
    return;
  }
  failing_ = false;
  dirty_ = false;
}

}  // namespace hh
