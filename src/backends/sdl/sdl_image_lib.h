#pragma once
// SDL2_image, loaded at its first use: a start whose sprites all come from the pixel cache never
// reads it nor the codec libraries it brings.

#include <string>

#include <SDL2/SDL.h>

namespace hh {

// The SDL2_image functions the backend uses.
struct ImageLib {
  SDL_Surface* (*loadSizedSvg)(SDL_RWops* src, int width, int height) = nullptr;
  SDL_Surface* (*load)(SDL_RWops* src, int freesrc) = nullptr;
  int (*savePng)(SDL_Surface* surface, const char* file) = nullptr;
};

// The library, loaded on the first call and kept for the process's life; null with `why` set
// when it cannot be loaded.
const ImageLib* imageLib(std::string& why);

}  // namespace hh
