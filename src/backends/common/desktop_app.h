#pragma once
// App services of the desktop: the network is reachable when a non-loopback interface is up,
// addresses open in the user's browser through xdg-open, and there is nothing to vibrate.

#include <atomic>
#include <optional>
#include <string>

#include "platform/app.h"

namespace hh {

class DesktopAppServices : public AppServices {
 public:
  // `offline` forces the network to read as unreachable (the --offline option).
  explicit DesktopAppServices(bool offline = false);

  bool internetReachable() override;
  void setScreenSleepTimeout(int seconds) override { sleepTimeout_ = seconds; }
  void vibrate() override { ++vibrations_; }
  bool openUrl(std::string_view url) override;
  std::string packageId() override { return "com.honkhaul.game"; }
  void quit() override { quit_ = true; }

  // Replaces what the interfaces say (the driver's network command); nullopt asks them again.
  void overrideReachable(std::optional<bool> online) { override_ = online; }
  // -1 keeps the screen awake; the window backend reads this.
  int sleepTimeout() const { return sleepTimeout_; }
  int vibrations() const { return vibrations_; }
  bool quitRequested() const { return quit_; }

 private:
  std::optional<bool> override_;
  int sleepTimeout_ = 0;
  int vibrations_ = 0;
  std::atomic<bool> quit_{false};
};

// Whether some interface other than loopback is up and running with an IP address.
bool anyNetworkInterfaceUp();

}  // namespace hh
