/*
 * Tries the platform's file names for a library in order and returns the first handle SDL opens.
 */
#include "backends/sdl/sdl_library.h"

#include <SDL2/SDL_error.h>

namespace hh {

void* openSdlLibrary(const char* base, std::string& failure) {
  const std::string b = base;
#if defined(_WIN32)
  const std::string names[] = {b + ".dll"};
#elif defined(__APPLE__)
  const std::string names[] = {"lib" + b + "-2.0.0.dylib", "lib" + b + ".dylib"};
#elif defined(__ANDROID__)
  const std::string names[] = {"lib" + b + ".so"};
#else
  const std::string names[] = {"lib" + b + "-2.0.so.0", "lib" + b + ".so"};
#endif
  for (const std::string& name : names)
    if (void* lib = SDL_LoadObject(name.c_str())) return lib;
  // SDL's error here is that of the last name tried; on success failure is left untouched.
  failure = b + " cannot be loaded: " + SDL_GetError();
  return nullptr;
}

}  // namespace hh
