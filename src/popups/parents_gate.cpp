#include "popups/parents_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ads/ads_manager.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace hh {

namespace {

// Filled by awake(). onDestroy() does not clear it, so readers go through get() and handle null.
Ref<ParentsGate>& current() {
  static Ref<ParentsGate> g;
  return g;
}

const Color kInk{0.15f, 0.2f, 0.4f, 1};

// The pivot keeps its default of one half, so `at` places the widget's centre relative to the
// anchor point of the parent.
GameObject* rectObject(GameObject* parent, std::string name, Vec2 anchor, Vec2 at, Vec2 size) {
  GameObject* o = createObject(std::move(name), parent);
  auto* r = o->addComponent<UIRect>();
  r->anchor = anchor;
  r->anchoredPosition = at;
  r->size = size;
  return o;
}

GameObject* image(GameObject* parent, std::string name, Vec2 at, Vec2 size, std::string sprite,
                  Color tint) {
  GameObject* o = rectObject(parent, std::move(name), {0.5f, 0.5f}, at, size);
  auto* i = o->addComponent<UIImage>();
  i->sprite = std::move(sprite);
  i->tint = tint;
  return o;
}

GameObject* text(GameObject* parent, std::string name, Vec2 at, Vec2 size, std::string s,
                 float fontSize, Color tint = kInk) {
  GameObject* o = rectObject(parent, std::move(name), {0.5f, 0.5f}, at, size);
  auto* t = o->addComponent<UIText>();
  t->text = std::move(s);
  t->fontSize = fontSize;
  t->tint = tint;
  return o;
}

// An empty `onClick` adds no listener: the hold button is made that way, because update() polls
// its pressed state instead.
GameObject* button(GameObject* parent, std::string name, Vec2 at, Vec2 size, std::string sprite,
                   Color tint, Callback onClick) {
  GameObject* o = image(parent, std::move(name), at, size, std::move(sprite), tint);
  auto* b = o->addComponent<UIButton>();
  if (onClick) b->addListener(std::move(onClick));
  return o;
}

void setText(const ObjectRef& o, const std::string& s) {
  if (GameObject* g = o.get())
    if (auto* t = g->getComponent<UIText>()) t->text = s;
}

void setShown(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

constexpr const char* kHoldPrompt = "Press and hold the button for 3 seconds";
constexpr const char* kLockedPrompt = "Too many wrong answers";

// ---- the lock-out, kept in the preference store ----
//
// Times are seconds of the game's unscaled clock. The store keeps them relative to the moment
// they were written, in tenths of a second:
//   "GateSavedAt"   the clock when written;
//   "GateWrongA/B"  how long before that the newest and the second newest wrong answer came
//                   (-1: none), while no lock-out is running;
//   "GateLockEnds"  when the lock-out ends, from that moment (negative once it has ended);
//   "GateLockLevel" lock-outs in a row (0: none), which sets the length of the wait.
// A clock that has not yet come as far as "GateSavedAt" belongs to a later run: the moment of
// writing then counts as this run's start. Time while the game is closed does not count, so a
// relaunch never shortens a wait.

constexpr std::string_view kSavedAtKey = stored_keys::kGateSavedAt;
constexpr const std::string_view (&kWrongKeys)[2] = stored_keys::kGateWrong;
constexpr std::string_view kLockEndsKey = stored_keys::kGateLockEnds;
constexpr std::string_view kLockLevelKey = stored_keys::kGateLockLevel;
constexpr double kNever = -1e300;

struct Lockout {
  // The newest and the second newest wrong answer before any lock-out.
  double wrong[2] = {kNever, kNever};
  double until = kNever;
  int level = 0;
};

double lockLength(int level) {
  if (level <= 0) return 0;
  return std::min(ParentsGate::kLongestLockSeconds,
                  ParentsGate::kFirstLockSeconds * std::ldexp(1.0, std::min(level, 30) - 1));
}

// Tenths of a second, rounded down or up.
int tenths(double seconds, bool up) {
  const double t = seconds * 10;
  return int(std::clamp(up ? std::ceil(t - 1e-6) : std::floor(t + 1e-6), -2e9, 2e9));
}

Lockout loadLockout() {
  Lockout l;
  if (!Prefs::hasKey(kSavedAtKey)) return l;
  const double now = Time::unscaledTime();
  const double savedAt = Prefs::getInt(kSavedAtKey) / 10.0;
  const double base = savedAt <= now ? savedAt : 0;
  for (int i = 0; i < 2; ++i) {
    const int ago = Prefs::getInt(kWrongKeys[i], -1);
    if (ago >= 0) l.wrong[i] = base - ago / 10.0;
  }
  l.level = std::max(0, Prefs::getInt(kLockLevelKey, 0));
  if (l.level > 0) l.until = base + Prefs::getInt(kLockEndsKey, 0) / 10.0;
  return l;
}

// Rounded so that a reading back never finds a shorter wait or an older wrong answer.
void saveLockout(const Lockout& l) {
  const int at = tenths(Time::unscaledTime(), false);
  const double atSeconds = at / 10.0;
  Prefs::setInt(kSavedAtKey, at);
  for (int i = 0; i < 2; ++i)
    Prefs::setInt(kWrongKeys[i],
                  l.wrong[i] == kNever ? -1 : std::max(0, tenths(atSeconds - l.wrong[i], false)));
  Prefs::setInt(kLockLevelKey, l.level);
  Prefs::setInt(kLockEndsKey, l.level > 0 ? tenths(l.until - atSeconds, true) : 0);
}

void noteWrongAnswer() {
  Lockout l = loadLockout();
  const double now = Time::unscaledTime();
  const double window = ParentsGate::kWrongWindowSeconds;
  if (l.level > 0 && now - l.until <= window) {
    ++l.level;
  } else {
    // Five quiet minutes after a wait end the run of lock-outs.
    if (l.level > 0) l = Lockout{};
    static_assert(ParentsGate::kWrongAnswersToLock == 3, "two earlier wrong answers are kept");
    if (now - l.wrong[1] > window) {
      l.wrong[1] = l.wrong[0];
      l.wrong[0] = now;
      saveLockout(l);
      return;
    }
    l.level = 1;
  }
  l.until = now + lockLength(l.level);
  l.wrong[0] = l.wrong[1] = kNever;
  saveLockout(l);
  Log::info("Parents' gate: locked for " + std::to_string(int(lockLength(l.level))) + " s");
}

void notePass() {
  if (Prefs::hasKey(kSavedAtKey)) saveLockout(Lockout{});
}

// "m:ss", rounded up, so the clock never shows 0:00 while it still waits.
std::string minutesAndSeconds(double seconds) {
  const int s = int(std::ceil(std::max(0.0, seconds) - 1e-6));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

// Numbers outside 0 to 20 come back as digits. The words also end up in clip ids through
// termClip(), so changing a spelling here changes which clip is looked up.
std::string numberInWords(int n) {
  static const char* const kWords[] = {
      "zero",     "one",     "two",     "three",     "four",     "five",     "six",
      "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
      "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  return n >= 0 && n <= 20 ? kWords[n] : std::to_string(n);
}

double ParentsGate::lockedForSeconds() {
  const Lockout l = loadLockout();
  return l.level > 0 ? std::max(0.0, l.until - Time::unscaledTime()) : 0;
}

double ParentsGate::lockSeconds() {
  return lockedForSeconds() > 0 ? lockLength(loadLockout().level) : 0;
}

ParentsGate* ParentsGate::ensure() {
  if (ParentsGate* g = current().get()) return g;
  GameObject* canvas = createObject("ParentsGate");
  canvas->addComponent<UICanvas>()->sortingOrder = kCanvasOrder;
  auto* cr = canvas->addComponent<UIRect>();
  cr->size = {0, 0};
  cr->stretch = {1, 1};
  auto* gate = canvas->addComponent<ParentsGate>();
  gate->voice = canvas->addComponent<AudioSource>();
  gate->speechClip = "gate_grown_ups";

  // The dim layer covers the whole view and takes every tap that misses the panel, so nothing
  // behind the gate shows through much or answers.
  image(canvas, "GateDim", {0, 0}, {kUIReferenceWidth * 3, kUIReferenceHeight * 3}, "",
        {0.05f, 0.08f, 0.18f, 0.9f});
  // In the middle: the ads that might sit beside a pop-up are held hidden while the gate shows.
  GameObject* panel = image(canvas, "GatePanel", {0, 0}, {1100, 820}, "popups/panel", {1, 1, 1, 1});
  gate->panel = panel;
  text(panel, "GateTitle", {0, 320}, {800, 110}, "For grown-ups", 80);
  gate->prompt = text(panel, "GatePrompt", {0, 190}, {1000, 150}, kHoldPrompt, 54);
  GameObject* hold =
      button(panel, "GateHold", {0, -90}, {300, 300}, "popups/gate_hold", {1, 1, 1, 1}, {});
  hold->getComponent<UIButton>()->pressedScale = 0.97f;
  gate->holdButton = hold;
  gate->holdFillWidth = 760;
  GameObject* track = image(panel, "GateHoldTrack", {0, -310}, {gate->holdFillWidth, 40}, "",
                            {0.82f, 0.84f, 0.9f, 1});
  GameObject* fill = rectObject(track, "GateHoldFill", {0, 0.5f}, {0, 0}, {0, 40});
  fill->getComponent<UIRect>()->pivot = {0, 0.5f};
  auto* fi = fill->addComponent<UIImage>();
  fi->tint = {0.3f, 0.75f, 0.35f, 1};
  fi->raycastTarget = false;
  gate->holdFill = fill;

  GameObject* keys = rectObject(panel, "GateKeys", {0.5f, 0.5f}, {0, -150}, {1000, 340});
  for (int d = 0; d < 10; ++d) {
    const float x = float(d % 5 - 2) * 190, y = d < 5 ? 85.f : -95.f;
    GameObject* k = button(keys, "GateKey" + std::to_string(d), {x, y}, {160, 160}, "popups/key",
                           {1, 1, 1, 1}, bindTo(gate, [gate, d] { gate->Key(d); }));
    text(k, "Label", {0, 0}, {160, 160}, std::to_string(d), 84, {1, 1, 1, 1});
  }
  gate->keypad = keys;
  gate->entry = text(panel, "GateEntry", {0, 80}, {600, 100}, "", 72);

  // The clock face of a lock-out: twelve marks, a hand that goes round once while the gate
  // waits, and the time left under it.
  GameObject* face =
      image(panel, "GateClock", {0, -45}, {370, 370}, "fx/white_circle", {0.93f, 0.95f, 1, 1});
  face->getComponent<UIImage>()->raycastTarget = false;
  for (int h = 0; h < 12; ++h) {
    const float a = float(h) * kPi / 6;
    GameObject* tick =
        image(face, "Tick" + std::to_string(h), {152 * std::sin(a), 152 * std::cos(a)}, {32, 32},
              "fx/white_circle", kInk);
    tick->getComponent<UIImage>()->raycastTarget = false;
    gate->clockTicks.push_back(tick);
  }
  gate->clockHandRadius = 120;
  for (int i = 0; i < 7; ++i) {
    GameObject* dot = image(face, "Hand" + std::to_string(i), {0, 0}, {30, 30}, "fx/white_circle",
                            {0.85f, 0.3f, 0.25f, 1});
    dot->getComponent<UIImage>()->raycastTarget = false;
    gate->clockHand.push_back(dot);
  }
  gate->clock = face;
  gate->wait = text(panel, "GateWait", {0, -290}, {600, 90}, "", 68);

  button(panel, "GateClose", {460, 320}, {150, 150}, "ui/btn_close", {1, 1, 1, 1},
         bindTo(gate, [gate] { gate->Close(); }));
  // Opposite the close button.
  gate->speakButton = button(panel, "GateSpeak", {-460, 320}, {150, 150}, "ui/toggle_sound_on",
                             {1, 1, 1, 1}, bindTo(gate, [gate] { gate->Speak(); }));
  canvas->setActive(false);
  return gate;
}

void ParentsGate::awake() {
  current() = Ref<ParentsGate>(this);
  debug_ = DebugStateEntry("parentsGate", [this]() -> nlohmann::json {
    static const char* const kStages[] = {"closed", "hold", "task", "locked"};
    return {{"parentsGate",
             {{"stage", kStages[int(stage_)]},
              {"open", isOpen()},
              {"lockedForSeconds", lockedForSeconds()},
              {"held", held_},
              {"question", question_},
              {"answer", answer_},
              {"speaking", speaking()}}}};
  });
}

void ParentsGate::Open(Callback passed, Callback refused) {
  // One question at a time: a second asker is refused at once rather than left waiting.
  if (isOpen()) {
    if (refused) refused();
    return;
  }
  passed_ = std::move(passed);
  refused_ = std::move(refused);
  // Every digit from 0 to 9: a guess on the keypad passes one time in ten thousand.
  answer_.clear();
  question_ = "Type";
  for (int i = 0; i < kDigits; ++i) {
    const int d = Random::range(0, 10);
    answer_ += char('0' + d);
    question_ += (i ? ", " : " ") + numberInWords(d);
  }
  gameObject()->setActive(true);
  holdAds(true);
  showStage(lockedForSeconds() > 0 ? Stage::Locked : Stage::Hold);
  Speak();
  Log::info("Parents' gate opened");
}

void ParentsGate::Close() {
  if (isOpen()) finish(false);
}

void ParentsGate::Key(int digit) {
  if (stage_ != Stage::Task) return;
  typed_ += char('0' + digit);
  if (answer_.compare(0, typed_.size(), typed_) != 0) {
    noteWrongAnswer();
    finish(false);
    return;
  }
  setText(entry, typed_);
  if (typed_ == answer_) {
    notePass();
    finish(true);
  }
}

// Checks both, since the sequence runs on timed waits while the source plays the sound itself, and
// either may end first.
bool ParentsGate::speaking() const {
  const AudioSource* v = voice.get();
  return speech_.active() || (v && v->isPlaying());
}

void ParentsGate::Speak() {
  stopSpeaking();
  if (!isOpen() || !voice) return;
  // The grown-up's sound settings live on the scene's first effects source.
  if (SoundManager* sm = SoundManager::instance.get())
    if (const AudioSource* fx = sm->effectSource.get()) {
      voice->volume = fx->volume;
      voice->mute = fx->mute;
    }
  // Unscaled like the hold, so the consent step's slow time and a paused game do not stretch it.
  const AudioClipInfo* info = AudioClips::find(speechClip);
  speech_ = Tweens::sequence(this)
                .unscaled()
                .call([this] {
                  if (AudioSource* v = voice.get()) v->playOneShot(speechClip);
                })
                .wait(info ? info->seconds : 0);
}

// The sequence goes first so that no later step starts another clip; stopping the source then cuts
// the one already playing.
void ParentsGate::stopSpeaking() {
  speech_.kill();
  if (AudioSource* v = voice.get()) v->stop();
}

void ParentsGate::holdAds(bool on) {
  if (AdsManager* ads = AdsManager::instance.get()) ads->HoldBanners(on);
}

void ParentsGate::showStage(Stage s) {
  stage_ = s;
  held_ = 0;
  typed_.clear();
  setShown(holdButton, s == Stage::Hold);
  if (GameObject* f = holdFill.get())
    if (GameObject* t = f->parent()) t->setActive(s == Stage::Hold);
  setShown(keypad, s == Stage::Task);
  setShown(entry, s == Stage::Task);
  setShown(clock, s == Stage::Locked);
  setShown(wait, s == Stage::Locked);
  setText(entry, "");
  setText(prompt, s == Stage::Task ? question_ : s == Stage::Locked ? kLockedPrompt : kHoldPrompt);
  if (s == Stage::Locked) showClock(lockedForSeconds(), lockSeconds());
}

void ParentsGate::showClock(double left, double length) {
  setText(wait, minutesAndSeconds(left));
  // Once round while the gate waits, from twelve o'clock.
  const double done = length > 0 ? std::clamp(1 - left / length, 0.0, 1.0) : 1;
  const float a = float(done) * 2 * kPi;
  for (size_t i = 0; i < clockHand.size(); ++i)
    if (GameObject* dot = clockHand[i].get()) {
      const float r = clockHandRadius * float(i) / float(std::max<size_t>(1, clockHand.size() - 1));
      dot->getComponent<UIRect>()->anchoredPosition = {r * std::sin(a), r * std::cos(a)};
    }
  // The marks the hand has passed fade.
  for (size_t h = 0; h < clockTicks.size(); ++h)
    if (GameObject* t = clockTicks[h].get())
      t->getComponent<UIImage>()->tint.a = double(h) / 12.0 < done ? 0.25f : 1.f;
}

bool ParentsGate::anyOpen() {
  const ParentsGate* g = current().get();
  return g && g->isOpen();
}

void ParentsGate::update() {
  // Back answers no, as the close button does.
  if (isOpen() && Input::takeBack()) {
    Close();
    return;
  }
  if (stage_ == Stage::Locked) {
    const double left = lockedForSeconds();
    if (left <= 0) {
      showStage(Stage::Hold);
      return;
    }
    showClock(left, lockSeconds());
    // Written again every second of the wait, so a relaunch finds the wait as it is now.
    if (std::floor(left) != std::floor(left + Time::unscaledDeltaTime()))
      saveLockout(loadLockout());
    return;
  }
  if (stage_ != Stage::Hold) return;
  GameObject* h = holdButton.get();
  auto* b = h ? h->getComponent<UIButton>() : nullptr;
  auto* r = h ? h->getComponent<UIRect>() : nullptr;
  // Only a steady hold on the button counts; sliding off starts it over. Unscaled, so the
  // consent step's slow time and a paused game do not stretch it.
  const bool holding = b && r && b->pressed() && Input::pointerHeld() &&
                       r->containsScreenPoint(Input::pointerScreen());
  held_ = holding ? held_ + Time::unscaledDeltaTime() : 0;
  if (GameObject* f = holdFill.get())
    if (auto* fr = f->getComponent<UIRect>())
      fr->size.x = holdFillWidth * std::min(1.f, held_ / kHoldSeconds);
  if (held_ >= kHoldSeconds) showStage(Stage::Task);
}

void ParentsGate::onDestroy() {
  stopSpeaking();
  if (!isOpen()) return;
  stage_ = Stage::Closed;
  holdAds(false);
  Callback done = std::move(refused_);
  passed_ = nullptr;
  refused_ = nullptr;
  if (done) done();
}

void ParentsGate::finish(bool pass) {
  stopSpeaking();
  stage_ = Stage::Closed;
  held_ = 0;
  typed_.clear();
  Callback done = std::move(pass ? passed_ : refused_);
  passed_ = nullptr;
  refused_ = nullptr;
  gameObject()->setActive(false);
  // Before the caller goes on, which may show a rewarded ad or hide its own pop-up's ad.
  holdAds(false);
  Log::info(pass ? "Parents' gate passed" : "Parents' gate closed");
  if (done) done();
}

}  // namespace hh
