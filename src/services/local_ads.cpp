/*
 * Runs the local ad network from its settings to its pixels, and routes the platform's static ad
 * calls to the network in use. A call such as InterstitialAd::load goes through Ads::network() to
 * LocalAdNetwork, which finds or adds the LocalAdRuntime of the current engine and starts a timed
 * load. The ad handed back carries a weak token to that runtime, and show() uses it to become the
 * open ad. From then on tick() drives its events, reward and closing, pointer() feeds it presses
 * and draw() paints it. Network and runtime share one settings object.
 */
#include "services/local_ads.h"
#include "services/service_timers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/draw_list.h"
#include "engine/engine.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

// A landscape phone is about 411 dp tall; the view's pixels map to dp through that.
constexpr float kViewHeightDp = 411.0f;
// Timers due within this of zero fire (sums of frame times are not exact).
constexpr double kDueSlack = 1e-9;

// Scales with height alone: 1080 pixels give about 2.63 pixels per dp at any width. Treating
// height 0 as 1 keeps later divisions by the result valid.
float pixelsPerDp() {
  return float(std::max(1, Screen::height())) / kViewHeightDp;
}

// A full-screen ad goes from Ready to Open to Shown, or straight from Ready to Shown if opening
// fails. Destroyed can follow any of them and is final.
enum class AdState { Ready, Open, Shown, Destroyed };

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

// A static inside the function is built on first use, so Ads calls made during static
// initialisation elsewhere still find it ready. It is empty until Ads::install fills it.
std::unique_ptr<AdNetwork>& installedNetwork() {
  static std::unique_ptr<AdNetwork> n;
  return n;
}

// Built the first time it is needed and kept until the program ends; it serves whenever nothing is
// installed.
LocalAdNetwork& defaultNetwork() {
  static LocalAdNetwork n;
  return n;
}

DrawItem screenQuad(Rect r, Color c, std::string sprite = {}) {
  DrawItem it;
  it.kind = DrawItem::Kind::Quad;
  it.screenSpace = true;
  const Vec2 ctr = r.center(), s = r.size();
  it.quad.sprite = std::move(sprite);
  // The matrix scales the quad to the rectangle's size and moves it to the centre. Height is
  // negated because y grows downward in these screen rectangles.
  it.quad.transform = {s.x, 0, 0, -s.y, ctr.x, ctr.y};
  it.quad.color = c;
  return it;
}

DrawItem screenText(std::string text, Rect r, float pixelSize, Color c, int align = 1) {
  DrawItem it;
  it.kind = DrawItem::Kind::Text;
  it.screenSpace = true;
  it.text.text = std::move(text);
  it.text.screenRect = r;
  it.text.pixelSize = pixelSize;
  it.text.color = c;
  it.text.align = align;
  return it;
}

// Turns a corner and a size into two corners: 10, 20, 30, 40 becomes {10, 20, 40, 60}.
Rect rectAt(float x, float y, float w, float h) {
  return {x, y, x + w, y + h};
}

}  // namespace

// The part of a full-screen ad that the runtime works on without knowing the ad's class. It is a
// member of the ad, so pointers to it last only as long as the ad.
struct LocalAdCore {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  std::string responseId;
  AdState state = AdState::Ready;
  std::weak_ptr<LocalAdRuntime*> runtime;
};

class LocalBanner;

// The network's state on one engine: pending loads, queued events, the open full-screen ad and
// the banners. The engine owns it, so it ends with the engine and its overlay with it.
class LocalAdRuntime final : public Subsystem, public Overlay {
 public:
  // Members initialise in declaration order, so settings_ has to come before rng_, which takes its
  // seed from it. The token holds the runtime's own address and is what ads and banners use to
  // find it.
  LocalAdRuntime(Engine& engine, std::shared_ptr<LocalAdSettings> settings)
      : engine_(engine),
        settings_(std::move(settings)),
        rng_(settings_->seed),
        token_(std::make_shared<LocalAdRuntime*>(this)) {
    engine_.addOverlay(this);
  }
  // The body clears the token before any member is destroyed. Stored callbacks are freed after
  // that, and if freeing one ends in a call on an ad, the ad finds no runtime.
  ~LocalAdRuntime() override {
    *token_ = nullptr;
    engine_.removeOverlay(this);
  }
  LocalAdRuntime(const LocalAdRuntime&) = delete;
  LocalAdRuntime& operator=(const LocalAdRuntime&) = delete;

  // Swaps the settings object but not the generator, so the random sequence goes on from where it
  // was instead of restarting at the new seed.
  void bind(const std::shared_ptr<LocalAdSettings>& s) {
    if (s != settings_) settings_ = s;
  }
  const LocalAdSettings& settings() const { return *settings_; }
  // Handed out weakly, so ads held by the game never keep the token alive; the runtime's copy is
  // the lasting one.
  std::weak_ptr<LocalAdRuntime*> token() const { return token_; }

  // Queued functions run in the next drain of the queue in tick(), in the order they were posted.
  void post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
  void after(double seconds, std::function<void()> fn) { timers_.after(seconds, std::move(fn)); }
  // The shift leaves 53 bits, which a double holds exactly, and the factor is 1 / 2^53. The result
  // runs from 0 up to but not including 1, so a rate of 0 never hits and a rate of 1 always does.
  double roll() { return double(rng_.next() >> 11) * (1.0 / 9007199254740992.0); }
  std::string nextResponseId() { return "local-" + std::to_string(++responses_); }
  // Counts requests and not results: it runs before the outcome is known, so failed loads are
  // included.
  void countLoad(AdFormat f) { ++loads_[int(f)]; }
  // Loads on their way, listed by the inspector until they complete.
  int beginPending(AdFormat f, std::string unitId) {
    pending_.push_back({++pendingIds_, f, std::move(unitId)});
    return pendingIds_;
  }
  // Ids come from a counter and are not reused, so this removes the one matching load and leaves
  // others with the same unit id alone.
  void endPending(int id) {
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
  }
  int loads(AdFormat f) const { return loads_[int(f)]; }

  // The outcome of a load is drawn when it is requested, so the sequence depends only on the
  // order of requests.
  std::optional<AdError> loadOutcome(std::string_view unitId) {
    // Two rolls are taken up front for every request, including those refused below. Otherwise an
    // empty unit id or a consent refusal would shift the results of all later loads under the same
    // seed.
    const double net = roll();
    const double fill = roll();
    if (unitId.empty()) return AdError{AdErrorCode::InvalidRequest, "The ad unit id is empty."};
    // Once the consent state is known, a "no" means no ads at all.
    if (settings_->respectConsent && Consent::service().consentStatus() != ConsentStatus::Unknown &&
        !Consent::service().canRequestAds())
      return AdError{AdErrorCode::InvalidRequest, "Ad requests are not allowed by consent."};
    // The network check comes before the fill check. With rates 0.2 for errors and 0.5 for fill,
    // rolls of 0.1 and 0.9 give NetworkError, while 0.3 and 0.9 give NoFill.
    if (net < settings_->networkErrorRate)
      return AdError{AdErrorCode::NetworkError, "The network could not be reached."};
    if (fill >= settings_->fillRate) return AdError{AdErrorCode::NoFill, "No fill."};
    return std::nullopt;
  }

  // Old entries are cleared only when a new ad arrives, so the list can hold expired ones in
  // between and readers must lock before using core.
  void track(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core) {
    std::erase_if(ads_, [](const Tracked& t) { return t.ad.expired(); });
    ads_.push_back({ad, core});
  }
  void trackBanner(const std::shared_ptr<LocalBanner>& b);

  void initialize(std::function<void(const InitializationStatus&)> done) {
    // After the first success the answer skips the latency but still goes through the queue, so
    // done never runs inside this call.
    if (initialized_) {
      post([this, done = std::move(done)] { done(status()); });
      return;
    }
    // Capturing this is enough here: the timer belongs to the runtime and goes away with it. The
    // adapter list is read when the timer fires, not now.
    after(settings_->initLatencySeconds, [this, done = std::move(done)] {
      initialized_ = true;
      done(status());
    });
  }

  // Refused while a full-screen ad is open, just as requestShow refuses while the inspector is
  // open, so the two never cover the screen together. Opening it twice succeeds both times.
  void openInspector(std::function<void(std::optional<AdError>)> done) {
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
  bool inspectorOpen() const { return inspectorOpen_; }
  void closeInspector() { inspectorOpen_ = false; }

  // Decides what a show() leads to; the checks run from the cheapest refusal to the random one.
  // Only an ad that passes the first three uses up a roll, so refused calls do not disturb the
  // sequence.
  void requestShow(const std::shared_ptr<FullScreenAd>& ad, LocalAdCore* core,
                   std::function<void(const Reward&)> onEarned) {
    if (core->state == AdState::Destroyed) return;
    // Covers both Open and Shown: an ad can be opened once, and a repeated show() during display
    // gets this error too.
    if (core->state != AdState::Ready) {
      failToOpen(ad, {AdErrorCode::AlreadyShown, "The ad has already been shown."});
    } else if (open_ || inspectorOpen_) {
      failToOpen(ad, {AdErrorCode::AnotherAdShowing, "Another full-screen ad is already showing."});
    } else if (roll() < settings_->failToOpenRate) {
      // Marked as used although it never appeared, so the game has to load a new one.
      core->state = AdState::Shown;
      failToOpen(ad, {AdErrorCode::FailedToOpen, "The ad could not open its full-screen content."});
    } else {
      core->state = AdState::Open;
      // The runtime becomes an owner for as long as the ad is open, which also keeps openCore_
      // valid. Events start with the next tickOpenAd.
      open_ = ad;
      openCore_ = core;
      onEarned_ = std::move(onEarned);
      shown_ = 0;
      openNotified_ = false;
      rewardGiven_ = false;
      closeRequested_ = false;
    }
  }

  // Clamped here as well as in the parser, because settings given directly to the LocalAdNetwork
  // constructor do not pass through the parser.
  double closeSeconds() const {
    return std::clamp(settings_->closeButtonSeconds, 0.0, kMaxCloseButtonSeconds);
  }
  // The slack absorbs rounding in the summed frame times: with a delay of 5, a sum of 4.9999999999
  // already counts. Without it the button could come a frame late.
  bool canClose() const { return open_ && openNotified_ && shown_ + kDueSlack >= closeSeconds(); }
  bool requestClose(std::string& error) {
    if (!open_) {
      error = "no full-screen ad is open";
      return false;
    }
    if (!canClose()) {
      error = "the close button is not showing yet";
      return false;
    }
    // The same flag that a tap on the button raises, so both ways of closing go through
    // finishClose on the next tick.
    closeRequested_ = true;
    return true;
  }

  Rect closeRect() const {
    if (!open_) return {};
    const float h = float(std::max(1, Screen::height()));
    const float w = float(std::max(1, Screen::width()));
    // A square in the top right corner, sized by height. On a 1000 by 500 screen the side is 60
    // and the margin 20, so it spans x 920 to 980 and y 20 to 80.
    const float size = h * 0.12f;
    const float margin = h * 0.04f;
    return rectAt(w - margin - size, margin, size, size);
  }

  // Gives JSON null when no ad is open. The close button's place is reported even before it can be
  // used, so readers must look at canClose as well.
  nlohmann::json describeOpen() const {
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

  nlohmann::json inspect() const;

  // ---- overlay ----

  bool blocksGame() const override { return open_ != nullptr || inspectorOpen_; }
  void tick(double dt) override;
  bool pointer(PointerPhase phase, Vec2 screen) override;
  void draw(DrawList& out) override;

 private:
  // Pairs the weak pointer, which tells whether the ad still lives, with the core that may be read
  // only after locking it.
  struct Tracked {
    std::weak_ptr<FullScreenAd> ad;
    LocalAdCore* core = nullptr;
  };
  struct Pending {
    int id = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
  };

  // Built afresh from the current settings on each call, so it follows a change made through
  // bind().
  InitializationStatus status() const {
    InitializationStatus s;
    for (auto& [name, ready] : settings_->adapters)
      s.adapters[name] = {ready ? AdapterState::Ready : AdapterState::NotReady,
                          ready ? "Ready." : "The adapter did not start.", 0};
    return s;
  }

  void failToOpen(const std::shared_ptr<FullScreenAd>& ad, AdError err) {
    // Posted rather than called, so a game that reacts by showing another ad does so from tick()
    // and not from inside its own show(). The weak pointer does not keep a dropped ad alive.
    post([w = std::weak_ptr<FullScreenAd>(ad), err] {
      auto a = w.lock();
      if (!a || a->destroyed()) return;
      // The handler is copied before the call, so it may replace or clear its own slot while it
      // runs.
      if (auto f = a->events.onFailedToOpen) f(err);
    });
  }

  void tickOpenAd(double dt);
  void finishClose();
  void drawBanners(DrawList& out);
  void drawOpenAd(DrawList& out);
  void drawInspector(DrawList& out);

  Engine& engine_;
  std::shared_ptr<LocalAdSettings> settings_;
  Rng rng_;
  // Declared ahead of the queue, the timers and the open ad, so it is destroyed after them and
  // stays readable, already cleared, while they are freed.
  std::shared_ptr<LocalAdRuntime*> token_;
  std::vector<std::function<void()>> queue_;
  ServiceTimers timers_;
  int responses_ = 0;
  // Indexed by the numeric value of AdFormat, so a new format needs a larger array.
  int loads_[4] = {};
  bool initialized_ = false;
  bool inspectorOpen_ = false;
  std::vector<Tracked> ads_;
  std::vector<Pending> pending_;
  int pendingIds_ = 0;
  std::vector<std::weak_ptr<LocalBanner>> banners_;
  // The one strong reference to an ad that lasts beyond a call. It being set is what "open" means
  // throughout the runtime.
  std::shared_ptr<FullScreenAd> open_;
  // Points into the ad held by open_, so the two are set and cleared together.
  LocalAdCore* openCore_ = nullptr;
  std::function<void(const Reward&)> onEarned_;
  // Seconds since the tick after the opening was announced; the close button and the reward are
  // both measured against it.
  double shown_ = 0;
  // Tells whether onOpened has been sent and the game paused. finishClose uses it to decide
  // whether there is a pause to undo.
  bool openNotified_ = false;
  bool rewardGiven_ = false;
  bool closeRequested_ = false;
  // Remembers that the current press began on the close button. It is set on Down and cleared on
  // Up.
  bool pressOnClose_ = false;
};

namespace {

// The token can be locked yet hold nullptr, which happens while the runtime is being destroyed, so
// both steps are needed.
LocalAdRuntime* runtimeOf(const std::weak_ptr<LocalAdRuntime*>& token) {
  auto t = token.lock();
  return t ? *t : nullptr;
}

// Implements what the three full-screen formats have in common on top of their different platform
// interfaces. Derived classes add only show(), whose signature differs for rewarded ads.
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
  // Looks at this ad alone. It can be true while another ad covers the screen, in which case
  // show() still fails with AnotherAdShowing.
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
  // Takes self from the derived class, which has shared_from_this; that needs the ad to be owned
  // by a shared_ptr, as startLoad arranges with make_shared. If the engine has ended there is no
  // queue to report on, so it only logs.
  void showWith(const std::shared_ptr<FullScreenAd>& self,
                std::function<void(const Reward&)> onEarned) {
    if (LocalAdRuntime* rt = runtimeOf(core.runtime)) {
      rt->requestShow(self, &core, std::move(onEarned));
    } else {
      Log::error("Local ads: the engine of this ad has ended; it cannot be shown");
    }
  }
};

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
  // The callback is kept by the runtime only if the ad really opens; on a refusal it is dropped
  // without being called.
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

// Common path of the three full-screen loads: count, draw the outcome, list as pending, then
// deliver after the latency. Impl is the class built here and Ad the interface that done expects.
template <class Impl, class Ad>
void startLoad(LocalAdRuntime* rt, AdFormat format, std::string_view unitId,
               AdLoadCallback<Ad> done) {
  if (!rt) {
    Log::error("Local ads: no engine is running; a load is dropped");
    return;
  }
  rt->countLoad(format);
  // Fixed now, so changes to rates or consent during the latency do not alter this load.
  std::optional<AdError> outcome = rt->loadOutcome(unitId);
  const int pending = rt->beginPending(format, std::string(unitId));
  rt->after(rt->settings().loadLatencySeconds,
            [rt, format, unit = std::string(unitId), outcome, pending, done = std::move(done)] {
              rt->endPending(pending);
              // Without a receiver no ad is built, and so no response id is used up.
              if (!done) return;
              if (outcome) {
                done(nullptr, outcome);
                return;
              }
              auto ad = std::make_shared<Impl>(format, unit, rt->nextResponseId(), rt->token());
              // Tracked before done runs, so a show() or an inspection from inside done already
              // finds the ad listed. After done returns, only the game's copy keeps it alive.
              rt->track(ad, &ad->core);
              done(ad, std::nullopt);
            });
}

}  // namespace

// A banner with its own state flags; unlike full-screen ads it is never "open" and can be loaded
// again and again. Hiding and loading are independent, so a banner hidden before its load finishes
// stays hidden afterwards.
class LocalBanner final : public BannerView, public std::enable_shared_from_this<LocalBanner> {
 public:
  LocalBanner(std::string unitId, AdSize size, AdPosition position,
              std::weak_ptr<LocalAdRuntime*> runtime)
      : unitId_(std::move(unitId)),
        size_(size),
        position_(position),
        runtime_(std::move(runtime)) {}

  void load(const AdRequest&) override {
    if (destroyed_) return;
    LocalAdRuntime* rt = runtimeOf(runtime_);
    if (!rt) {
      Log::error("Local ads: the engine of this banner has ended; it cannot load");
      return;
    }
    rt->countLoad(AdFormat::Banner);
    // Numbers the attempt. If load() is called twice, the first timer carries 1 while the member
    // is 2, so its result is ignored and only the latest one reports.
    const unsigned gen = ++generation_;
    loading_ = true;
    std::optional<AdError> outcome = rt->loadOutcome(unitId_);
    // The weak pointer means a pending load does not keep a dropped banner alive; the timer then
    // fires and does nothing.
    rt->after(rt->settings().loadLatencySeconds, [w = weak_from_this(), gen, outcome] {
      auto b = w.lock();
      if (!b || b->destroyed_ || b->generation_ != gen) return;
      // Cleared before the handlers, so a load() called from onLoaded or onLoadFailed starts
      // cleanly with its own flag.
      b->loading_ = false;
      if (outcome) {
        if (auto f = b->events.onLoadFailed) f(*outcome);
        return;
      }
      b->loaded_ = true;
      // New content earns a new impression, which tick() records once the banner is visible.
      b->impressed_ = false;
      if (auto f = b->events.onLoaded) f();
    });
  }
  void show() override { hidden_ = false; }
  void hide() override { hidden_ = true; }
  // Final: load() refuses from now on, and a timer still running finds destroyed_ set and stops.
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

  bool loading() const { return loading_; }
  bool hidden() const { return hidden_; }
  bool impressed_ = false;

  Rect screenRect() const {
    const float ppd = pixelsPerDp();
    const float sw = float(std::max(1, Screen::width()));
    const float sh = float(std::max(1, Screen::height()));
    // A size in dp is scaled and then cut to the screen. On 1644 by 822 a 320 by 50 banner becomes
    // 640 by 100 pixels.
    const float w = size_.width == AdSize::kFullWidth ? sw : std::min(sw, float(size_.width) * ppd);
    const float h = std::min(sh, float(size_.height) * ppd);
    // Starts centred on both axes, and the cases below move only the axes that their anchor fixes.
    // The 640 by 100 banner at Bottom keeps x = 502 and gets y = 722.
    float x = (sw - w) * 0.5f, y = (sh - h) * 0.5f;
    switch (position_) {
      case AdPosition::Top:
        y = 0;
        break;
      case AdPosition::Bottom:
        y = sh - h;
        break;
      case AdPosition::TopLeft:
        x = 0;
        y = 0;
        break;
      case AdPosition::TopRight:
        x = sw - w;
        y = 0;
        break;
      case AdPosition::BottomLeft:
        x = 0;
        y = sh - h;
        break;
      case AdPosition::BottomRight:
        x = sw - w;
        y = sh - h;
        break;
      case AdPosition::Center:
        break;
    }
    return rectAt(x, y, w, h);
  }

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

void LocalAdRuntime::trackBanner(const std::shared_ptr<LocalBanner>& b) {
  // Drops banners the game has let go of. This changes the vector, which is why tick() walks a
  // copy when it calls handlers.
  std::erase_if(banners_, [](const std::weak_ptr<LocalBanner>& w) { return w.expired(); });
  banners_.push_back(b);
}

// Lists full-screen ads, then their pending loads, then banners. Each entry has format, unitId and
// state, which drawInspector relies on; the other keys depend on the kind.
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
    // The first match wins. Destroying a banner during a load leaves its loading flag set, so
    // "destroyed" has to be tested before "loading".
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
  // The local reference keeps the ad and its core alive to the end of this method, even if the
  // game has already dropped its own.
  std::shared_ptr<FullScreenAd> ad = std::move(open_);
  LocalAdCore* core = openCore_;
  open_ = nullptr;
  openCore_ = nullptr;
  onEarned_ = nullptr;
  // Saved before the reset. If onClosed shows another ad, the member belongs to that ad, but the
  // pause of this one must still be undone.
  const bool notified = openNotified_;
  openNotified_ = false;
  closeRequested_ = false;
  pressOnClose_ = false;
  // A destroyed ad keeps its state and gets no onClosed, yet the game is still resumed below.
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
  // Holds the ad through its own handlers, whatever they do to the game's references.
  std::shared_ptr<FullScreenAd> ad = open_;
  // Comes before the clock, so a close that is due ends the ad before this tick could still earn
  // the reward.
  if (openCore_->state == AdState::Destroyed || closeRequested_) {
    finishClose();
    return;
  }
  if (!openNotified_) {
    // Set before the handlers, so the opening is announced once. From here on finishClose will
    // also send the matching resume.
    openNotified_ = true;
    const LocalAdSettings& s = *settings_;
    if (auto f = ad->events.onOpened) f();
    if (!ad->destroyed())
      if (auto f = ad->events.onImpressionRecorded) f();
    if (!ad->destroyed())
      if (auto f = ad->events.onPaid) f(AdValue{s.paidValueMicros, s.currencyCode});
    // The game loses focus and is paused while the ad covers it, as on a phone.
    engine_.appFocus(false);
    engine_.appPause(true);
    // Leaves before the clock, so shown_ is still 0 after the announcing tick, however long its dt
    // was.
    return;
  }
  shown_ += dt;
  if (openCore_ && openCore_->format == AdFormat::Rewarded && !rewardGiven_ &&
      shown_ + kDueSlack >= settings_->rewardSeconds) {
    // Set even when there is no callback, because describeOpen and the countdown read it. Setting
    // it before the call also keeps the reward to one per showing.
    rewardGiven_ = true;
    auto earned = std::move(onEarned_);
    onEarned_ = nullptr;
    if (earned && !ad->destroyed()) earned(Reward{settings_->rewardAmount, settings_->rewardType});
  }
}

void LocalAdRuntime::tick(double dt) {
  timers_.beginTick();
  // Runs before the queue. A show() made by a queued event or a timer is therefore announced in
  // the next tick, while errors posted from onClosed still go out in this one.
  tickOpenAd(dt);

  std::vector<std::function<void()>> ready;
  // Takes the whole queue in one step. Handlers can then post freely: what they add goes to the
  // empty queue and runs next time.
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
    // Tests the rectangle and not the anchor, so any visible banner that reaches the top edge
    // counts. The value is in pixels, and 0 gives the space back once no such banner is left.
    if (r.minY <= 0) covered = std::max(covered, r.maxY);
  }
  Screen::setBannerBottom(covered);

  for (const auto& w : std::vector<std::weak_ptr<LocalBanner>>(banners_)) {
    auto b = w.lock();
    // Hidden banners are passed over without being marked, so the impression comes when they first
    // show.
    if (!b || !b->visible() || b->impressed_) continue;
    b->impressed_ = true;
    if (auto f = b->events.onImpressionRecorded) f();
    // The impression handler may have destroyed the banner, and then no payment is reported.
    if (!b->destroyed())
      if (auto f = b->events.onPaid)
        f(AdValue{settings_->paidValueMicros, settings_->currencyCode});
  }
}

bool LocalAdRuntime::pointer(PointerPhase phase, Vec2 screen) {
  if (inspectorOpen_) {
    const float h = float(std::max(1, Screen::height()));
    const float w = float(std::max(1, Screen::width()));
    // Has to match the rectangle in drawInspector. closeRect() cannot serve here, since it is
    // empty when no ad is open.
    const Rect close = rectAt(w - h * 0.16f, h * 0.04f, h * 0.12f, h * 0.12f);
    // Only the release counts here; the press may have started anywhere.
    if (phase == PointerPhase::Up && close.contains(screen)) inspectorOpen_ = false;
    return true;
  }
  if (open_) {
    // The same test serves press and release. Before the button shows, its corner is ordinary ad
    // surface, and a press there counts as a click on the ad.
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
      // Needs the press and the release on the button, so sliding off it cancels and sliding onto
      // it does nothing.
      if (onClose && pressOnClose_) closeRequested_ = true;
      pressOnClose_ = false;
    }
    return true;
  }
  // With nothing covering the game, only presses can belong to a banner; moves and releases are
  // reported as not taken.
  if (phase != PointerPhase::Down) return false;
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b || !b->visible() || !b->screenRect().contains(screen)) continue;
    post([w] {
      auto bb = w.lock();
      if (!bb || bb->destroyed()) return;
      if (auto f = bb->events.onClicked) f();
    });
    // The press is taken by the first visible banner under it, so one press clicks one banner.
    return true;
  }
  return false;
}

void LocalAdRuntime::drawBanners(DrawList& out) {
  const float ppd = pixelsPerDp();
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b || !b->visible()) continue;
    const Rect r = b->screenRect();
    const bool test = b->unitId() == adTestUnitId(AdFormat::Banner);
    // Tall banners get text at 18% of their height and others at half, with a cap of 48 dp. At 2
    // pixels per dp, heights of 50 and 250 dp give 50 and 90 pixel text.
    const bool big = b->size().height >= 200;
    out.items.push_back(screenQuad(r, {0.18f, 0.55f, 0.95f, 1}));
    // The second quad is 4 dp smaller on each side and is added after the first, which leaves the
    // first visible as a frame.
    const float inset = 4 * ppd;
    out.items.push_back(screenQuad({r.minX + inset, r.minY + inset, r.maxX - inset, r.maxY - inset},
                                   {1.0f, 0.84f, 0.3f, 1}));
    const float textSize = std::min(r.size().y * (big ? 0.18f : 0.5f), 48 * ppd);
    out.items.push_back(screenText(test ? "Test Ad" : "Ad", r, textSize, {0.15f, 0.2f, 0.4f, 1}));
  }
}

// Needs an open ad, since it reads openCore_; draw() checks that. The layout is given in fractions
// of the screen, with text sizes taken from the height.
void LocalAdRuntime::drawOpenAd(DrawList& out) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  const AdFormat f = openCore_->format;
  const Color bg = f == AdFormat::Rewarded  ? Color{1.0f, 0.78f, 0.25f, 1}
                   : f == AdFormat::AppOpen ? Color{0.45f, 0.85f, 0.5f, 1}
                                            : Color{0.36f, 0.7f, 0.98f, 1};
  out.items.push_back(screenQuad(rectAt(0, 0, w, h), bg));
  const Rect panel = rectAt(w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f);
  out.items.push_back(screenQuad(panel, {1, 1, 1, 0.92f}));
  const bool test = openCore_->unitId == adTestUnitId(f);
  const Color ink{0.15f, 0.2f, 0.4f, 1};
  out.items.push_back(screenText(
      test ? "Test Ad" : "Ad", rectAt(panel.minX, panel.minY + h * 0.04f, panel.size().x, h * 0.2f),
      h * 0.14f, ink));
  const char* kind = f == AdFormat::Rewarded  ? "Rewarded video"
                     : f == AdFormat::AppOpen ? "Welcome back!"
                                              : "Interstitial";
  out.items.push_back(screenText(
      kind, rectAt(panel.minX, panel.minY + h * 0.26f, panel.size().x, h * 0.1f), h * 0.06f, ink));
  std::string countdown;
  if (f == AdFormat::Rewarded && !rewardGiven_) {
    // Rounded up, so a reward at 5 seconds reads "Reward in 5" at 0.2 seconds and "Reward in 1" at
    // 4.5. The floor of 0 keeps a late frame from showing a negative number.
    const int left = int(std::ceil(std::max(0.0, settings_->rewardSeconds - shown_)));
    countdown = "Reward in " + std::to_string(left);
  } else if (f == AdFormat::Rewarded) {
    countdown = "Reward earned!";
  } else if (!canClose()) {
    const int left = int(std::ceil(std::max(0.0, closeSeconds() - shown_)));
    countdown = "Close in " + std::to_string(left);
  }
  if (!countdown.empty())
    out.items.push_back(
        screenText(countdown, rectAt(panel.minX, panel.minY + h * 0.4f, panel.size().x, h * 0.1f),
                   h * 0.07f, ink));
  // Drawn from the same canClose() and closeRect() that pointer() tests, so the button is seen
  // exactly where and when it works.
  if (canClose()) {
    const Rect c = closeRect();
    out.items.push_back(screenQuad(c, {1, 1, 1, 1}, "ui/btn_close"));
  }
}

void LocalAdRuntime::drawInspector(DrawList& out) {
  const float w = float(std::max(1, Screen::width()));
  const float h = float(std::max(1, Screen::height()));
  out.items.push_back(screenQuad(rectAt(0, 0, w, h), {0.1f, 0.12f, 0.18f, 1}));
  const Color ink{1, 1, 1, 1};
  out.items.push_back(
      screenText("Ad inspector", rectAt(0, h * 0.03f, w, h * 0.1f), h * 0.06f, ink));
  // Asked through Ads, so it shows the configuration of whichever network is in use.
  const RequestConfiguration cfg = Ads::requestConfiguration();
  const char* child = cfg.tagForChildDirectedTreatment == ChildDirectedTag::True    ? "yes"
                      : cfg.tagForChildDirectedTreatment == ChildDirectedTag::False ? "no"
                                                                                    : "unset";
  out.items.push_back(screenText(
      std::string("Initialised: ") + (initialized_ ? "yes" : "no") + "   Child-directed: " + child,
      rectAt(w * 0.05f, h * 0.14f, w * 0.9f, h * 0.05f), h * 0.035f, ink, 0));
  float y = h * 0.21f;
  const float line = h * 0.045f;
  for (const auto& entry : inspect()) {
    // Stops at the first row that would cross the bottom edge. Rows start at 21% of the height and
    // take 4.5% each, so 17 fit and later entries are not drawn.
    if (y + line > h) break;
    std::string text = entry["format"].get<std::string>() + "   " +
                       entry["unitId"].get<std::string>() + "   " +
                       entry["state"].get<std::string>();
    out.items.push_back(screenText(text, rectAt(w * 0.05f, y, w * 0.9f, line), h * 0.032f, ink, 0));
    y += line;
  }
  // The same numbers as in pointer(), which tests the release; change both together or the visible
  // button stops matching the one that reacts.
  const Rect close = rectAt(w - h * 0.16f, h * 0.04f, h * 0.12f, h * 0.12f);
  out.items.push_back(screenQuad(close, {1, 1, 1, 1}, "ui/btn_close"));
}

// Items are added from back to front, so banners end up beneath the full-screen ad or the
// inspector.
void LocalAdRuntime::draw(DrawList& out) {
  drawBanners(out);
  if (open_) drawOpenAd(out);
  if (inspectorOpen_) drawInspector(out);
}

// ---- settings ----

bool parseLocalAdSettings(const nlohmann::json& j, LocalAdSettings& out, std::string& error) {
  if (!j.is_object()) {
    error = "the network settings are not an object";
    return false;
  }
  // All values go into this copy, and out is replaced only after the last check, so a bad file
  // never leaves half its settings applied.
  LocalAdSettings s = out;
  // An absent key counts as success and keeps the old value. A fillRate of 1.5 fails and the
  // message names the key and its range.
  auto number = [&](const char* key, double& into, double lo, double hi) {
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    // The comparisons are written as negations so that a NaN, for which every comparison is false,
    // is refused too.
    if (!v.is_number() || !(v.get<double>() >= lo) || !(v.get<double>() <= hi)) {
      error = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    into = v.get<double>();
    return true;
  };
  auto text = [&](const char* key, std::string& into) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      error = std::string("\"") + key + "\" must be a text";
      return false;
    }
    into = j[key].get<std::string>();
    return true;
  };
  double paid = double(s.paidValueMicros);
  // The chain stops at the first failure, so error describes the first bad key in this order.
  if (!number("fillRate", s.fillRate, 0, 1) ||
      !number("networkErrorRate", s.networkErrorRate, 0, 1) ||
      !number("failToOpenRate", s.failToOpenRate, 0, 1) ||
      !number("loadLatencySeconds", s.loadLatencySeconds, 0, 60) ||
      !number("initLatencySeconds", s.initLatencySeconds, 0, 60) ||
      !number("closeButtonSeconds", s.closeButtonSeconds, 0, kMaxCloseButtonSeconds) ||
      !number("rewardSeconds", s.rewardSeconds, 0, 120) ||
      !number("rewardAmount", s.rewardAmount, 0, 1e9) ||
      !number("paidValueMicros", paid, 0, 1e12) || !text("rewardType", s.rewardType) ||
      !text("currencyCode", s.currencyCode))
    return false;
  // The fraction is cut off, so 999.9 is stored as 999. The range check above keeps the value well
  // inside int64_t.
  s.paidValueMicros = int64_t(paid);
  if (j.contains("seed")) {
    if (!j["seed"].is_number_unsigned() && !j["seed"].is_number_integer()) {
      error = "\"seed\" must be a whole number";
      return false;
    }
    s.seed = j["seed"].get<uint64_t>();
  }
  // Pairs each key with a pointer into the copy, so both flags share one check.
  for (auto [key, into] : {std::pair{"inspectorFails", &s.inspectorFails},
                           std::pair{"respectConsent", &s.respectConsent}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_boolean()) {
      error = std::string("\"") + key + "\" must be true or false";
      return false;
    }
    *into = j[key].get<bool>();
  }
  if (j.contains("adapters")) {
    const auto& a = j["adapters"];
    if (!a.is_object()) {
      error = "\"adapters\" must map adapter names to true or false";
      return false;
    }
    // Giving the key replaces the list, and an empty object leaves no adapters at all. Leaving the
    // key out keeps what was there.
    s.adapters.clear();
    for (auto& [name, ready] : a.items()) {
      if (!ready.is_boolean()) {
        error = "\"adapters\" must map adapter names to true or false";
        return false;
      }
      s.adapters.emplace_back(name, ready.get<bool>());
    }
  }
  out = std::move(s);
  return true;
}

// ---- the network ----

LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings)
    : settings_(std::make_shared<LocalAdSettings>(std::move(settings))) {}

LocalAdNetwork::~LocalAdNetwork() = default;

// The runtime belongs to the engine and not to this network, so it is looked up on each call and
// not stored. After a change of engine the next call gets a new runtime with fresh counters.
LocalAdRuntime* LocalAdNetwork::runtime() const {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  auto* rt = e->subsystem<LocalAdRuntime>();
  if (!rt) rt = e->addSubsystem(std::make_unique<LocalAdRuntime>(*e, settings_));
  // Needed when an earlier network created the runtime: its loads and ads carry on, but with the
  // settings of the network now asking.
  rt->bind(settings_);
  return rt;
}

void LocalAdNetwork::setRequestConfiguration(const RequestConfiguration& config) {
  config_ = config;
}

RequestConfiguration LocalAdNetwork::requestConfiguration() const {
  return config_;
}

void LocalAdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
  if (LocalAdRuntime* rt = runtime())
    rt->initialize(std::move(done));
  else
    Log::error("Local ads: no engine is running; initialisation is dropped");
}

AdSize LocalAdNetwork::landscapeAnchoredAdaptiveBannerSize(int width) {
  const float ppd = pixelsPerDp();
  // A 2400 by 1080 screen gives about 913 dp. A requested width of 5000 is cut to that, and the
  // height comes out as 62 whatever the screen.
  const int screenWidthDp = int(std::lround(float(std::max(1, Screen::width())) / ppd));
  const int w = width == AdSize::kFullWidth ? screenWidthDp : std::clamp(width, 1, screenWidthDp);
  const int h = std::clamp(int(std::lround(kViewHeightDp * 0.15f)), 32, 90);
  return {w, h, true};
}

std::shared_ptr<BannerView> LocalAdNetwork::createBanner(std::string_view unitId, AdSize size,
                                                         AdPosition position) {
  LocalAdRuntime* rt = runtime();
  // With no engine the banner gets an empty token for good: it stays valid to call, but load()
  // only logs, even if an engine starts later.
  auto b = std::make_shared<LocalBanner>(std::string(unitId), size, position,
                                         rt ? rt->token() : std::weak_ptr<LocalAdRuntime*>());
  if (rt) rt->trackBanner(b);
  return b;
}

void LocalAdNetwork::loadInterstitial(std::string_view unitId, const AdRequest&,
                                      AdLoadCallback<InterstitialAd> done) {
  startLoad<LocalInterstitial>(runtime(), AdFormat::Interstitial, unitId, std::move(done));
}

void LocalAdNetwork::loadRewarded(std::string_view unitId, const AdRequest&,
                                  AdLoadCallback<RewardedAd> done) {
  startLoad<LocalRewarded>(runtime(), AdFormat::Rewarded, unitId, std::move(done));
}

void LocalAdNetwork::loadAppOpen(std::string_view unitId, const AdRequest&,
                                 AdLoadCallback<AppOpenAd> done) {
  startLoad<LocalAppOpen>(runtime(), AdFormat::AppOpen, unitId, std::move(done));
}

void LocalAdNetwork::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  if (LocalAdRuntime* rt = runtime())
    rt->openInspector(std::move(done));
  else
    Log::error("Local ads: no engine is running; the inspector cannot open");
}

// Lets callers reach the functions that exist only on the local network. They must check for
// nullptr, which they get when another kind of network is installed.
LocalAdNetwork* LocalAdNetwork::active() {
  return dynamic_cast<LocalAdNetwork*>(&Ads::network());
}

nlohmann::json LocalAdNetwork::describeOpenAd() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->describeOpen() : nlohmann::json(nullptr);
}

// True means the close was accepted, not that it is done: the ad is still open until the next
// tick.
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

Rect LocalAdNetwork::closeButtonRect() const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->closeRect() : Rect{};
}

int LocalAdNetwork::loadsStarted(AdFormat format) const {
  LocalAdRuntime* rt = runtime();
  return rt ? rt->loads(format) : 0;
}

// ---- the platform's entry points ----

void Ads::setRaiseEventsOnMainThread(bool) {}

void Ads::setRequestConfiguration(const RequestConfiguration& config) {
  network().setRequestConfiguration(config);
}

RequestConfiguration Ads::requestConfiguration() {
  return network().requestConfiguration();
}

void Ads::initialize(std::function<void(const InitializationStatus&)> done) {
  network().initialize(std::move(done));
}

AdSize Ads::landscapeAnchoredAdaptiveBannerSize(int width) {
  return network().landscapeAnchoredAdaptiveBannerSize(width);
}

void Ads::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  network().openAdInspector(std::move(done));
}

// The reference to an installed network is good only until the next install(), so callers should
// fetch it again instead of keeping it.
AdNetwork& Ads::network() {
  auto& n = installedNetwork();
  return n ? *n : defaultNetwork();
}

bool Ads::installed() {
  return installedNetwork() != nullptr;
}

// The new network is in place before the old one is destroyed, so calls made during that
// destruction already reach the new one. Passing nullptr brings back the default network.
void Ads::install(std::unique_ptr<AdNetwork> network) {
  auto old = std::move(installedNetwork());
  installedNetwork() = std::move(network);
  old.reset();
}

// Goes to the network in use at this moment. The banner stays with the runtime it was created for,
// even if another network is installed later.
std::shared_ptr<BannerView> BannerView::create(std::string_view unitId, AdSize size,
                                               AdPosition position) {
  return Ads::network().createBanner(unitId, size, position);
}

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
