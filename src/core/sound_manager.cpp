/*
 * Plays clips by id on the sources of the current scene's SoundManager and holds the rules for
 * which object survives a scene load. Effects are one-shots that can overlap, while the loop calls
 * stop a source, swap its clip and start it again. A source that is not set makes a call do
 * nothing. Code elsewhere reaches the manager through instance and has to check it for null.
 */
#include "core/sound_manager.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"

namespace hh {

Ref<SoundManager> SoundManager::instance;
Ref<DontDestroy> DontDestroy::instance;
Ref<BgSoundController> BgSoundController::instance;

void SoundManager::awake() {
  // The newcomer replaces the old one, the reverse of the two keep-alive classes below, where the
  // first stays.
  instance = this;
}

void SoundManager::PlayEffect(const std::string& clip) {
  if (auto* s = effectSource.get(); s && !clip.empty()) s->playOneShot(clip);
}

void SoundManager::PlayEffect2(const std::string& clip) {
  if (auto* s = effectSource2.get(); s && !clip.empty()) s->playOneShot(clip);
}

void SoundManager::PlayEffect3(const std::string& clip) {
  // Drops the clip while the second source is busy, whichever call started that sound, so quick
  // repeats do not pile up.
  if (auto* s = effectSource2.get(); s && !clip.empty() && !s->isPlaying()) s->playOneShot(clip);
}

void SoundManager::PlayLoop(const std::string& clip) {
  auto* s = loopSource.get();
  if (!s) return;
  s->stop();
  s->clip = clip;
  // An empty id acts as a stop: the old loop has ended and nothing new starts.
  if (!clip.empty()) s->play();
}

void SoundManager::StopLoop() {
  if (auto* s = loopSource.get()) {
    s->stop();
    s->clip.clear();
  }
}

void SoundManager::PlayLoopbg(int x) {
  auto* s = bgambiance.get();
  if (!s) return;
  // A bad index is logged and leaves the current ambience playing, since the check comes before
  // the stop.
  if (x < 0 || x >= int(ambiance.size())) {
    Log::error("PlayLoopbg: no ambience at index " + std::to_string(x));
    return;
  }
  s->stop();
  s->clip = ambiance[size_t(x)];
  s->play();
}

void SoundManager::StopLoopbg() {
  if (auto* s = bgambiance.get()) {
    s->stop();
    s->clip.clear();
  }
}

void SoundManager::PlayLoopRain() {
  if (auto* s = ForRain.get()) {
    s->stop();
    s->clip = rain;
    if (!rain.empty()) s->play();
  }
}

void SoundManager::StopLoopRain() {
  // Keeps the clip, unlike StopLoop; PlayLoopRain sets it again anyway.
  if (auto* s = ForRain.get()) s->stop();
}

void SoundManager::PlayLooptracks() {
  if (auto* s = ForTracks.get()) {
    s->stop();
    s->clip = track;
    if (!track.empty()) s->play();
  }
}

void SoundManager::StopLooptrack() {
  if (auto* s = ForTracks.get()) s->stop();
}

void DontDestroy::awake() {
  // A later copy returns before it can claim instance or be kept alive, so the first object and
  // its state stay in charge.
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  keepAlive(gameObject());
}

void BgSoundController::awake() {
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  keepAlive(gameObject());
}

void PlayVoiceLine(const std::string& key, const std::string& clip) {
  if (Prefs::getInt(key) != 0) return;
  SoundManager* sm = SoundManager::instance.get();
  // Leaves before the key is set, so a line that had no manager to play it gets another chance.
  if (!sm) return;
  sm->PlayEffect(clip);
  Prefs::setInt(key, 1);
}

void PlayRandomCheer() {
  // The draw comes first, so the random sequence is the same with or without a sound manager.
  const int i = Random::range(0, 17);
  SoundManager* sm = SoundManager::instance.get();
  // A draw past the end of the list is silent: with 10 cheers, index 12 plays nothing.
  if (sm && i < int(sm->Celebrations.size())) sm->PlayEffect(sm->Celebrations[size_t(i)]);
}

}  // namespace hh
