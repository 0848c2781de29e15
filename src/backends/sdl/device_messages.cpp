#include "backends/sdl/device_messages.h"

#include <SDL2/SDL_loadso.h>

namespace hh {

namespace {

// ALSA's error handler: file, line, function, error number and a printf format with its values.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

}  // namespace

void quietDeviceMessages() {
  // SDL opens the same library by this name when it starts its ALSA driver, so the handler set
  // here is the one its calls see. The handle stays open, as SDL's own does, for the process.
  static void* const alsa = SDL_LoadObject("libasound.so.2");
  if (!alsa) return;
  auto set =
      reinterpret_cast<SetAlsaErrorHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
  if (set) set(&dropAlsaMessage);
}

}  // namespace hh
