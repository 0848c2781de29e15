#pragma once
// The built-in consent service. The consent state lives in the engine's service store (its own
// file beside the game's preferences, so the game's keys stay only the game's):
//   "ConsentState"    the last ConsentStatus learned (0 unknown, 1 not required, 2 required,
//                     3 obtained);
//   "ConsentObtained" the parent's answer on the form: 1 ads allowed, 0 declined; absent until
//                     the form has been answered.
// Ads may be requested when the state is "not required", or "obtained" with ads allowed. The
// form is an in-game overlay with two big choices that blocks the game while it is up.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/consent.h"
#include "platform/math.h"

namespace hh {

inline constexpr const char* kConsentStateKey = "ConsentState";
inline constexpr const char* kConsentObtainedKey = "ConsentObtained";

struct LocalConsentSettings {
  // The region needs a consent form.
  bool consentRequired = false;
  // The consent information update fails (as with no network).
  bool updateFails = false;
  // The form cannot be loaded.
  bool formFails = false;
  // Real seconds an update takes.
  double updateLatencySeconds = 0.3;
};

// Reads the "consent" object of the ads settings file into `out`; a value of the wrong type
// keeps its value and is reported in `problems` with its key and the reason.
void parseLocalConsentSettings(const nlohmann::json& j, LocalConsentSettings& out,
                               std::vector<std::string>& problems);

class LocalConsentRuntime;

class LocalConsentService final : public ConsentService {
 public:
  explicit LocalConsentService(LocalConsentSettings settings = {});
  ~LocalConsentService() override;
  LocalConsentService(const LocalConsentService&) = delete;
  LocalConsentService& operator=(const LocalConsentService&) = delete;

  LocalConsentSettings& settings() { return *settings_; }

  void update(const ConsentRequestParameters& params, ConsentCallback done) override;
  bool canRequestAds() const override;
  ConsentStatus consentStatus() const override;
  bool isConsentFormAvailable() const override;
  void loadAndShowConsentFormIfRequired(ConsentCallback done) override;
  void reset() override;

  // The installed service when it is this one (the default service counts), else nullptr.
  static LocalConsentService* active();

  // For the automation driver and tests, on the running engine.
  bool formShowing() const;
  // The parent's tap on one of the two choices; false with a reason when no form is up.
  bool answerForm(bool allowAds, std::string& error);
  // Screen pixels of a choice button while the form is up.
  Rect choiceRect(bool allowAds) const;
  // Stored state, settings and whether the form is up.
  nlohmann::json describe() const;
  // The parameters of the last update.
  const ConsentRequestParameters& lastRequest() const { return lastRequest_; }

 private:
  LocalConsentRuntime* runtime() const;
  std::shared_ptr<LocalConsentSettings> settings_;
  ConsentRequestParameters lastRequest_;
};

}  // namespace hh
