#pragma once
// The consent platform: what the user agreed to about advertising, kept on the device, and the
// consent form for regions that need one. Completions are raised later on the main thread inside
// an engine frame, never inside the call that started the step.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hh {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

struct FormError {
  int code = 0;
  std::string message;
  std::string toString() const { return "Consent error " + std::to_string(code) + ": " + message; }
};

using ConsentCallback = std::function<void(std::optional<FormError>)>;

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  // Learns whether this region needs a form and refreshes the stored state.
  virtual void update(const ConsentRequestParameters& params, ConsentCallback done) = 0;
  // True when the stored state, from this launch or an earlier one, allows ad requests.
  virtual bool canRequestAds() const = 0;
  virtual ConsentStatus consentStatus() const = 0;
  virtual bool isConsentFormAvailable() const = 0;
  // Shows the form when the state is Required; otherwise completes without error at once.
  virtual void loadAndShowConsentFormIfRequired(ConsentCallback done) = 0;
  // Forgets the stored state (a parent's "ask again").
  virtual void reset() = 0;
};

struct Consent {
  // The installed service; until one is installed, the built-in service with its defaults.
  static ConsentService& service();
  static bool installed();
  // Replaces the service (nullptr restores the default one). Main thread only.
  static void install(std::unique_ptr<ConsentService> service);
};

}  // namespace hh
