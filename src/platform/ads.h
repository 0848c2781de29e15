#pragma once
// The advertising platform: initialisation, request configuration, banner views, interstitial,
// rewarded and app-open ads, and the ad inspector. Every event and completion is raised later on
// the main thread inside an engine frame (those of an open full-screen ad from its overlay),
// never inside the call that started it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

constexpr std::string_view adFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "app-open";
  }
  return "unknown";
}

// Unit ids that always serve the network's test creatives, one per format (banners of every size
// share one).
constexpr std::string_view adTestUnitId(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "local-test/banner";
    case AdFormat::Interstitial:
      return "local-test/interstitial";
    case AdFormat::Rewarded:
      return "local-test/rewarded";
    case AdFormat::AppOpen:
      return "local-test/app-open";
  }
  return "local-test/unknown";
}

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

constexpr std::string_view adPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "top";
    case AdPosition::Bottom:
      return "bottom";
    case AdPosition::TopLeft:
      return "topLeft";
    case AdPosition::TopRight:
      return "topRight";
    case AdPosition::BottomLeft:
      return "bottomLeft";
    case AdPosition::BottomRight:
      return "bottomRight";
    case AdPosition::Center:
      return "center";
  }
  return "unknown";
}

// Banner sizes in density-independent pixels (dp).
struct AdSize {
  // Width that stands for the whole width of the screen.
  static constexpr int kFullWidth = -1;
  int width = 320;
  int height = 50;
  bool adaptive = false;
  static constexpr AdSize banner() { return {320, 50, false}; }
  static constexpr AdSize mediumRectangle() { return {300, 250, false}; }
  constexpr bool operator==(const AdSize&) const = default;
};

enum class ChildDirectedTag { Unspecified, True, False };

struct RequestConfiguration {
  ChildDirectedTag tagForChildDirectedTreatment = ChildDirectedTag::Unspecified;
};

struct AdRequest {
  std::vector<std::string> keywords;
  // Unspecified leaves it to the request configuration.
  ChildDirectedTag tagForChildDirectedTreatment = ChildDirectedTag::Unspecified;
  AdRequest& addKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
  }
};

enum class AdErrorCode {
  InternalError = 0,
  InvalidRequest = 1,
  NetworkError = 2,
  NoFill = 3,
  AlreadyShown = 4,
  AnotherAdShowing = 5,
  NotReady = 6,
  FailedToOpen = 7,
};

struct AdError {
  AdErrorCode code = AdErrorCode::InternalError;
  std::string message;
  std::string toString() const {
    return "Code: " + std::to_string(int(code)) + ", Message: " + message;
  }
};

struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
};

struct Reward {
  double amount = 0;
  std::string type;
};

struct ResponseInfo {
  std::string responseId;
  std::string adapter;
  std::string toString() const {
    return "{ ResponseId: " + responseId + ", Adapter: " + adapter + " }";
  }
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
  AdapterState state = AdapterState::NotReady;
  std::string description;
  int latencyMillis = 0;
};

using AdapterStatusMap = std::map<std::string, AdapterStatus>;

struct InitializationStatus {
  AdapterStatusMap adapters;
};

// Handlers of a full-screen ad; any may be left empty.
struct FullScreenAdEvents {
  // Value in micro-units of the currency.
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onFailedToOpen;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAdEvents events;
  virtual AdFormat format() const = 0;
  virtual const std::string& unitId() const = 0;
  // Loaded, not yet shown and not destroyed.
  virtual bool canShow() const = 0;
  // Releases the ad; it raises no more events and cannot be shown.
  virtual void destroy() = 0;
  virtual bool destroyed() const = 0;
  virtual ResponseInfo responseInfo() const = 0;
  // Text form for logs.
  virtual std::string describe() const = 0;
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

class InterstitialAd : public FullScreenAd {
 public:
  static void load(std::string_view unitId, const AdRequest& request,
                   AdLoadCallback<InterstitialAd> done);
  virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  static void load(std::string_view unitId, const AdRequest& request,
                   AdLoadCallback<RewardedAd> done);
  // `onEarned` runs at most once, and only when the viewer has watched the ad to its end.
  virtual void show(std::function<void(const Reward&)> onEarned) = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  static void load(std::string_view unitId, const AdRequest& request,
                   AdLoadCallback<AppOpenAd> done);
  virtual void show() = 0;
};

struct BannerEvents {
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
};

// A banner drawn at a screen anchor above the game; it does not block the game. It becomes
// visible as soon as it has loaded unless it is hidden.
class BannerView {
 public:
  static std::shared_ptr<BannerView> create(std::string_view unitId, AdSize size,
                                            AdPosition position);
  virtual ~BannerView() = default;
  BannerEvents events;
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
  virtual bool destroyed() const = 0;
  virtual bool loaded() const = 0;
  // Kept from showing by hide() (a loading banner that is not hidden shows when it loads).
  virtual bool hidden() const = 0;
  virtual bool visible() const = 0;
  virtual const std::string& unitId() const = 0;
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
};

// What an ad network implements; the game reaches it through Ads and the ad classes above.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
  virtual RequestConfiguration requestConfiguration() const = 0;
  virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
  virtual AdSize landscapeAnchoredAdaptiveBannerSize(int width) = 0;
  virtual std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual void loadInterstitial(std::string_view unitId, const AdRequest& request,
                                AdLoadCallback<InterstitialAd> done) = 0;
  virtual void loadRewarded(std::string_view unitId, const AdRequest& request,
                            AdLoadCallback<RewardedAd> done) = 0;
  virtual void loadAppOpen(std::string_view unitId, const AdRequest& request,
                           AdLoadCallback<AppOpenAd> done) = 0;
  // A debugging overlay listing every ad object and its state; `done` gets an error or nothing.
  virtual void openAdInspector(std::function<void(std::optional<AdError>)> done) = 0;
};

struct Ads {
  // Events are always raised on the main thread; the call records that the game relies on it.
  static void setRaiseEventsOnMainThread(bool on);
  static void setRequestConfiguration(const RequestConfiguration& config);
  static RequestConfiguration requestConfiguration();
  static void initialize(std::function<void(const InitializationStatus&)> done);
  // `width` in dp, or AdSize::kFullWidth.
  static AdSize landscapeAnchoredAdaptiveBannerSize(int width);
  static void openAdInspector(std::function<void(std::optional<AdError>)> done);
  // The installed network; until one is installed, the built-in local network with its defaults.
  static AdNetwork& network();
  static bool installed();
  // Replaces the network (nullptr restores the default one). Main thread only.
  static void install(std::unique_ptr<AdNetwork> network);
};

}  // namespace hh
