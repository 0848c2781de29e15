#pragma once
// What an SDL event means to the app: the lifecycle notices the game gets (pause, resume, focus),
// the system's back key, and the graphics events the window must answer.

#include <SDL2/SDL_events.h>

namespace hh {

enum class AppEvent {
  None,
  // The app goes to the background (paused) or comes back (resumed).
  Pause,
  Resume,
  Focus,
  Blur,
  // The system is short of memory: caches that load again by themselves are dropped.
  LowMemory,
  // The system ends the app: stores are saved, the loop ends.
  Terminate,
  // Android's back button, Escape on a desktop.
  Back,
  // The GL context was lost and SDL made a new one (Android on resume).
  ContextReset,
  // Desktop debug key F8: destroy the GL context and make a new one, as a phone may.
  LoseContext,
};

AppEvent appEventOf(const SDL_Event& e);

}  // namespace hh
