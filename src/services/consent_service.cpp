/*
 * Answers whether the game may request ads, by simulating a consent provider on the running
 * engine. The service object keeps the settings, while a runtime subsystem, created on first use
 * for the current engine, holds the timers, the queued completions and the form. An update waits
 * on a timer and then stores a status; the form step shows a form only if that stored status is
 * Required, so the update has to finish first. The form's answer goes to the service store, which
 * the query methods read back.
 */
#include "services/consent_service.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/overlay_draw.h"
#include "platform/log.h"
#include "platform/render.h"
#include "services/service_slot.h"
#include "services/service_timers.h"
#include "services/settings_json.h"

namespace hh {

namespace {

// Bounds the completions one tick runs when each starts another step.
constexpr int kMaxRounds = 8;

using Slot = ServiceSlot<ConsentService, LocalConsentService>;

// Looked up afresh on each call because the engine can change or be absent; callers must handle
// null.
PreferenceStore* store() {
  Engine* e = Engine::current();
  return e ? &e->serviceStore() : nullptr;
}

// A missing store reads as 0, and a stored value outside 0 to 3 becomes Unknown, so a stray 7
// never turns into an invalid enum value and blocks ads rather than allowing them.
ConsentStatus storedStatus() {
  PreferenceStore* p = store();
  const int v = p ? p->getInt(kConsentStateKey, 0) : 0;
  return v >= 0 && v <= 3 ? ConsentStatus(v) : ConsentStatus::Unknown;
}

}  // namespace

// The service's state on one engine: timers, queued completions and the form. The engine owns
// it, so its overlay ends with the engine.
class LocalConsentRuntime final : public Subsystem, public Overlay {
 public:
  explicit LocalConsentRuntime(Engine& engine) : engine_(engine) { engine_.addOverlay(this); }
  ~LocalConsentRuntime() override { engine_.removeOverlay(this); }
  LocalConsentRuntime(const LocalConsentRuntime&) = delete;
  LocalConsentRuntime& operator=(const LocalConsentRuntime&) = delete;

  // Completions wait here until tick() runs them, so a caller has returned before its callback
  // fires.
  void post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
  void after(double seconds, std::function<void()> fn) { timers_.after(seconds, std::move(fn)); }

  // The caller must have checked formUp() first: a second call would overwrite formDone_, and the
  // first caller would never get its result. Clearing pressed_ keeps an older press from counting
  // on the new form.
  void showForm(ConsentCallback done) {
    formDone_ = std::move(done);
    formUp_ = true;
    pressed_ = -1;
  }
  bool formUp() const { return formUp_; }
  // Taps and answerForm() both end here. The form is marked down first, so a second answer is
  // ignored. A refusal also stores Obtained; only the ConsentObtained value tells yes (1) from no
  // (0).
  void answer(bool allow) {
    if (!formUp_) return;
    formUp_ = false;
    if (PreferenceStore* p = store()) {
      p->setInt(kConsentObtainedKey, allow ? 1 : 0);
      p->setInt(kConsentStateKey, int(ConsentStatus::Obtained));
    }
    post([done = std::move(formDone_)] {
      if (done) done(std::nullopt);
    });
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    formDone_ = nullptr;
  }

  // On a 1000 by 500 screen this is (80, 40) to (920, 460).
  Rect panel() const {
    const float w = float(std::max(1, Screen::width()));
    const float h = float(std::max(1, Screen::height()));
    return {w * 0.08f, h * 0.08f, w * 0.92f, h * 0.92f};
  }
  // Drawing and hit testing share this rectangle, so the tappable area matches the visible button.
  // With the panel (80, 40) to (920, 460), a button is 336 by 134.4: "yes" spans x 130.4 to 466.4,
  // "no" 533.6 to 869.6, and both span y 292 to 426.4.
  Rect choice(bool allow) const {
    const Rect p = panel();
    const float pw = p.size().x, ph = p.size().y;
    const float bw = pw * 0.4f, bh = ph * 0.32f;
    const float x = allow ? p.minX + pw * 0.06f : p.maxX - pw * 0.06f - bw;
    const float y = p.maxY - ph * 0.08f - bh;
    return {x, y, x + bw, y + bh};
  }

  bool blocksGame() const override { return formUp_; }

  void tick(double dt) override {
    timers_.beginTick();
    // Due update completions run here, before the queue, so a form step they start can post its
    // result and have it delivered below in the same tick.
    timers_.runDue(dt);
    // A completion that starts the next step gets that step's completion before the game's
    // frame, so the consent chain costs the game no frames unless a form is up.
    for (int round = 0; round < kMaxRounds && !queue_.empty(); ++round) {
      // The batch is swapped out because a completion may post again, which would invalidate
      // iteration over queue_. New entries wait for the next round, and after the last round for
      // the next tick.
      std::vector<std::function<void()>> ready;
      ready.swap(queue_);
      for (auto& fn : ready) fn();
    }
  }

  bool pointer(PointerPhase phase, Vec2 screen) override {
    if (!formUp_) return false;
    // 1 is "yes", 0 is "no" and -1 is neither, the same coding as pressed_.
    const int at = choice(true).contains(screen) ? 1 : choice(false).contains(screen) ? 0 : -1;
    if (phase == PointerPhase::Down) {
      pressed_ = at;
    } else if (phase == PointerPhase::Up) {
      // A choice counts only if press and release land on the same button. The test for at >= 0 is
      // needed because a press and release both outside the buttons would also match, as -1 and
      // -1.
      if (at >= 0 && at == pressed_) answer(at == 1);
      pressed_ = -1;
    }
    // While the form is up the event is consumed even when it misses both buttons.
    return true;
  }

  void draw(DrawList& out) override {
    if (!formUp_) return;
    const float w = float(std::max(1, Screen::width()));
    const float h = float(std::max(1, Screen::height()));
    // The backdrop goes in first, then the panel, then text and buttons. Text bands are measured
    // from the panel's top in screen heights: the last ends at 0.45 of the height, above the
    // buttons, which start at 0.584.
    out.items.push_back(screenQuad({0, 0, w, h}, {0.1f, 0.15f, 0.3f, 0.85f}));
    const Rect p = panel();
    out.items.push_back(screenQuad(p, {1, 0.98f, 0.92f, 1}));
    const Color ink{0.12f, 0.16f, 0.32f, 1};
    out.items.push_back(screenText("For grown-ups: ads",
                                   {p.minX, p.minY + h * 0.04f, p.maxX, p.minY + h * 0.16f},
                                   h * 0.075f, ink));
    out.items.push_back(screenText("This free game shows ads. They are never personalised.",
                                   {p.minX, p.minY + h * 0.2f, p.maxX, p.minY + h * 0.28f},
                                   h * 0.042f, ink));
    out.items.push_back(screenText("May this game show ads?",
                                   {p.minX, p.minY + h * 0.29f, p.maxX, p.minY + h * 0.37f},
                                   h * 0.042f, ink));
    const Rect yes = choice(true), no = choice(false);
    out.items.push_back(screenQuad(yes, {0.3f, 0.75f, 0.35f, 1}));
    out.items.push_back(screenText("Yes, show ads", yes, h * 0.06f, {1, 1, 1, 1}));
    out.items.push_back(screenQuad(no, {0.55f, 0.6f, 0.72f, 1}));
    out.items.push_back(screenText("No ads", no, h * 0.06f, {1, 1, 1, 1}));
  }

 private:
  Engine& engine_;
  std::vector<std::function<void()>> queue_;
  ServiceTimers timers_;
  bool formUp_ = false;
  int pressed_ = -1;
  // Held from showForm() until answer() moves it into the queue.
  ConsentCallback formDone_;
};

// ---- settings ----

void parseLocalConsentSettings(const nlohmann::json& j, LocalConsentSettings& s,
                               std::vector<std::string>& problems) {
  // A non-object leaves the settings untouched. Below, each key is read on its own, so one bad
  // value does not stop the others.
  if (!j.is_object()) {
    problems.push_back("\"consent\" must be an object");
    return;
  }
  readSetting(j, "consentRequired", s.consentRequired, problems);
  readSetting(j, "updateFails", s.updateFails, problems);
  readSetting(j, "formFails", s.formFails, problems);
  readSetting(j, "updateLatencySeconds", s.updateLatencySeconds, 0, 60, problems);
}

// ---- the service ----

LocalConsentService::LocalConsentService(LocalConsentSettings settings)
    : settings_(std::make_shared<LocalConsentSettings>(settings)) {}

// Pending updates are not cancelled here: their closures share the settings and never use the
// service itself.
LocalConsentService::~LocalConsentService() = default;

// The runtime is created on demand, so even const queries such as formShowing() can add the
// subsystem to the engine.
LocalConsentRuntime* LocalConsentService::runtime() const {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  auto* rt = e->subsystem<LocalConsentRuntime>();
  return rt ? rt : e->addSubsystem(std::make_unique<LocalConsentRuntime>(*e));
}

void LocalConsentService::update(const ConsentRequestParameters& params, ConsentCallback done) {
  LocalConsentRuntime* rt = runtime();
  if (!rt) {
    Log::error("Consent: no engine is running; the update is dropped");
    return;
  }
  lastRequest_ = params;
  rt->after(
      settings_->updateLatencySeconds,
      [settings = settings_, underAge = params.tagForUnderAgeOfConsent, done = std::move(done)] {
        // The settings are read when the timer fires, so a change made during the wait still
        // applies; only the latency is fixed at the call. A failure returns before anything is
        // stored, which keeps the previous status.
        if (settings->updateFails) {
          if (done) done(FormError{1, "The consent information could not be updated."});
          return;
        }
        PreferenceStore* p = store();
        // A user under the age of consent is never asked; ads are not personalised.
        ConsentStatus status = ConsentStatus::NotRequired;
        // The presence of the answer is tested, not its value: a stored 0 also gives Obtained, so
        // a parent who declined is not asked again.
        if (settings->consentRequired && !underAge)
          status = p && p->hasKey(kConsentObtainedKey) ? ConsentStatus::Obtained
                                                       : ConsentStatus::Required;
        if (p) p->setInt(kConsentStateKey, int(status));
        if (done) done(std::nullopt);
      });
}

// Unknown and Required both refuse. Obtained allows ads only with a stored answer of 1, so state 3
// with answer 0 returns false.
bool LocalConsentService::canRequestAds() const {
  const ConsentStatus s = storedStatus();
  if (s == ConsentStatus::NotRequired) return true;
  if (s != ConsentStatus::Obtained) return false;
  PreferenceStore* p = store();
  return p && p->getInt(kConsentObtainedKey, 0) == 1;
}

ConsentStatus LocalConsentService::consentStatus() const {
  return storedStatus();
}

bool LocalConsentService::isConsentFormAvailable() const {
  return settings_->consentRequired && !settings_->formFails;
}

void LocalConsentService::loadAndShowConsentFormIfRequired(ConsentCallback done) {
  LocalConsentRuntime* rt = runtime();
  if (!rt) {
    Log::error("Consent: no engine is running; the form step is dropped");
    return;
  }
  // Any status but Required, Unknown included, completes without an error and without a form.
  if (storedStatus() != ConsentStatus::Required) {
    rt->post([done = std::move(done)] {
      if (done) done(std::nullopt);
    });
    return;
  }
  // When both conditions hold, the load failure is the one reported. The form already on screen
  // and its callback are left alone.
  if (settings_->formFails || rt->formUp()) {
    FormError err = settings_->formFails ? FormError{2, "The consent form could not be loaded."}
                                         : FormError{3, "The consent form is already showing."};
    rt->post([err, done = std::move(done)] {
      if (done) done(err);
    });
    return;
  }
  rt->showForm(std::move(done));
}

// With both keys gone the status reads Unknown, and the next successful update can return Required
// again.
void LocalConsentService::reset() {
  if (PreferenceStore* p = store()) {
    p->deleteKey(kConsentStateKey);
    p->deleteKey(kConsentObtainedKey);
  }
}

LocalConsentService* LocalConsentService::active() {
  return dynamic_cast<LocalConsentService*>(&Consent::service());
}

bool LocalConsentService::formShowing() const {
  LocalConsentRuntime* rt = runtime();
  return rt && rt->formUp();
}

// Takes the same path as a tap, so the stored values and the queued completion are identical; the
// completion still waits for the next drain of the queue.
bool LocalConsentService::answerForm(bool allowAds, std::string& error) {
  LocalConsentRuntime* rt = runtime();
  if (!rt || !rt->formUp()) {
    error = "no consent form is showing";
    return false;
  }
  rt->answer(allowAds);
  return true;
}

Rect LocalConsentService::choiceRect(bool allowAds) const {
  LocalConsentRuntime* rt = runtime();
  return rt && rt->formUp() ? rt->choice(allowAds) : Rect{};
}

nlohmann::json LocalConsentService::describe() const {
  PreferenceStore* p = store();
  nlohmann::json j = {
      {"status", int(storedStatus())},         {"canRequestAds", canRequestAds()},
      {"formShowing", formShowing()},          {"consentRequired", settings_->consentRequired},
      {"updateFails", settings_->updateFails}, {"formFails", settings_->formFails},
  };
  // The key is left out until an answer exists, which separates "not answered" from a stored 0.
  if (p && p->hasKey(kConsentObtainedKey)) j["answer"] = p->getInt(kConsentObtainedKey, 0);
  return j;
}

// ---- the platform's entry points ----

ConsentService& Consent::service() {
  return Slot::get();
}

bool Consent::installed() {
  return Slot::isInstalled();
}

void Consent::install(std::unique_ptr<ConsentService> service) {
  Slot::install(std::move(service));
}

}  // namespace hh
