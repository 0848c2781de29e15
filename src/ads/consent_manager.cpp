#include "ads/consent_manager.h"

#include "ads/ads_manager.h"
#include "platform/log.h"
#include "platform/time.h"

namespace hh {

namespace {

void initializeAdsIfAllowed() {
  if (!Consent::service().canRequestAds()) return;
  if (AdsManager* ads = AdsManager::instance.get()) ads->InitializeAds();
}

void showForm() {
  Consent::service().loadAndShowConsentFormIfRequired(&ConsentManager::OnConsentFormDismissed);
}

void gateClosed() {
  Log::info("Consent: the parents' gate was closed; no ads until a grown-up answers");
  Time::setTimeScale(1);
}

}  // namespace

void ConsentManager::start() {
  // A later copy of the service object is on its way out with the copy of the ad service.
  if (gameObject()->destroyed()) return;
  ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  Consent::service().update(request, &ConsentManager::OnConsentInfoUpdated);
  // A consent state stored by an earlier launch lets the ads start without waiting.
  initializeAdsIfAllowed();
}

void ConsentManager::OnConsentInfoUpdated(std::optional<FormError> error) {
  Time::setTimeScale(kConsentTimeScale);
  if (error) {
    Log::error(error->toString());
    Time::setTimeScale(1);
    return;
  }
  const ConsentService& c = Consent::service();
  if (c.consentStatus() == ConsentStatus::Required && c.isConsentFormAvailable()) {
    // The form is for grown-ups. A closed gate leaves the question unanswered: no ads are
    // requested, and the next launch asks again.
    if (askGrownUp)
      askGrownUp(&showForm, &gateClosed);
    else
      gateClosed();
    return;
  }
  Consent::service().loadAndShowConsentFormIfRequired(&ConsentManager::OnConsentFormDismissed);
}

void ConsentManager::OnConsentFormDismissed(std::optional<FormError> error) {
  if (error)
    Log::error(error->toString());
  else
    initializeAdsIfAllowed();
  Time::setTimeScale(1);
}

}  // namespace hh
