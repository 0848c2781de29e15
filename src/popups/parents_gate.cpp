#include "popups/parents_gate.h"

#include <algorithm>
#include <utility>

#include "ads/ad_placements.h"
#include "core/sound_manager.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace hh {

namespace {

Ref<ParentsGate>& current() {
  static Ref<ParentsGate> g;
  return g;
}

const Color kInk{0.15f, 0.2f, 0.4f, 1};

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

}  // namespace

std::string numberInWords(int n) {
  static const char* const kWords[] = {
      "zero",     "one",     "two",     "three",     "four",     "five",     "six",
      "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
      "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  return n >= 0 && n <= 20 ? kWords[n] : std::to_string(n);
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
  gate->answerClip = "gate_tap_answer";
  gate->plusClip = "gate_plus";
  gate->termClipPrefix = "gate_";

  // The dim layer takes every tap that misses the panel, so nothing behind the gate answers.
  image(canvas, "GateDim", {0, 0}, {kUIReferenceWidth * 2, kUIReferenceHeight * 2}, "",
        {0.05f, 0.08f, 0.18f, 0.8f});
  // Beside the medium rectangle, which a pop-up under the gate may be showing.
  GameObject* panel = image(canvas, "GatePanel", {kBesideMediumRectX, -40}, {1100, 820},
                            "popups/panel", {1, 1, 1, 1});
  gate->panel = panel;
  text(panel, "GateTitle", {0, 320}, {800, 110}, "For grown-ups", 80);
  gate->prompt = text(panel, "GatePrompt", {0, 190}, {1000, 150},
                      "Press and hold the button for 3 seconds", 54);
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
  button(panel, "GateClose", {460, 320}, {150, 150}, "ui/btn_close", {1, 1, 1, 1},
         bindTo(gate, [gate] { gate->Close(); }));
  // Opposite the close button; shown with the task it reads aloud.
  gate->speakButton = button(panel, "GateSpeak", {-460, 320}, {150, 150}, "ui/toggle_sound_on",
                             {1, 1, 1, 1}, bindTo(gate, [gate] { gate->Speak(); }));
  canvas->setActive(false);
  return gate;
}

void ParentsGate::awake() {
  current() = Ref<ParentsGate>(this);
  debug_ = DebugStateEntry("parentsGate", [this]() -> nlohmann::json {
    static const char* const kStages[] = {"closed", "hold", "task"};
    return {{"parentsGate",
             {{"stage", kStages[int(stage_)]},
              {"held", held_},
              {"question", question_},
              {"answer", answer()},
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
  // Sums with a two-digit answer: a guess on the keypad passes one time in a hundred.
  a_ = Random::range(kSmallestTerm, kLargestTerm + 1);
  b_ = Random::range(std::max(kSmallestTerm, 10 - a_), kLargestTerm + 1);
  question_ = "Tap the answer: " + numberInWords(a_) + " plus " + numberInWords(b_);
  gameObject()->setActive(true);
  showStage(Stage::Hold);
  Log::info("Parents' gate opened");
}

void ParentsGate::Close() {
  if (isOpen()) finish(false);
}

void ParentsGate::Key(int digit) {
  if (stage_ != Stage::Task) return;
  const std::string want = std::to_string(answer());
  typed_ += char('0' + digit);
  if (want.compare(0, typed_.size(), typed_) != 0) {
    finish(false);
    return;
  }
  setText(entry, typed_);
  if (typed_ == want) finish(true);
}

std::string ParentsGate::termClip(int n) const {
  return termClipPrefix + numberInWords(n);
}

std::vector<std::string> ParentsGate::questionClips() const {
  return {answerClip, termClip(a_), plusClip, termClip(b_)};
}

bool ParentsGate::speaking() const {
  const AudioSource* v = voice.get();
  return speech_.active() || (v && v->isPlaying());
}

void ParentsGate::Speak() {
  stopSpeaking();
  if (stage_ != Stage::Task || !voice) return;
  // The grown-up's sound settings live on the scene's first effects source.
  if (SoundManager* sm = SoundManager::instance.get())
    if (const AudioSource* fx = sm->effectSource.get()) {
      voice->volume = fx->volume;
      voice->mute = fx->mute;
    }
  // Unscaled like the hold, so the consent step's slow time and a paused game do not stretch it.
  speech_ = Tweens::sequence(this).unscaled();
  for (std::string& id : questionClips()) {
    const AudioClipInfo* info = AudioClips::find(id);
    const float seconds = info ? info->seconds : 0;
    speech_
        .call([this, id = std::move(id)] {
          if (AudioSource* v = voice.get()) v->playOneShot(id);
        })
        .wait(seconds);
  }
}

void ParentsGate::stopSpeaking() {
  speech_.kill();
  if (AudioSource* v = voice.get()) v->stop();
}

void ParentsGate::showStage(Stage s) {
  stopSpeaking();
  stage_ = s;
  held_ = 0;
  typed_.clear();
  if (GameObject* h = holdButton.get()) h->setActive(s == Stage::Hold);
  if (GameObject* f = holdFill.get())
    if (GameObject* t = f->parent()) t->setActive(s == Stage::Hold);
  if (GameObject* k = keypad.get()) k->setActive(s == Stage::Task);
  if (GameObject* e = entry.get()) e->setActive(s == Stage::Task);
  if (GameObject* b = speakButton.get()) b->setActive(s == Stage::Task);
  setText(entry, "");
  setText(prompt, s == Stage::Task ? question_ : "Press and hold the button for 3 seconds");
  if (s == Stage::Task) Speak();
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
  Log::info(pass ? "Parents' gate passed" : "Parents' gate closed");
  if (done) done();
}

}  // namespace hh
