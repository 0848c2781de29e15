#pragma once
// Inside the local ad network of services/local_ads.h, shared by its files:
//   local_ad_network.cpp   the simulated network: load outcomes, timers, the open ad, input
//   local_ad_objects.cpp   the ad objects it hands out (full-screen ads and banners)
//   local_ad_drawing.cpp   where they sit on screen and how they are drawn
//   local_ad_settings.cpp  the settings file's "network" object
//   ad_entry_points.cpp    the platform's Ads entry points

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/ads.h"
#include "services/local_ads.h"
#include "services/service_timers.h"

namespace hh {

// A landscape phone is about 411 dp tall; the view's pixels map to dp through that.
inline constexpr float kViewHeightDp = 411.0f;
float pixelsPerDp();

enum class AdState { Ready, Open, Shown, Destroyed };
std::string_view adStateName(AdState s);

class LocalAdRuntime;

// What the network knows of one full-screen ad.
struct LocalAdCore {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  std::string responseId;
  AdState state = AdState::Ready;
  std::weak_ptr<LocalAdRuntime*> runtime;
};

// The runtime behind a token, or nullptr once its engine has ended.
LocalAdRuntime* runtimeOf(const std::weak_ptr<LocalAdRuntime*>& token);

class LocalBanner final : public BannerView, public std::enable_shared_from_this<LocalBanner> {
 public:
  LocalBanner(std::string unitId, AdSize size, AdPosition position,
              std::weak_ptr<LocalAdRuntime*> runtime);

  void load(const AdRequest& request) override;
  void show() override { hidden_ = false; }
  void hide() override { hidden_ = true; }
  void destroy() override {
    destroyed_ = true;
    loaded_ = false;
  }
  bool destroyed() const override { return destroyed_; }
  bool loaded() const override { return loaded_; }
  bool visible() const override { return loaded_ && !hidden_ && !destroyed_; }
  const std::string& unitId() const override { return unitId_; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }

  bool hidden() const override { return hidden_; }

  bool loading() const { return loading_; }
  // Screen pixels at its anchor.
  Rect screenRect() const;

  bool impressed_ = false;

 private:
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  std::weak_ptr<LocalAdRuntime*> runtime_;
  unsigned generation_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
};

// Requests a full-screen ad of the runtime; `done` runs after the load latency.
void loadLocalInterstitial(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                           AdLoadCallback<InterstitialAd> done);
void loadLocalRewarded(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                       AdLoadCallback<RewardedAd> done);
void loadLocalAppOpen(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                      AdLoadCallback<AppOpenAd> done);

// The network's state on one engine: pending loads, queued events, the open full-screen ad and
// the banners. The engine owns it, so it ends with the engine and its overlay with it.
class LocalAdRuntime final : public Subsystem, public Overlay {
 public:
  LocalAdRuntime(Engine& engine, std::shared_ptr<LocalAdSettings> settings);
  ~LocalAdRuntime() override;
  LocalAdRuntime(const LocalAdRuntime&) = delete;
  LocalAdRuntime& operator=(const LocalAdRuntime&) = delete;

  void bind(const std::shared_ptr<LocalAdSettings>& s, const RequestConfiguration& config) {
    if (s != settings_) settings_ = s;
    config_ = config;
  }
  const LocalAdSettings& settings() const { return *settings_; }
  std::weak_ptr<LocalAdRuntime*> token() const { return token_; }

  void post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
  void after(double seconds, std::function<void()> fn) { timers_.after(seconds, std::move(fn)); }
  double roll() { return double(rng_.next() >> 11) * (1.0 / 9007199254740992.0); }
  std::string nextResponseId() { return "local-" + std::to_string(++responses_); }
  void countLoad(AdFormat f) { ++loads_[int(f)]; }
  // Loads on their way, listed by the inspector until they complete.
  int beginPending(AdFormat f, std::string unitId) {
    pending_.push_back({++pendingIds_, f, std::move(unitId)});
    return pendingIds_;
  }
  void endPending(int id) {
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
  }
  int loads(AdFormat f) const { return loads_[int(f)]; }
  // Keeps a request as it reaches the network, with the tag it goes out with: its own, else the
  // request configuration's. One that goes out untagged where every request must be tagged is
  // logged and fails an assertion in debug builds.
  void noteRequest(AdFormat f, std::string_view unitId, const AdRequest& request);
  nlohmann::json recentRequests() const;

  // The outcome of a load is drawn when it is requested, so the sequence depends only on the
  // order of requests.
  std::optional<AdError> loadOutcome(std::string_view unitId);

  void track(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core);
  void trackBanner(const std::shared_ptr<LocalBanner>& b);

  void initialize(std::function<void(const InitializationStatus&)> done);
  void openInspector(std::function<void(std::optional<AdError>)> done);
  bool inspectorOpen() const { return inspectorOpen_; }
  void closeInspector() { inspectorOpen_ = false; }

  void requestShow(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core,
                   std::function<void(const Reward&)> onEarned);
  double closeSeconds() const;
  bool canClose() const;
  bool requestClose(std::string& error);
  // Screen pixels of the open ad's close button (empty when none is open).
  Rect closeRect() const;
  nlohmann::json describeOpen() const;
  nlohmann::json inspect() const;

  // ---- overlay ----

  bool blocksGame() const override { return open_ != nullptr || inspectorOpen_; }
  void tick(double dt) override;
  bool pointer(PointerPhase phase, Vec2 screen) override;
  void draw(DrawList& out) override;

 private:
  struct Tracked {
    std::weak_ptr<FullScreenAd> ad;
    LocalAdCore* core = nullptr;
  };
  struct Pending {
    int id = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
  };

  InitializationStatus status() const;
  void failToOpen(const std::shared_ptr<FullScreenAd>& ad, AdError err);
  void tickOpenAd(double dt);
  void finishClose();
  // Screen pixels of the inspector's close button.
  static Rect inspectorCloseRect();
  void drawBanners(DrawList& out);
  void drawOpenAd(DrawList& out);
  void drawInspector(DrawList& out);

  Engine& engine_;
  std::shared_ptr<LocalAdSettings> settings_;
  Rng rng_;
  std::shared_ptr<LocalAdRuntime*> token_;
  std::vector<std::function<void()>> queue_;
  ServiceTimers timers_;
  int responses_ = 0;
  int loads_[4] = {};
  RequestConfiguration config_;
  std::deque<nlohmann::json> requests_;
  bool initialized_ = false;
  bool inspectorOpen_ = false;
  std::vector<Tracked> ads_;
  std::vector<Pending> pending_;
  int pendingIds_ = 0;
  std::vector<std::weak_ptr<LocalBanner>> banners_;
  std::shared_ptr<FullScreenAd> open_;
  LocalAdCore* openCore_ = nullptr;
  std::function<void(const Reward&)> onEarned_;
  double shown_ = 0;
  bool openNotified_ = false;
  bool rewardGiven_ = false;
  bool closeRequested_ = false;
  bool pressOnClose_ = false;
};

}  // namespace hh
