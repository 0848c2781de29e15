/*
 * Runs a scene's pause panel, its background music and stored volumes, and the ways out to other
 * scenes. Pause is shared state: opening the panel sets flags on GameManager and stops the game's
 * clock, and closing it, leaving the scene or the next scene's awake() undoes both. Each exit goes
 * through leaveScene(), whose SceneChanging flag keeps the panel shut until that awake() clears
 * it. Exits that wait count real time, because the clock may be stopped.
 */
#include "core/setting_popup.h"

#include "core/game_manager.h"
#include "core/scene_index.h"
#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace hh {

namespace {
SoundManager* sound() {
  return SoundManager::instance.get();
}

void setVolume(const Ref<AudioSource>& s, float v) {
  if (auto* a = s.get()) a->volume = v;
}

// A switch a parent turned off outranks the stored slider steps.
bool effectsOn() {
  return Prefs::getInt(stored_keys::kSound, 1) != 0;
}
bool musicOn() {
  return Prefs::getInt(stored_keys::kMusic, 1) != 0;
}

// Step 5 gives 1.0 on the first source and 0.5 on the other two, the same volumes the first run
// sets. With effects switched off all three get 0, while the stored step stays as it was.
void setEffectVolumes(int step) {
  SoundManager* sm = sound();
  if (!sm) return;
  const float v = effectsOn() ? float(step) : 0.0f;
  setVolume(sm->effectSource, v / 5.0f);
  setVolume(sm->effectSource2, v / 10.0f);
  setVolume(sm->loopSource, v / 10.0f);
}

void click(bool second) {
  if (SoundManager* sm = sound()) {
    if (second) {
      sm->PlayEffect2(sm->buttonClick);
    } else {
      sm->PlayEffect(sm->buttonClick);
    }
  }
}
}  // namespace

void SettingPopup::awake() {
  BGSound = findObject("BgS");
  // Whatever was pressed while the last scene was leaving, this one starts unpaused.
  GameManager::Instance()->SceneChanging = false;
  clearFlags();
  leavePaused();
}

// Null when awake() found no "BgS" object or it carries no source, so callers check the result.
AudioSource* SettingPopup::music() const {
  GameObject* o = BGSound.get();
  return o ? o->getComponent<AudioSource>() : nullptr;
}

void SettingPopup::startMusic(const std::string& clip) {
  if (AudioSource* m = music()) {
    m->stop();
    m->clip = clip;
    m->loop = true;
    m->play();
  }
}

void SettingPopup::start() {
  started_ = true;
  GameManager* gm = GameManager::Instance();
  const int scene = Scenes::activeIndex();
  // The main menu, both selection scenes and the break scene match neither branch, so the track
  // already on the music object is left alone there.
  if (scene == kConstructionSiteScene) {
    const int h = gm->HouseChoosed;
    // Houses 0, 2 and 4 get the first track and any other value the second, so this is not an
    // even/odd rule: 6 would get Bg2.
    startMusic(h == 0 || h == 2 || h == 4 ? Bg1 : Bg2);
  } else if (scene == kTruckWashScene || scene == kTruckAssemblyScene ||
             scene == kFuelStationScene ||
             (scene >= kTrainAssemblyScene && scene <= kRustGrindingScene)) {
    if (scene == kTruckWashScene && Prefs::getInt(stored_keys::kPlayedOnce) == 1) gm->rate++;
    // A panel opened before this first frame goes, and the pause it set goes with it.
    if (GameObject* p = SettingPanelPopup.get(); p && p->activeSelf()) {
      // Hidden directly and not through settingPanelClose(), which would write the sliders to the
      // store before applyStoredVolumes() has set them from it.
      p->setActive(false);
      clearFlags();
      leavePaused();
    }
    startMusic(Bg1);
  }
  applyStoredVolumes();
}

void SettingPopup::applyStoredVolumes() {
  SoundManager* sm = sound();
  AudioSource* m = music();
  if (Prefs::getInt(stored_keys::kSettingsWritten) == 1) {
    const int vf = Prefs::getInt(stored_keys::kSoundLevel);
    const int mf = Prefs::getInt(stored_keys::kMusicLevel);
    setEffectVolumes(vf);
    // Level 5 plays at 0.5. When music is switched off the volume is 0, but the slider below still
    // shows the stored level.
    if (m) m->volume = musicOn() ? float(mf) / 10.0f : 0.0f;
    if (auto* s = ForBgs.get()) s->setValue(float(mf));
    if (auto* s = ForVolume.get()) s->setValue(float(vf));
    return;
  }
  // First run: both switches on and both levels at 5. Writing this key makes later scenes take the
  // branch above and keep what the player has chosen.
  Prefs::setInt(stored_keys::kSettingsWritten, 1);
  Prefs::setInt(stored_keys::kMusic, 1);
  Prefs::setInt(stored_keys::kSound, 1);
  Prefs::setInt(stored_keys::kVibration, 1);
  soundV = 5;
  musicV = 5;
  Prefs::setInt(stored_keys::kSoundLevel, 5);
  Prefs::setInt(stored_keys::kMusicLevel, 5);
  if (sm) {
    setVolume(sm->effectSource, 1.0f);
    setVolume(sm->effectSource2, 0.5f);
    setVolume(sm->loopSource, 0.5f);
  }
  if (m) m->volume = 0.5f;
}

// After update(), so that an open pop-up or parents' gate answers the back key first.
void SettingPopup::lateUpdate() {
  if (!Input::takeBack() || GameManager::Instance()->SceneChanging) return;
  GameObject* panel = SettingPanelPopup.get();
  if (!panel) return;
  if (panel->activeSelf()) {
    settingPanelClose();
    return;
  }
  GameObject* button = set_btn_main.get();
  // The whole hierarchy counts: where next() or next_active() has hidden the button, the back key
  // opens nothing either.
  if (button && button->activeInHierarchy()) settingPanelOpen();
}

void SettingPopup::settingPanelOpen() {
  GameManager* gm = GameManager::Instance();
  // Before the first frame the curtain has not closed over the scene yet: a panel opened then
  // would be left under it.
  if (!started_ || gm->ForUI || gm->SceneChanging) return;
  // A tool, load or part held when the game pauses is dropped where it is, before the pause: it
  // goes back to its place as any drop that misses does, and is not left held through the pause.
  Input::letGo();
  click(true);
  if (GameObject* p = SettingPanelPopup.get()) p->setActive(true);
  gm->ForUI = true;
  gm->ForPause = true;
  gm->ForEscape = true;
  // Only the sources are silenced; the stored levels stay, and closing the panel sets the volumes
  // again. Music is left playing, so its slider can be heard while the game is paused.
  if (SoundManager* sm = sound()) {
    setVolume(sm->loopSource, 0);
    setVolume(sm->effectSource, 0);
    setVolume(sm->effectSource2, 0);
  }
  Time::setTimeScale(0);
}

void SettingPopup::settingPanelClose() {
  GameManager* gm = GameManager::Instance();
  // Sliders are cut down to whole steps, so 7.9 is stored as 7. A missing slider counts as 5, the
  // first-run level.
  const int effects = ForVolume ? int(ForVolume->value()) : 5;
  const int musicValue = ForBgs ? int(ForBgs->value()) : 5;
  Prefs::setInt(stored_keys::kSoundLevel, effects);
  Prefs::setInt(stored_keys::kMusicLevel, musicValue);
  gm->ForPause = false;
  click(false);
  click(true);
  setEffectVolumes(effects);
  if (AudioSource* m = music()) m->volume = musicOn() ? float(musicValue) / 10.0f : 0.0f;
  gm->ForUI = false;
  gm->ForEscape = false;
  if (GameObject* p = SettingPanelPopup.get()) p->setActive(false);
  Time::setTimeScale(1);
}

// Only notes the step; the effect sources take the new level when the panel closes. The music
// slider acts at once.
void SettingPopup::OnSliderChangeVolume() {
  if (auto* s = ForVolume.get()) soundV = int(s->value());
}

void SettingPopup::OnSliderChangeMusic() {
  auto* s = ForBgs.get();
  if (!s) return;
  if (AudioSource* m = music()) m->volume = musicOn() ? s->value() / 10.0f : 0.0f;
  musicV = int(s->value());
}

void SettingPopup::VolumeBtn() {
  click(false);
  // The 0.5 holds only until the panel closes, when setEffectVolumes() works out each source's
  // volume from the slider.
  const float v = Prefs::getInt(stored_keys::kSound) == 1 ? 0.0f : 0.5f;
  Prefs::setInt(stored_keys::kSound, v == 0 ? 0 : 1);
  if (SoundManager* sm = sound()) {
    setVolume(sm->effectSource, v);
    setVolume(sm->effectSource2, v);
    setVolume(sm->loopSource, v);
  }
}

void SettingPopup::MusicBtn() {
  click(false);
  const float v = Prefs::getInt(stored_keys::kMusic) == 1 ? 0.0f : 0.5f;
  Prefs::setInt(stored_keys::kMusic, v == 0 ? 0 : 1);
  if (AudioSource* m = music()) m->volume = v;
}

void SettingPopup::Vibration_On() {
  click(false);
  if (Prefs::getInt(stored_keys::kVibration) == 1) {
    Prefs::setInt(stored_keys::kVibration, 0);
  } else {
    Prefs::setInt(stored_keys::kVibration, 1);
    App::vibrate();
  }
}

void SettingPopup::clearFlags() {
  GameManager* gm = GameManager::Instance();
  gm->ForPause = false;
  gm->ForUI = false;
  gm->ForEscape = false;
}

void SettingPopup::leaveScene() {
  clearFlags();
  GameManager::Instance()->SceneChanging = true;
}

// The caller puts the target in GameManager's loading beforehand. It is read only when the delay
// ends, so it must not change in between.
void SettingPopup::nextforload() {
  Tweens::killAll();
  leaveScene();
  // Real time: the open panel holds the game's clock at 0.
  invokeRealtime(&SettingPopup::waitingforSound2, 0.15f);
}

void SettingPopup::ForBack() {
  nextforload();
}

void SettingPopup::waitingforSound2() {
  leavePaused();
  Scenes::load(GameManager::Instance()->loading);
}

// A scene left from the open panel must not start frozen.
void SettingPopup::leavePaused() {
  // Only a stopped clock is touched; any other time scale is kept.
  if (Time::timeScale() == 0) Time::setTimeScale(1);
}

void SettingPopup::HomeBtn() {
  GameManager* gm = GameManager::Instance();
  leaveScene();
  gm->ForTutorial = false;
  click(true);
  gm->loading = kMainMenuScene;
  Tweens::killAll();
  // This exit loads at once, with no delayed step to restart the clock, so it is done here.
  Time::setTimeScale(1);
  Scenes::load(kMainMenuScene);
}

void SettingPopup::final_home_btn() {
  HomeBtn();
}

void SettingPopup::SelectionScene() {
  GameManager* gm = GameManager::Instance();
  leaveScene();
  gm->ForTutorial = false;
  gm->loading = kTruckSelectionScene;
  Tweens::killAll();
  // The clock is restarted in waitingforSound(), so a paused scene stays still during the wait.
  invokeRealtime(&SettingPopup::waitingforSound, 0.25f);
}

void SettingPopup::waitingforSound() {
  leavePaused();
  click(false);
  Scenes::load(kHouseSelectionScene);
}

void SettingPopup::next() {
  Tweens::killAll();
  if (GameObject* b = set_btn_main.get()) b->setActive(false);
  leaveScene();
  leavePaused();
  click(false);
  Scenes::load(kHouseSelectionScene);
}

void SettingPopup::re() {
  GameManager* gm = GameManager::Instance();
  Tweens::killAll();
  // Flips between 0 and 1 on each replay: 0 becomes 1, then 2 wraps back to 0.
  gm->re++;
  if (gm->re == 2) gm->re = 0;
  Time::setTimeScale(1);
  leaveScene();
  Scenes::load(Scenes::activeIndex());
}

void SettingPopup::next_active() {
  if (GameObject* b = set_btn_main.get()) b->setActive(false);
  if (GameObject* b = next_btn.get()) b->setActive(true);
}

}  // namespace hh
