/*
 * Runs the grown-ups' page, from the gate's answer to the change a button makes. A passed gate
 * leads to Show, which turns on the panel and one section; refresh then copies the play-time state
 * and the stored settings into the widgets, and does so again each frame while the page is open.
 * The button handlers write to the store, PlayTime or the settings panel rather than to the
 * widgets, so what is on screen follows the stored values. A confirmed reset erases stored keys by
 * exclusion and leaves for the main menu.
 */
#include "popups/parents_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ads/consent_manager.h"
#include "core/game_manager.h"
#include "core/play_time.h"
#include "core/scene_index.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/app.h"
#include "platform/consent.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "popups/parents_gate.h"

namespace hh {

Ref<ParentsPage> ParentsPage::instance;

namespace {

// The settings panel's stored values, shared with it.
constexpr std::string_view kSoundKey = stored_keys::kSound, kMusicKey = stored_keys::kMusic;
constexpr std::string_view kEffectsLevelKey = stored_keys::kSoundLevel,
                           kMusicLevelKey = stored_keys::kMusicLevel;
constexpr std::array<std::string_view, 6> kSettingKeys = {
    stored_keys::kSettingsWritten, kSoundKey,        kMusicKey,
    stored_keys::kVibration,       kEffectsLevelKey, kMusicLevelKey};
constexpr int kMaxLevel = 10;

// The settings panel is looked up on the main camera's object each time, because a scene may have
// no camera or no panel there. Callers must handle null.
SettingPopup* settings() {
  Camera* c = Camera::main();
  GameObject* o = c ? c->gameObject() : nullptr;
  return o ? o->getComponent<SettingPopup>() : nullptr;
}

void click() {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect2(sm->buttonClick);
}

void setSprite(const ObjectRef& o, const std::string& sprite) {
  GameObject* g = o.get();
  if (auto* img = g ? g->getComponent<UIImage>() : nullptr) img->sprite = sprite;
}

bool showsSprite(const ObjectRef& o, const std::string& sprite) {
  GameObject* g = o.get();
  auto* img = g ? g->getComponent<UIImage>() : nullptr;
  return img && img->sprite == sprite;
}

// Whole minutes, rounded down: 59 seconds gives "0 minutes" and 119 gives "1 minute".
std::string minutesText(double seconds) {
  const int m = int(std::floor(seconds / 60));
  return m == 1 ? "1 minute" : std::to_string(m) + " minutes";
}

}  // namespace

// ConfirmReset deletes each key this turns down, so a new setting that should outlive a reset has
// to be added here or to kSettingKeys.
bool keptByReset(std::string_view key) {
  using namespace playtime_keys;
  for (std::string_view k : kSettingKeys)
    if (key == k) return true;
  return key == kLimit || key == kDay || key == kUsed || key == kAllowed || key == kFree;
}

const char* ParentsPage::sectionName(Section s) {
  switch (s) {
    case Section::PlayTime:
      return "playTime";
    case Section::Sound:
      return "sound";
    case Section::Ads:
      return "ads";
    case Section::Progress:
      return "progress";
    case Section::About:
      return "about";
  }
  return "";
}

void ParentsPage::awake() {
  instance = this;
  debug_ = DebugStateEntry("parentsPage", [this] {
    nlohmann::json j = {{"open", isOpen()}};
    if (!isOpen()) return nlohmann::json{{"parentsPage", j}};
    j["section"] = sectionName(section_);
    j["askingReset"] = resetQuestion && resetQuestion->activeSelf();
    j["sound"] = showsSprite(soundSwitch, soundOn);
    j["music"] = showsSprite(musicSwitch, musicOn);
    j["effectsLevel"] = effectsLevel ? effectsLevel->text : "";
    j["musicLevel"] = musicLevel ? musicLevel->text : "";
    // Stays -1 when no limit button shows the chosen sprite. Like the switches above, this reports
    // what the widgets show, not what is stored.
    int chosen = -1;
    for (size_t i = 0; i < limitButtons.size(); ++i)
      if (showsSprite(limitButtons[i], choiceOnSprite)) chosen = PlayTime::kLimitChoices[i];
    j["limitShown"] = chosen;
    j["played"] = playedText ? playedText->text : "";
    return nlohmann::json{{"parentsPage", j}};
  });
}

bool ParentsPage::isOpen() const {
  GameObject* p = panel.get();
  return p && p->activeSelf();
}

void ParentsPage::OpenThroughGate(Section s) {
  if (isOpen()) return;
  click();
  // The gate answers later, when the page may be gone, so the callback holds a Ref and checks it.
  // No refused callback is passed: a refusal simply leaves the page closed.
  Ref<ParentsPage> self(this);
  ParentsGate::ensure()->Open([self, s] {
    if (ParentsPage* p = self.get()) p->Show(s);
  });
}

void ParentsPage::Show(Section s) {
  section_ = s;
  if (GameObject* p = panel.get()) p->setActive(true);
  if (GameObject* q = resetQuestion.get()) q->setActive(false);
  // A section's enum value is its index in both sections and tabs, so the builder must fill them
  // in enum order, with a tab for each section.
  for (int i = 0; i < int(sections.size()); ++i) {
    if (GameObject* o = sections[size_t(i)].get()) o->setActive(i == int(s));
    setSprite(tabs[size_t(i)], i == int(s) ? tabOnSprite : tabSprite);
  }
  refresh();
}

void ParentsPage::Close() {
  click();
  if (GameObject* p = panel.get()) p->setActive(false);
}

void ParentsPage::update() {
  // The back key is taken last in this test, so a press is not used up while the page is closed or
  // the gate is asking on top of it.
  if (isOpen() && !ParentsGate::anyOpen() && Input::takeBack()) Close();
}

void ParentsPage::lateUpdate() {
  if (isOpen()) refresh();
}

void ParentsPage::refresh() {
  PlayTime& pt = PlayTime::get();
  const int limit = pt.limitMinutes();
  // Buttons and choices are matched by index, so limitButtons must not be longer than
  // kLimitChoices.
  for (size_t i = 0; i < limitButtons.size(); ++i)
    setSprite(limitButtons[i], PlayTime::kLimitChoices[i] == limit ? choiceOnSprite : choiceSprite);
  if (UIText* t = playedText.get()) {
    std::string s = "Played today: " + minutesText(pt.usedSeconds()) + ".";
    // A negative allowance adds no text about time left. Otherwise the 59 extra seconds round the
    // remainder up, while the played time is rounded down: with 600 seconds allowed and 90 used,
    // the text says 1 minute played and 9 left, since 510 + 59 is 569.
    const double allowed = pt.allowedSeconds();
    if (pt.noLimitTodayChosen() && limit > 0)
      s += " No limit today.";
    else if (allowed >= 0 && pt.timeUp())
      s += " Today's time is up.";
    else if (allowed >= 0)
      s += " Left today: " + minutesText(allowed - pt.usedSeconds() + 59) + ".";
    t->text = s;
  }
  // A missing key reads as on, and a missing level as 5. The toggles and steps below use the same
  // defaults, so the first tap changes what was shown.
  setSprite(soundSwitch, Prefs::getInt(kSoundKey, 1) == 1 ? soundOn : soundOff);
  setSprite(musicSwitch, Prefs::getInt(kMusicKey, 1) == 1 ? musicOn : musicOff);
  if (UIText* t = effectsLevel.get()) t->text = std::to_string(Prefs::getInt(kEffectsLevelKey, 5));
  if (UIText* t = musicLevel.get()) t->text = std::to_string(Prefs::getInt(kMusicLevelKey, 5));
  if (UIText* t = coinsText.get())
    t->text = "Coins now: " +
              std::to_string(Prefs::getInt(stored_keys::kCoins, GameManager::kStartingCoins));
}

void ParentsPage::ChooseLimit(int minutes) {
  click();
  PlayTime::get().setLimitMinutes(minutes);
  refresh();
}

void ParentsPage::MoreTime() {
  click();
  PlayTime::get().moreTime();
  // The extra time is granted before the break scene is left for the menu.
  if (Scenes::activeIndex() == kBreakScene) Scenes::load(kMainMenuScene);
  refresh();
}

void ParentsPage::NoLimitToday() {
  click();
  PlayTime::get().noLimitToday();
  if (Scenes::activeIndex() == kBreakScene) Scenes::load(kMainMenuScene);
  refresh();
}

void ParentsPage::ToggleSound() {
  // With a settings panel in the scene, its own handler makes the change; without one, the stored
  // switch is flipped directly, and a missing key becomes 0.
  if (SettingPopup* sp = settings())
    sp->VolumeBtn();
  else
    Prefs::setInt(kSoundKey, Prefs::getInt(kSoundKey, 1) == 1 ? 0 : 1);
  refresh();
}

void ParentsPage::ToggleMusic() {
  if (SettingPopup* sp = settings())
    sp->MusicBtn();
  else
    Prefs::setInt(kMusicKey, Prefs::getInt(kMusicKey, 1) == 1 ? 0 : 1);
  refresh();
}

void ParentsPage::StepEffects(int delta) {
  click();
  // The level stops at both ends: 10 plus 1 stays 10, and 0 minus 1 stays 0. It is stored first
  // because applyVolumes works from the stored values.
  Prefs::setInt(kEffectsLevelKey,
                std::clamp(Prefs::getInt(kEffectsLevelKey, 5) + delta, 0, kMaxLevel));
  applyVolumes();
}

void ParentsPage::StepMusic(int delta) {
  click();
  Prefs::setInt(kMusicLevelKey, std::clamp(Prefs::getInt(kMusicLevelKey, 5) + delta, 0, kMaxLevel));
  applyVolumes();
}

// The settings panel plays at and shows the stored steps, as after its own changes.
void ParentsPage::applyVolumes() {
  if (SettingPopup* sp = settings()) sp->applyStoredVolumes();
  refresh();
}

void ParentsPage::ReopenConsent() {
  click();
  Log::info("parents' page: the consent question is asked again");
  // The old answer is cleared before the update, so that the form can be required again. The form
  // is loaded only after an update without error.
  Consent::service().reset();
  Consent::service().update({}, [](std::optional<FormError> error) {
    if (error) {
      Log::error(error->toString());
      return;
    }
    // Passed the gate already, on the way to this page.
    Consent::service().loadAndShowConsentFormIfRequired(&ConsentManager::OnConsentFormDismissed);
  });
}

void ParentsPage::AskReset() {
  click();
  if (GameObject* q = resetQuestion.get()) q->setActive(true);
}

void ParentsPage::CancelReset() {
  click();
  if (GameObject* q = resetQuestion.get()) q->setActive(false);
}

void ParentsPage::ConfirmReset() {
  click();
  // Progress keys are not listed anywhere here: whatever keptByReset does not name is erased,
  // including keys added later.
  for (const auto& entry : Prefs::all())
    if (!keptByReset(entry.first)) Prefs::deleteKey(entry.first);
  GameManager::StartAgain();
  Log::info("parents' page: progress, colours and coins start again from the first house");
  if (GameObject* q = resetQuestion.get()) q->setActive(false);
  if (GameObject* p = panel.get()) p->setActive(false);
  Scenes::load(kMainMenuScene);
}

void ParentsPage::OpenPrivacyPolicy() {
  click();
  App::openUrl(privacyPolicyLink);
}

}  // namespace hh
