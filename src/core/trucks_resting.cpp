/*
 * Starts the rest break: marks PlayTime as resting, swaps the music for its own track and speaks a
 * line after a delay. The earlier track returns when the component is destroyed.
 */
#include "core/trucks_resting.h"

#include "core/play_time.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "platform/audio.h"
#include "platform/render.h"

namespace hh {

namespace {
AudioSource* musicSource() {
  Camera* c = Camera::main();
  auto* sp = c ? c->gameObject()->getComponent<SettingPopup>() : nullptr;
  return sp ? sp->music() : nullptr;
}
}  // namespace

void TrucksResting::start() {
  PlayTime::get().startResting();
  if (AudioSource* m = musicSource()) {
    previousMusic_ = m->clip;
    m->stop();
    m->clip = music;
    m->loop = true;
    m->play();
  }
  invoke(&TrucksResting::speak, voiceDelay);
}

void TrucksResting::speak() {
  AudioSource* v = voice.get();
  if (!v) return;
  SoundManager* sm = SoundManager::instance.get();
  // The voice follows the effects volume, so it is silent when effects are at 0.
  if (AudioSource* effects = sm ? sm->effectSource.get() : nullptr) v->volume = effects->volume;
  v->play();
}

void TrucksResting::onDestroy() {
  AudioSource* m = musicSource();
  // If something else has already changed the track, that choice stands.
  if (!m || previousMusic_.empty() || m->clip != music) return;
  m->stop();
  m->clip = previousMusic_;
  m->play();
}

}  // namespace hh
