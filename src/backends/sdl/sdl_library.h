#pragma once
// SDL's companion libraries (SDL2_mixer, SDL2_image) are opened by name at their first use, so
// a start that does not need one never maps it, or the codecs it pulls in.

#include <SDL2/SDL_loadso.h>

#include <string>

namespace hh {

// Opens the library of that base name ("SDL2_mixer") under the file names it has on this
// platform; the handle stays open for the process's life. nullptr, with `failure` saying why,
// when none of them loads.
void* openSdlLibrary(const char* base, std::string& failure);

// Looks `name` up into `fn`; false when the library has no such function.
template <class Fn>
bool loadFunction(void* lib, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(SDL_LoadFunction(lib, name));
  return fn != nullptr;
}

}  // namespace hh
