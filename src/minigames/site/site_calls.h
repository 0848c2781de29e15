#pragma once
// The small calls the site's controllers share: showing objects, playing effects and sounds,
// each doing nothing when its object or the sound manager is gone.

#include <string>

#include "core/sound_manager.h"
#include "core/stored_keys.h"
#include "platform/object.h"
#include "platform/particles.h"

namespace hh::site_calls {

inline void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

inline void play(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* ps = p.get()) ps->play();
}

inline void stop(const Ref<ParticleSystem>& p) {
  if (ParticleSystem* ps = p.get()) ps->stop();
}

inline SoundManager* sound() {
  return SoundManager::instance.get();
}

inline void loopClip(std::string SoundManager::*clip) {
  if (SoundManager* sm = sound()) sm->PlayLoop(sm->*clip);
}

inline void stopLoop() {
  if (SoundManager* sm = sound()) sm->StopLoop();
}

inline void effect(std::string SoundManager::*clip) {
  if (SoundManager* sm = sound()) sm->PlayEffect(sm->*clip);
}

inline void effect2(std::string SoundManager::*clip) {
  if (SoundManager* sm = sound()) sm->PlayEffect2(sm->*clip);
}

// Voice line `line`, once per player (see stored_keys::voiceLine).
inline void voice(int line, std::string SoundManager::*clip) {
  if (SoundManager* sm = sound()) PlayVoiceLine(stored_keys::voiceLine(line), sm->*clip);
}

}  // namespace hh::site_calls
