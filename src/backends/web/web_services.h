#pragma once
// Device services of the browser: the app services (network state, opening addresses) and the
// preference store kept in the page's local storage.

#include <map>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/prefs.h"

namespace hh {

class WebAppServices : public AppServices {
 public:
  // `offline` forces the network to read as unreachable.
  explicit WebAppServices(bool offline = false) : offline_(offline) {}

  bool internetReachable() override;
  void setScreenSleepTimeout(int seconds) override { sleepTimeout_ = seconds; }
  void vibrate() override;
  bool openUrl(std::string_view url) override;
  std::string packageId() override { return "com.honkhaul.game"; }
  // A page cannot close its own tab: the game is left where it is.
  void quit() override {}

  int sleepTimeout() const { return sleepTimeout_; }

 private:
  bool offline_;
  int sleepTimeout_ = 0;
};

// The store as one JSON object under `key` in localStorage. Every flush of a changed batch writes
// the whole object at once, so a closed tab keeps the old batch or the new one. A store that
// cannot be parsed is set aside under `key` + ".corrupt" and the game starts afresh.
class WebPrefs : public PreferenceStore {
 public:
  explicit WebPrefs(std::string key);
  ~WebPrefs() override;
  WebPrefs(const WebPrefs&) = delete;
  WebPrefs& operator=(const WebPrefs&) = delete;

  int getInt(std::string_view key, int fallback) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  std::map<std::string, int> all() const override;
  void flush() override;

 private:
  std::string key_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  bool failing_ = false;
};

}  // namespace hh
