/*
 * Forwards the static App calls to one replaceable AppServices object, which logs and does nothing
 * until another is installed. Addresses are checked by isWebAddress() before openUrl() hands them
 * on. Quitting raises a flag that quitRequested() reports, flushes the current engine's stores and
 * then tells the services.
 */
#include <atomic>
#include <cctype>
#include <string>

#include "engine/engine.h"
#include "platform/app.h"
#include "platform/log.h"

namespace hh {

namespace {

// Stands in until a backend installs its services: says what was asked, does nothing.
class NullAppServices : public AppServices {
 public:
  bool internetReachable() override {
    Log::info("app: no services installed; reporting no internet");
    return false;
  }
  void setScreenSleepTimeout(int seconds) override {
    Log::info("app: no services installed; screen sleep " + std::to_string(seconds));
  }
  void vibrate() override { Log::info("app: no services installed; vibrate"); }
  bool openUrl(std::string_view url) override {
    Log::info("app: no services installed; not opening " + std::string(url));
    return false;
  }
  std::string packageId() override { return "com.honkhaul.game"; }
  void quit() override { Log::info("app: no services installed; quit"); }
};

// Built on first use, so App calls work before install() has run.
std::unique_ptr<AppServices>& installed() {
  static std::unique_ptr<AppServices> s = std::make_unique<NullAppServices>();
  return s;
}

// Atomic, so it can be set and read from different threads without a data race.
std::atomic<bool> gQuit{false};

// Plain ASCII ranges keep the result independent of the locale; percent signs and bytes above 0x7f
// are refused in host names.
bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Accepts http and https addresses with a well-formed host and an optional port; path, query and
// fragment only have to pass the character test.
bool isWebAddress(std::string_view url) {
  if (url.size() > 8192) return false;
  for (char ch : url) {
    // As a signed char, bytes above 0x7f would be negative and fail the <= 0x20 test.
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  }
  std::string_view rest;
  if (startsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (startsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // For "host:8080/a" this is "host:8080". With no delimiter, find_first_of() gives npos and the
  // whole rest is taken.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in an address are a way to disguise where it leads.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority, port;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    // close < 2 refuses "[]", which has nothing between the brackets.
    if (close == std::string_view::npos || close < 2) return false;
    for (char c : authority.substr(1, close - 1))
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else {
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
      if (!isHostChar(c)) return false;
    if (host.find("..") != std::string_view::npos) return false;
  }
  // An absent port is empty and passes both tests; a colon with nothing after it was already
  // refused above.
  if (port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

bool App::internetReachable() {
  return services().internetReachable();
}
void App::setScreenSleepTimeout(int seconds) {
  services().setScreenSleepTimeout(seconds);
}
void App::vibrate() {
  services().vibrate();
}
bool App::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    // The logged text is cut to 200 characters because the refused address may be of any length.
    Log::error("openUrl: refusing '" + std::string(url.substr(0, 200)) + "'");
    return false;
  }
  return services().openUrl(url);
}
std::string App::packageId() {
  return services().packageId();
}
void App::quit() {
  gQuit = true;
  // Stores are flushed before the services are told to quit, so the flush happens even if that
  // call does not return.
  if (Engine* e = Engine::current()) e->flushStores();
  services().quit();
}
bool App::quitRequested() {
  return gQuit;
}

void App::install(std::unique_ptr<AppServices> s) {
  installed() = s ? std::move(s) : std::make_unique<NullAppServices>();
  gQuit = false;
}

AppServices& App::services() {
  return *installed();
}

}  // namespace hh
