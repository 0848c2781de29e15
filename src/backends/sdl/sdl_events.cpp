/*
 * Translates one SDL event into the single AppEvent the app acts on, keeping no state between
 * calls; an event with no meaning here comes out as None.
 */
#include "backends/sdl/sdl_events.h"

namespace hh {

AppEvent appEventOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      return AppEvent::Pause;
    case SDL_APP_DIDENTERFOREGROUND:
      return AppEvent::Resume;
    case SDL_APP_LOWMEMORY:
      return AppEvent::LowMemory;
    case SDL_APP_TERMINATING:
      return AppEvent::Terminate;
    case SDL_RENDER_DEVICE_RESET:
      return AppEvent::ContextReset;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return AppEvent::Focus;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return AppEvent::Blur;
      // Resizes, moves and other window events end here.
      return AppEvent::None;
    case SDL_KEYDOWN:
      // A held key sends repeated key-downs; dropping them makes one long press of Escape a single
      // Back.
      if (e.key.repeat) return AppEvent::None;
      if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.sym == SDLK_AC_BACK ||
          e.key.keysym.sym == SDLK_ESCAPE)
        return AppEvent::Back;
      if (e.key.keysym.sym == SDLK_F8) return AppEvent::LoseContext;
      return AppEvent::None;
    default:
      return AppEvent::None;
  }
}

}  // namespace hh
