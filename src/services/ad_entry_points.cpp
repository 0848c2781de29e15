// The platform's Ads entry points: every call goes to the installed ad network, else to a local
// network with default settings.

#include <utility>

#include "platform/ads.h"
#include "services/local_ads.h"
#include "services/service_slot.h"

namespace hh {

namespace {

using Slot = ServiceSlot<AdNetwork, LocalAdNetwork>;

}  // namespace

// Has no effect: the flag is dropped and does not reach the network.
void Ads::setRaiseEventsOnMainThread(bool) {}

void Ads::setRequestConfiguration(const RequestConfiguration& config) {
  network().setRequestConfiguration(config);
}

RequestConfiguration Ads::requestConfiguration() {
  return network().requestConfiguration();
}

// The callback is moved into the network's call and not touched here again, so reporting the
// outcome is up to the network.
void Ads::initialize(std::function<void(const InitializationStatus&)> done) {
  network().initialize(std::move(done));
}

AdSize Ads::landscapeAnchoredAdaptiveBannerSize(int width) {
  return network().landscapeAnchoredAdaptiveBannerSize(width);
}

void Ads::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  network().openAdInspector(std::move(done));
}

// Asks the slot on every call instead of keeping a reference, so calls made after install go to
// what the slot holds then.
AdNetwork& Ads::network() {
  return Slot::get();
}

bool Ads::installed() {
  return Slot::isInstalled();
}

// Ownership of the network passes into the slot.
void Ads::install(std::unique_ptr<AdNetwork> network) {
  Slot::install(std::move(network));
}

// Goes through Ads::network like the load functions below, so banners come from the same network
// as the other ad kinds.
std::shared_ptr<BannerView> BannerView::create(std::string_view unitId, AdSize size,
                                               AdPosition position) {
  return Ads::network().createBanner(unitId, size, position);
}

// Nothing is returned, so the caller can learn the outcome only through done.
void InterstitialAd::load(std::string_view unitId, const AdRequest& request,
                          AdLoadCallback<InterstitialAd> done) {
  Ads::network().loadInterstitial(unitId, request, std::move(done));
}

void RewardedAd::load(std::string_view unitId, const AdRequest& request,
                      AdLoadCallback<RewardedAd> done) {
  Ads::network().loadRewarded(unitId, request, std::move(done));
}

void AppOpenAd::load(std::string_view unitId, const AdRequest& request,
                     AdLoadCallback<AppOpenAd> done) {
  Ads::network().loadAppOpen(unitId, request, std::move(done));
}

}  // namespace hh
