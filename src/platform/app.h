#pragma once
// App services of the device.

#include <memory>
#include <string>
#include <string_view>

namespace hh {

class AppServices {
 public:
  virtual ~AppServices() = default;
  virtual bool internetReachable() = 0;
  virtual void setScreenSleepTimeout(int seconds) = 0;  // -1: never sleep
  virtual void vibrate() = 0;
  // Only http and https addresses are opened.
  virtual bool openUrl(std::string_view url) = 0;
  virtual std::string packageId() = 0;
  virtual void quit() = 0;
};

struct App {
  static bool internetReachable();
  static void setScreenSleepTimeout(int seconds);
  static void vibrate();
  static bool openUrl(std::string_view url);
  static std::string packageId();
  static void quit();
  static bool quitRequested();
  // Installed by the backend; a null service that logs is used until then.
  static void install(std::unique_ptr<AppServices> services);
  static AppServices& services();
};

// True for an absolute http:// or https:// address with a host and no control characters.
bool isWebAddress(std::string_view url);

}  // namespace hh
