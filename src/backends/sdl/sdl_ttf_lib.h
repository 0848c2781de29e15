#pragma once
// SDL2_ttf, loaded and started at the first text that must be rasterised: a start whose texts
// all come from the pixel cache never maps it, nor FreeType, HarfBuzz and what they bring.

#include <string>

#include <SDL2/SDL.h>

typedef struct _TTF_Font TTF_Font;

namespace hh {

// The SDL2_ttf functions the backend uses.
struct TtfLib {
  TTF_Font* (*openFontRW)(SDL_RWops* src, int freesrc, int ptsize) = nullptr;
  void (*closeFont)(TTF_Font* font) = nullptr;
  void (*setFontWrappedAlign)(TTF_Font* font, int align) = nullptr;
  int (*sizeUTF8)(TTF_Font* font, const char* text, int* w, int* h) = nullptr;
  SDL_Surface* (*renderUTF8BlendedWrapped)(TTF_Font* font, const char* text, SDL_Color fg,
                                           Uint32 wrapLength) = nullptr;
};

// The library, loaded and started on the first call and kept for the process's life (or until
// stopTtfLib); null with `why` set when it cannot be loaded or started.
const TtfLib* ttfLib(std::string& why);
// Whether ttfLib() has loaded the library in this process.
bool ttfLibLoaded();
// Stops SDL2_ttf if it was started; every font must be closed first. The next ttfLib() starts it
// again.
void stopTtfLib();

}  // namespace hh
