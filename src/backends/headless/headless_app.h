#pragma once
// App services of the headless backend: nothing reaches a device; every request is recorded so
// tests and the automation driver can see what the game asked for.

#include <string>
#include <vector>

#include "platform/app.h"

namespace hh {

class HeadlessAppServices : public AppServices {
 public:
  explicit HeadlessAppServices(bool reachable = true) : reachable_(reachable) {}

  bool internetReachable() override { return reachable_; }
  void setScreenSleepTimeout(int seconds) override { sleepTimeout_ = seconds; }
  void vibrate() override { ++vibrations_; }
  // Records http and https addresses; anything else is refused.
  bool openUrl(std::string_view url) override;
  std::string packageId() override { return "com.honkhaul.game"; }
  void quit() override { quit_ = true; }

  void setReachable(bool on) { reachable_ = on; }
  int vibrations() const { return vibrations_; }
  const std::vector<std::string>& openedUrls() const { return opened_; }
  // The last timeout asked for; 0 until one is.
  int sleepTimeout() const { return sleepTimeout_; }
  bool quitRequested() const { return quit_; }

 private:
  bool reachable_;
  bool quit_ = false;
  int vibrations_ = 0;
  int sleepTimeout_ = 0;
  std::vector<std::string> opened_;
};

}  // namespace hh
