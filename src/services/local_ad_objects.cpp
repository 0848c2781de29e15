/*
 * Runs the loads of full-screen ads and banners and makes the full-screen ad objects, all against
 * one runtime that counts, times and tracks them. A full-screen load draws its outcome at once,
 * waits out the latency on the runtime's timers, then gives its callback either an error or a new
 * ad. Showing that ad goes back to the runtime through a weak token, so an ad may outlive its
 * engine and then only logs that it cannot be shown. A banner is reused instead: each load updates
 * the same object and reports through its event handlers.
 */
#include "services/local_ad_runtime.h"

#include <utility>

#include "platform/log.h"

namespace hh {

namespace {

template <class Base>
class LocalAd : public Base {
 public:
  LocalAd(AdFormat f, std::string unitId, std::string responseId,
          std::weak_ptr<LocalAdRuntime*> runtime) {
    core.format = f;
    core.unitId = std::move(unitId);
    core.responseId = std::move(responseId);
    core.runtime = std::move(runtime);
  }
  AdFormat format() const override { return core.format; }
  const std::string& unitId() const override { return core.unitId; }
  bool canShow() const override {
    return core.state == AdState::Ready && runtimeOf(core.runtime) != nullptr;
  }
  // Handlers stay in place: one of them may be running when its own ad is destroyed.
  void destroy() override { core.state = AdState::Destroyed; }
  bool destroyed() const override { return core.state == AdState::Destroyed; }
  ResponseInfo responseInfo() const override { return {core.responseId, "LocalAds"}; }
  std::string describe() const override {
    return "LocalAds." + std::string(adFormatName(core.format)) + "(" + core.unitId + ", " +
           core.responseId + ")";
  }

  LocalAdCore core;

 protected:
  // Hands over shared ownership of the ad together with a raw pointer to its core, which lives
  // inside the ad and is valid only as long as the ad is. The state is not tested here;
  // requestShow gets it through the core.
  void showWith(const std::shared_ptr<FullScreenAd>& self,
                std::function<void(const Reward&)> onEarned) {
    if (LocalAdRuntime* rt = runtimeOf(core.runtime)) {
      rt->requestShow(self, &core, std::move(onEarned));
    } else {
      Log::error("Local ads: the engine of this ad has ended; it cannot be shown");
    }
  }
};

// shared_from_this() needs an existing shared owner, which startLoad provides by creating ads with
// make_shared.
class LocalInterstitial final : public LocalAd<InterstitialAd>,
                                public std::enable_shared_from_this<LocalInterstitial> {
 public:
  using LocalAd::LocalAd;
  void show() override { showWith(shared_from_this(), nullptr); }
};

class LocalRewarded final : public LocalAd<RewardedAd>,
                            public std::enable_shared_from_this<LocalRewarded> {
 public:
  using LocalAd::LocalAd;
  void show(std::function<void(const Reward&)> onEarned) override {
    showWith(shared_from_this(), std::move(onEarned));
  }
};

class LocalAppOpen final : public LocalAd<AppOpenAd>,
                           public std::enable_shared_from_this<LocalAppOpen> {
 public:
  using LocalAd::LocalAd;
  void show() override { showWith(shared_from_this(), nullptr); }
};

template <class Impl, class Ad>
void startLoad(LocalAdRuntime* rt, AdFormat format, std::string_view unitId,
               const AdRequest& request, AdLoadCallback<Ad> done) {
  if (!rt) {
    Log::error("Local ads: no engine is running; a load is dropped");
    return;
  }
  // Counted and noted before the outcome is drawn, so loads that end in an error are included.
  rt->countLoad(format);
  rt->noteRequest(format, unitId, request);
  std::optional<AdError> outcome = rt->loadOutcome(unitId);
  const int pending = rt->beginPending(format, std::string(unitId));
  // The raw rt is usable inside the callback because the timer list is a member of that same
  // runtime. The unit id is copied since a string_view may not outlive this call.
  rt->after(rt->settings().loadLatencySeconds,
            [rt, format, unit = std::string(unitId), outcome, pending, done = std::move(done)] {
              // Comes before the check of `done`, so a load without a callback leaves the pending
              // list too.
              rt->endPending(pending);
              if (!done) return;
              if (outcome) {
                done(nullptr, outcome);
                return;
              }
              auto ad = std::make_shared<Impl>(format, unit, rt->nextResponseId(), rt->token());
              rt->track(ad, &ad->core);
              done(ad, std::nullopt);
            });
}

}  // namespace

void loadLocalInterstitial(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                           AdLoadCallback<InterstitialAd> done) {
  startLoad<LocalInterstitial>(rt, AdFormat::Interstitial, unitId, request, std::move(done));
}

void loadLocalRewarded(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                       AdLoadCallback<RewardedAd> done) {
  startLoad<LocalRewarded>(rt, AdFormat::Rewarded, unitId, request, std::move(done));
}

void loadLocalAppOpen(LocalAdRuntime* rt, std::string_view unitId, const AdRequest& request,
                      AdLoadCallback<AppOpenAd> done) {
  startLoad<LocalAppOpen>(rt, AdFormat::AppOpen, unitId, request, std::move(done));
}

LocalBanner::LocalBanner(std::string unitId, AdSize size, AdPosition position,
                         std::weak_ptr<LocalAdRuntime*> runtime)
    : unitId_(std::move(unitId)), size_(size), position_(position), runtime_(std::move(runtime)) {}

void LocalBanner::load(const AdRequest& request) {
  if (destroyed_) return;
  LocalAdRuntime* rt = runtimeOf(runtime_);
  if (!rt) {
    Log::error("Local ads: the engine of this banner has ended; it cannot load");
    return;
  }
  rt->countLoad(AdFormat::Banner);
  rt->noteRequest(AdFormat::Banner, unitId_, request);
  // A newer load replaces one still waiting. With two quick loads on a fresh banner, the first
  // carries 1, finds generation_ at 2 and returns without an event; only the second reports.
  const unsigned gen = ++generation_;
  loading_ = true;
  std::optional<AdError> outcome = rt->loadOutcome(unitId_);
  rt->after(rt->settings().loadLatencySeconds, [w = weak_from_this(), gen, outcome] {
    auto b = w.lock();
    if (!b || b->destroyed_ || b->generation_ != gen) return;
    b->loading_ = false;
    if (outcome) {
      // Calls a copy, so the handler may replace or clear itself while running. loaded_ is
      // untouched here: a banner that loaded earlier still counts as loaded after a failed reload.
      if (auto f = b->events.onLoadFailed) f(*outcome);
      return;
    }
    b->loaded_ = true;
    b->impressed_ = false;
    if (auto f = b->events.onLoaded) f();
  });
}

}  // namespace hh
