#pragma once
// The built-in local ad network: serves placeholder creatives drawn by the game itself, with the
// fill rate, latency and failures of a real network as settings. With a fixed seed every run is
// the same. Full-screen ads cover the view as a blocking engine overlay and take the app's focus
// while open; banners draw at their anchors above the game without blocking it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/math.h"

namespace hh {

struct LocalAdSettings {
  uint64_t seed = 1;
  // Chance that a load which reaches the network is filled.
  double fillRate = 1.0;
  // Chance that a load fails with a network error before fill is considered.
  double networkErrorRate = 0.0;
  // Chance that a full-screen ad fails to open when shown.
  double failToOpenRate = 0.0;
  // Real seconds from a load request to its completion.
  double loadLatencySeconds = 0.5;
  double initLatencySeconds = 0.2;
  // Seconds until a full-screen ad shows its close button; the families policy caps it at 5.
  double closeButtonSeconds = 3.0;
  // Seconds a rewarded ad must be watched before the reward is granted.
  double rewardSeconds = 5.0;
  double rewardAmount = 1;
  std::string rewardType = "reward";
  int64_t paidValueMicros = 1000;
  std::string currencyCode = "USD";
  // Mediation adapters reported by initialisation: name and whether it is ready.
  std::vector<std::pair<std::string, bool>> adapters = {{"LocalAds", true}};
  bool inspectorFails = false;
  // Refuse every load once the consent state is known and does not allow ad requests.
  bool respectConsent = true;
  // Every request must be directed at children (the families profile): one that is not is
  // logged as an error and fails an assertion in debug builds. Set by the services' wiring.
  bool childDirectedRequired = false;
};

inline constexpr double kMaxCloseButtonSeconds = 5.0;

// Reads the "network" object of the ads settings file into `out`. Missing keys keep their
// values; a value of the wrong type or out of range keeps its value too and is reported in
// `problems` with its key and the reason.
void parseLocalAdSettings(const nlohmann::json& j, LocalAdSettings& out,
                          std::vector<std::string>& problems);

class LocalAdRuntime;

class LocalAdNetwork final : public AdNetwork {
 public:
  explicit LocalAdNetwork(LocalAdSettings settings = {});
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  // Changes apply to requests made afterwards.
  LocalAdSettings& settings() { return *settings_; }

  void setRequestConfiguration(const RequestConfiguration& config) override;
  RequestConfiguration requestConfiguration() const override;
  void initialize(std::function<void(const InitializationStatus&)> done) override;
  AdSize landscapeAnchoredAdaptiveBannerSize(int width) override;
  std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                           AdPosition position) override;
  void loadInterstitial(std::string_view unitId, const AdRequest& request,
                        AdLoadCallback<InterstitialAd> done) override;
  void loadRewarded(std::string_view unitId, const AdRequest& request,
                    AdLoadCallback<RewardedAd> done) override;
  void loadAppOpen(std::string_view unitId, const AdRequest& request,
                   AdLoadCallback<AppOpenAd> done) override;
  void openAdInspector(std::function<void(std::optional<AdError>)> done) override;

  // The installed network when it is a local one (the default network counts), else nullptr.
  static LocalAdNetwork* active();

  // For the automation driver and tests, on the running engine.
  // The open full-screen ad: format, unit id, seconds shown, whether it can be closed yet and
  // the close button's screen rectangle; null when none is open.
  nlohmann::json describeOpenAd() const;
  // The viewer's tap on the close button; false with a reason when it is not showing yet.
  bool closeOpenAd(std::string& error);
  // Every ad object of the running engine and its state, as the inspector lists them.
  nlohmann::json inspect() const;
  bool inspectorOpen() const;
  void closeInspector();
  // Screen pixels of the open ad's close button (empty when none is open).
  Rect closeButtonRect() const;
  // Requests started on the running engine, per format name.
  int loadsStarted(AdFormat format) const;
  // The newest requests that reached the network on the running engine, oldest first: format,
  // unit id, keywords and whether it went out directed at children.
  nlohmann::json recentRequests() const;
  static constexpr size_t kRecentRequests = 32;

 private:
  LocalAdRuntime* runtime() const;
  std::shared_ptr<LocalAdSettings> settings_;
  RequestConfiguration config_;
};

}  // namespace hh
