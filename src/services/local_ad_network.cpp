/*
 * Simulates an ad network on the running engine, with load failures, missing fills and failed
 * openings drawn at configured rates. The network object is the game's entry point; it keeps the
 * settings and request configuration and hands both to a runtime subsystem each time it looks that
 * up. The runtime tracks ads and banners, and its tick advances the open ad, then runs queued
 * callbacks, then timers, then banner work. Showing or closing an ad only records the request; the
 * tick carries it out and pauses or resumes the game around it.
 */
#include "services/local_ad_runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/consent.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

// Timers due within this of zero fire (sums of frame times are not exact).
constexpr double kDueSlack = 1e-9;

}  // namespace

// Based on the design height, so a size in dp covers the same share of the layout whatever the
// real screen height.
float pixelsPerDp() {
  return Screen::designHeight() / kViewHeightDp;
}

std::string_view adStateName(AdState s) {
  switch (s) {
    case AdState::Ready:
      return "ready";
    case AdState::Open:
      return "showing";
    case AdState::Shown:
      return "shown";
    case AdState::Destroyed:
      return "destroyed";
  }
  return "unknown";
}

// Gives null in two cases: the token is gone, or it is still held by someone but the runtime's
// destructor has cleared the pointer inside it. Callers must test the result each time.
LocalAdRuntime* runtimeOf(const std::weak_ptr<LocalAdRuntime*>& token) {
  auto t = token.lock();
  return t ? *t : nullptr;
}

LocalAdRuntime::LocalAdRuntime(Engine& engine, std::shared_ptr<LocalAdSettings> settings)
    : engine_(engine),
      settings_(std::move(settings)),
      rng_(settings_->seed),
      token_(std::make_shared<LocalAdRuntime*>(this)) {
  engine_.addOverlay(this);
}

LocalAdRuntime::~LocalAdRuntime() {
  *token_ = nullptr;
  engine_.removeOverlay(this);
}

std::optional<AdError> LocalAdRuntime::loadOutcome(std::string_view unitId) {
  // Both numbers are drawn before any check, so a load uses the same number of draws whatever its
  // outcome, and a rejected request does not shift the random sequence of a given seed.
  const double net = roll();
  const double fill = roll();
  if (unitId.empty()) return AdError{AdErrorCode::InvalidRequest, "The ad unit id is empty."};
  // Once the consent state is known, a "no" means no ads at all.
  if (settings_->respectConsent && Consent::service().consentStatus() != ConsentStatus::Unknown &&
      !Consent::service().canRequestAds())
    return AdError{AdErrorCode::InvalidRequest, "Ad requests are not allowed by consent."};
  // With an error rate of 0.1 and a fill rate of 0.8, net 0.05 is a network error, while net 0.5
  // with fill 0.85 is a no-fill. The network is judged first, so its error hides a missing fill.
  if (net < settings_->networkErrorRate)
    return AdError{AdErrorCode::NetworkError, "The network could not be reached."};
  if (fill >= settings_->fillRate) return AdError{AdErrorCode::NoFill, "No fill."};
  return std::nullopt;
}

// The request's own tag wins over the global configuration, which applies only when the request
// leaves it unspecified. If both are unspecified, the request counts as not child-directed.
void LocalAdRuntime::noteRequest(AdFormat f, std::string_view unitId, const AdRequest& request) {
  const ChildDirectedTag tag = request.tagForChildDirectedTreatment != ChildDirectedTag::Unspecified
                                   ? request.tagForChildDirectedTreatment
                                   : config_.tagForChildDirectedTreatment;
  const bool childDirected = tag == ChildDirectedTag::True;
  requests_.push_back({{"format", adFormatName(f)},
                       {"unitId", unitId},
                       {"keywords", request.keywords},
                       {"childDirected", childDirected}});
  while (requests_.size() > LocalAdNetwork::kRecentRequests) requests_.pop_front();
  if (settings_->childDirectedRequired && !childDirected) {
    Log::error("Local ads: the " + std::string(adFormatName(f)) + " request for \"" +
               std::string(unitId) + "\" went out without the child-directed tag");
    // The negated string literal is false, so this stops builds with assertions enabled; with
    // NDEBUG only the log line remains.
    assert(!"every ad request of a families build is directed at children");
  }
}

// The order is oldest first, limited to the last kRecentRequests entries by noteRequest().
nlohmann::json LocalAdRuntime::recentRequests() const {
  return nlohmann::json(std::vector<nlohmann::json>(requests_.begin(), requests_.end()));
}

// Expired entries are dropped on each addition, which keeps the list from growing with every ad
// ever loaded. core is a raw pointer meant to live as long as the ad, so lock the ad before
// reading it.
void LocalAdRuntime::track(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core) {
  std::erase_if(ads_, [](const Tracked& t) { return t.ad.expired(); });
  ads_.push_back({ad, core});
}

// Held weakly: tracking a banner does not keep it alive.
void LocalAdRuntime::trackBanner(const std::shared_ptr<LocalBanner>& b) {
  std::erase_if(banners_, [](const std::weak_ptr<LocalBanner>& w) { return w.expired(); });
  banners_.push_back(b);
}

void LocalAdRuntime::initialize(std::function<void(const InitializationStatus&)> done) {
  // Once initialised, a further call skips the latency but is still answered through the queue,
  // not inside the call. Calls made while the first is waiting each start their own timer.
  if (initialized_) {
    post([this, done = std::move(done)] { done(status()); });
    return;
  }
  after(settings_->initLatencySeconds, [this, done = std::move(done)] {
    initialized_ = true;
    done(status());
  });
}

// The inspector opens at once, while the result is queued. It cannot open over a full-screen ad,
// and requestShow() refuses an ad while the inspector is up, so the two never overlap.
void LocalAdRuntime::openInspector(std::function<void(std::optional<AdError>)> done) {
  std::optional<AdError> err;
  if (settings_->inspectorFails)
    err = AdError{AdErrorCode::InternalError, "The ad inspector is not available."};
  else if (open_)
    err = AdError{AdErrorCode::AnotherAdShowing, "A full-screen ad is showing."};
  else
    inspectorOpen_ = true;
  post([err, done = std::move(done)] {
    if (done) done(err);
  });
}

void LocalAdRuntime::requestShow(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core,
                                 std::function<void(const Reward&)> onEarned) {
  // A destroyed ad gets no callback at all.
  if (core->state == AdState::Destroyed) return;
  if (core->state != AdState::Ready) {
    failToOpen(ad, {AdErrorCode::AlreadyShown, "The ad has already been shown."});
  } else if (open_ || inspectorOpen_) {
    // The ad stays Ready here, so the game can show it again later; the random failure below uses
    // the ad up by marking it Shown.
    failToOpen(ad, {AdErrorCode::AnotherAdShowing, "Another full-screen ad is already showing."});
  } else if (roll() < settings_->failToOpenRate) {
    core->state = AdState::Shown;
    failToOpen(ad, {AdErrorCode::FailedToOpen, "The ad could not open its full-screen content."});
  } else {
    core->state = AdState::Open;
    // The shared pointer keeps the ad, and with it openCore_, alive while it is on screen even if
    // the game drops its own. onOpened is not sent here: openNotified_ is false, so the next
    // tickOpenAd() does it.
    open_ = ad;
    openCore_ = core;
    onEarned_ = std::move(onEarned);
    shown_ = 0;
    openNotified_ = false;
    rewardGiven_ = false;
    closeRequested_ = false;
  }
}

double LocalAdRuntime::closeSeconds() const {
  return std::clamp(settings_->closeButtonSeconds, 0.0, kMaxCloseButtonSeconds);
}

// Needs openNotified_ as well as the time, so even a delay of 0 gives no close button before the
// ad has reported itself open. The slack lets a sum such as 4.9999999999 count as 5 seconds.
bool LocalAdRuntime::canClose() const {
  return open_ && openNotified_ && shown_ + kDueSlack >= closeSeconds();
}

bool LocalAdRuntime::requestClose(std::string& error) {
  if (!open_) {
    error = "no full-screen ad is open";
    return false;
  }
  if (!canClose()) {
    error = "the close button is not showing yet";
    return false;
  }
  // Only a flag, so onClosed and the resume come from the tick and not from inside this call.
  closeRequested_ = true;
  return true;
}

// JSON null means no ad is open. The button is given as x, y, width and height, unlike the banner
// rect in inspect(), which lists two corners.
nlohmann::json LocalAdRuntime::describeOpen() const {
  if (!open_) return nullptr;
  const Rect r = closeRect();
  nlohmann::json j = {
      {"format", adFormatName(openCore_->format)},
      {"unitId", openCore_->unitId},
      {"secondsShown", shown_},
      {"canClose", canClose()},
      {"closeButton", {r.minX, r.minY, r.maxX - r.minX, r.maxY - r.minY}},
  };
  if (openCore_->format == AdFormat::Rewarded) j["rewardEarned"] = rewardGiven_;
  return j;
}

// Built from the settings on each call, so changes to the adapters show up in the next status.
InitializationStatus LocalAdRuntime::status() const {
  InitializationStatus s;
  for (auto& [name, ready] : settings_->adapters)
    s.adapters[name] = {ready ? AdapterState::Ready : AdapterState::NotReady,
                        ready ? "Ready." : "The adapter did not start.", 0};
  return s;
}

void LocalAdRuntime::failToOpen(const std::shared_ptr<FullScreenAd>& ad, AdError err) {
  // The weak pointer keeps a queued failure from prolonging the ad's life, and an ad destroyed
  // before delivery hears nothing. The handler is copied before the call, so it may replace itself
  // in events.
  post([w = std::weak_ptr<FullScreenAd>(ad), err] {
    auto a = w.lock();
    if (!a || a->destroyed()) return;
    if (auto f = a->events.onFailedToOpen) f(err);
  });
}

nlohmann::json LocalAdRuntime::inspect() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Tracked& t : ads_) {
    auto a = t.ad.lock();
    if (!a) continue;
    list.push_back({{"format", adFormatName(t.core->format)},
                    {"unitId", t.core->unitId},
                    {"response", t.core->responseId},
                    {"state", adStateName(t.core->state)}});
  }
  for (const Pending& p : pending_)
    list.push_back(
        {{"format", adFormatName(p.format)}, {"unitId", p.unitId}, {"state", "loading"}});
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b) continue;
    // The order decides which state is named: a destroyed banner reads "destroyed" even if it was
    // also hidden, and "hidden" is reported only for one that has loaded.
    const char* state = b->destroyed() ? "destroyed"
                        : b->loading() ? "loading"
                        : !b->loaded() ? "empty"
                        : b->hidden()  ? "hidden"
                                       : "visible";
    list.push_back({{"format", "banner"},
                    {"unitId", b->unitId()},
                    {"size", {b->size().width, b->size().height}},
                    {"position", adPositionName(b->position())},
                    {"state", state}});
    if (b->visible()) {
      const Rect r = b->screenRect();
      list.back()["rect"] = {r.minX, r.minY, r.maxX, r.maxY};
    }
  }
  return list;
}

void LocalAdRuntime::finishClose() {
  // The open-ad fields are all cleared before onClosed runs, so the handler can show another ad at
  // once without being refused. The local pointer keeps this ad alive until the end of the method.
  std::shared_ptr<FullScreenAd> ad = std::move(open_);
  LocalAdCore* core = openCore_;
  open_ = nullptr;
  openCore_ = nullptr;
  onEarned_ = nullptr;
  // Saved because the field is reset before the resume is decided. An ad closed before its opening
  // tick never paused the game, so it must not resume it either.
  const bool notified = openNotified_;
  openNotified_ = false;
  closeRequested_ = false;
  pressOnClose_ = false;
  if (core->state != AdState::Destroyed) {
    core->state = AdState::Shown;
    if (auto f = ad->events.onClosed) f();
  }
  // Back to the game the way a phone returns to an app: resumed, then focused.
  if (notified) {
    engine_.appPause(false);
    engine_.appFocus(true);
  }
}

void LocalAdRuntime::tickOpenAd(double dt) {
  if (!open_) return;
  // A handler may drop the last other reference, so this copy holds the ad for the rest of the
  // method.
  std::shared_ptr<FullScreenAd> ad = open_;
  // Tested before time advances, so an ad closed short of rewardSeconds cannot still earn its
  // reward in the closing tick.
  if (openCore_->state == AdState::Destroyed || closeRequested_) {
    finishClose();
    return;
  }
  if (!openNotified_) {
    // Set before the handlers run. This tick returns without adding dt, so the seconds shown start
    // to count with the next tick.
    openNotified_ = true;
    const LocalAdSettings& s = *settings_;
    if (auto f = ad->events.onOpened) f();
    // Checked again before each event, because the handler just called may have destroyed the ad.
    if (!ad->destroyed())
      if (auto f = ad->events.onImpressionRecorded) f();
    if (!ad->destroyed())
      if (auto f = ad->events.onPaid) f(AdValue{s.paidValueMicros, s.currencyCode});
    // The game loses focus and is paused while the ad covers it, as on a phone.
    engine_.appFocus(false);
    engine_.appPause(true);
    return;
  }
  // With a reward time of 5 and ticks of 0.5, the tenth tick after the opening one reaches 5.0 and
  // grants the reward.
  shown_ += dt;
  if (openCore_ && openCore_->format == AdFormat::Rewarded && !rewardGiven_ &&
      shown_ + kDueSlack >= settings_->rewardSeconds) {
    // Marked before the callback and never cleared while the ad is open, so the reward is granted
    // once at most.
    rewardGiven_ = true;
    auto earned = std::move(onEarned_);
    onEarned_ = nullptr;
    if (earned && !ad->destroyed()) earned(Reward{settings_->rewardAmount, settings_->rewardType});
  }
}

void LocalAdRuntime::tick(double dt) {
  timers_.beginTick();
  tickOpenAd(dt);

  std::vector<std::function<void()>> ready;
  // Callbacks posted by these callbacks land in the emptied queue and wait for the next tick, so a
  // chain of them cannot keep this one busy.
  ready.swap(queue_);
  for (auto& fn : ready) fn();

  // Timers started during this tick begin counting with the next one.
  timers_.runDue(dt);

  // Layouts keep clear of whatever a top banner covers.
  float covered = 0;
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b || !b->visible()) continue;
    const Rect r = b->screenRect();
    // Only a banner touching the top edge counts; y grows downwards, so maxY is the depth it
    // covers. Banners with depths of 90 and 120 give 120.
    if (r.minY <= 0) covered = std::max(covered, r.maxY);
  }
  // Set on every tick, so the space returns to 0 once the banner is hidden or gone.
  Screen::setBannerBottom(covered);

  // Iterates over a copy because a handler may create a banner, and trackBanner() then erases from
  // and appends to banners_.
  for (const auto& w : std::vector<std::weak_ptr<LocalBanner>>(banners_)) {
    auto b = w.lock();
    if (!b || !b->visible() || b->impressed_) continue;
    // Marked before the handlers, so each banner reports one impression and one payment at most.
    b->impressed_ = true;
    if (auto f = b->events.onImpressionRecorded) f();
    if (!b->destroyed())
      if (auto f = b->events.onPaid)
        f(AdValue{settings_->paidValueMicros, settings_->currencyCode});
  }
}

bool LocalAdRuntime::pointer(PointerPhase phase, Vec2 screen) {
  // The inspector takes input before an open ad, and an ad before the banners. The first two
  // consume each event, even one that misses their buttons.
  if (inspectorOpen_) {
    if (phase == PointerPhase::Up && inspectorCloseRect().contains(screen)) inspectorOpen_ = false;
    return true;
  }
  if (open_) {
    // Closing needs both press and release on the button while it is available. A press made
    // before the button appears counts as a click on the ad, so releasing there later does not
    // close it.
    const bool onClose = canClose() && closeRect().contains(screen);
    if (phase == PointerPhase::Down) {
      pressOnClose_ = onClose;
      if (!onClose)
        post([w = std::weak_ptr<FullScreenAd>(open_)] {
          auto a = w.lock();
          if (!a || a->destroyed()) return;
          if (auto f = a->events.onClicked) f();
        });
    } else if (phase == PointerPhase::Up) {
      if (onClose && pressOnClose_) closeRequested_ = true;
      pressOnClose_ = false;
    }
    return true;
  }
  if (phase != PointerPhase::Down) return false;
  // The first visible banner under the pointer takes the press; its click is queued and dropped if
  // the banner is destroyed before delivery.
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b || !b->visible() || !b->screenRect().contains(screen)) continue;
    post([w] {
      auto bb = w.lock();
      if (!bb || bb->destroyed()) return;
      if (auto f = bb->events.onClicked) f();
    });
    return true;
  }
  return false;
}

// ---- the network ----

LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings)
    : settings_(std::make_shared<LocalAdSettings>(std::move(settings))) {}

// The settings are shared with the runtime, so a runtime owned by the engine can outlast this
// object.
LocalAdNetwork::~LocalAdNetwork() = default;

LocalAdRuntime* LocalAdNetwork::runtime() const {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  auto* rt = e->subsystem<LocalAdRuntime>();
  if (!rt) rt = e->addSubsystem(std::make_unique<LocalAdRuntime>(*e, settings_));
  // Done on each lookup, not only at creation, so a runtime already on the engine receives the
  // settings and configuration of the network now using it.
  rt->bind(settings_, config_);
  return rt;
}

// Without an engine the configuration is only kept; the first runtime() call after one starts
// hands it over.
void LocalAdNetwork::setRequestConfiguration(const RequestConfiguration& config) {
  config_ = config;
  // Banners reach the runtime without the network: it learns the change at once.
  if (Engine::current()) runtime();
}

RequestConfiguration LocalAdNetwork::requestConfiguration() const {
  return config_;
}

// With no engine the callback is never called, only an error is logged.
void LocalAdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
  if (LocalAdRuntime* rt = runtime())
    rt->initialize(std::move(done));
  else
    Log::error("Local ads: no engine is running; initialisation is dropped");
}

AdSize LocalAdNetwork::landscapeAnchoredAdaptiveBannerSize(int width) {
  const float ppd = pixelsPerDp();
  const int screenWidthDp = int(std::lround(float(std::max(1, Screen::width())) / ppd));
  // kFullWidth is tested before clamping, as it is a marker and not a width. On a 1920 pixel
  // screen at 3 pixels per dp the limit is 640 dp, so a request for 1000 becomes 640.
  const int w = width == AdSize::kFullWidth ? screenWidthDp : std::clamp(width, 1, screenWidthDp);
  // The height is 15% of the view, kept within 32 to 90 dp: a 400 dp view would give 60, and an
  // 800 dp one 120, cut to 90.
  const int h = std::clamp(int(std::lround(kViewHeightDp * 0.15f)), 32, 90);
  return {w, h, true};
}

std::shared_ptr<BannerView> LocalAdNetwork::createBanner(std::string_view unitId, AdSize size,
                                                         AdPosition position) {
  // Without an engine the caller still gets a view, but with an empty token and untracked, so
  // runtimeOf() finds no runtime for it.
  LocalAdRuntime* rt = runtime();
  auto b = std::make_shared<LocalBanner>(std::string(unitId), size, position,
                                         rt ? rt->token() : std::weak_ptr<LocalAdRuntime*>());
  if (rt) rt->trackBanner(b);
  return b;
}

void LocalAdNetwork::loadInterstitial(std::string_view unitId, const AdRequest& request,
                                      AdLoadCallback<InterstitialAd> done) {
  // The runtime is null when no engine is running, and it is the loader that settles what happens
  // then; loadRewarded() and loadAppOpen() work the same way.
  loadLocalInterstitial(runtime(), unitId, request, std::move(done));
}

void LocalAdNetwork::loadRewarded(std::string_view unitId, const AdRequest& request,
                                  AdLoadCallback<RewardedAd> done) {
  loadLocalRewarded(runtime(), unitId, request, std::move(done));
}

void LocalAdNetwork::loadAppOpen(std::string_view unitId, const AdRequest& request,
                                 AdLoadCallback<AppOpenAd> done) {
  loadLocalAppOpen(runtime(), unitId, request, std::move(done));
}

void LocalAdNetwork::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  if (LocalAdRuntime* rt = runtime())
    rt->openInspector(std::move(done));
  else
    Log::error("Local ads: no engine is running; the inspector cannot open");
}

// Null when another kind of network is installed, so callers must check before using the local
// extras.
LocalAdNetwork* LocalAdNetwork::active() {
  return dynamic_cast<LocalAdNetwork*>(&Ads::network());
}

nlohmann::json LocalAdNetwork::describeOpenAd() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->describeOpen() : nlohmann::json(nullptr);
}

// Follows the rules of a tap: it fails with a reason until the close button is available, and
// success means the close is requested, not yet done.
bool LocalAdNetwork::closeOpenAd(std::string& error) {
  LocalAdRuntime* rt = runtime();
  if (!rt) {
    error = "no engine is running";
    return false;
  }
  return rt->requestClose(error);
}

nlohmann::json LocalAdNetwork::inspect() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->inspect() : nlohmann::json::array();
}

bool LocalAdNetwork::inspectorOpen() const {
  LocalAdRuntime* rt = runtime();
  return rt && rt->inspectorOpen();
}

void LocalAdNetwork::closeInspector() {
  if (LocalAdRuntime* rt = runtime()) rt->closeInspector();
}

// Not tied to canClose(), so a rectangle alone does not mean the button can be used;
// describeOpenAd() tells that.
Rect LocalAdNetwork::closeButtonRect() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->closeRect() : Rect{};
}

int LocalAdNetwork::loadsStarted(AdFormat format) const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->loads(format) : 0;
}

nlohmann::json LocalAdNetwork::recentRequests() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->recentRequests() : nlohmann::json::array();
}

}  // namespace hh
