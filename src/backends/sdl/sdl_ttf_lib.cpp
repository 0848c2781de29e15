/*
 * Loads SDL2_ttf by name once and starts it on demand, handing out a table of its functions.
 * Loading and starting are separate steps over one shared state: a load result is final, while the
 * library can be stopped and started again through the same pointers.
 */
#include "backends/sdl/sdl_ttf_lib.h"

#include <SDL2/SDL_ttf.h>

#include <type_traits>

#include "backends/sdl/sdl_library.h"

namespace hh {

namespace {

struct Loaded {
  TtfLib lib;
  int (*init)() = nullptr;
  void (*quit)() = nullptr;
  // tried is set once and stays; started follows init and quit, so it can go back to false.
  bool tried = false, started = false;
  std::string failure;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

}  // namespace

const TtfLib* ttfLib(std::string& why) {
  Loaded& l = loaded();
  if (!l.tried) {
    l.tried = true;
    if (void* so = openSdlLibrary("SDL2_ttf", l.failure)) {
      bool ok = true;
      auto get = [&](auto& fn, const char* name) { ok = loadFunction(so, fn, name) && ok; };
      // The types are checked against the library's own declarations.
      static_assert(std::is_same_v<decltype(l.lib.openFontRW), decltype(&TTF_OpenFontRW)>);
      static_assert(std::is_same_v<decltype(l.lib.closeFont), decltype(&TTF_CloseFont)>);
      static_assert(
          std::is_same_v<decltype(l.lib.setFontWrappedAlign), decltype(&TTF_SetFontWrappedAlign)>);
      static_assert(std::is_same_v<decltype(l.lib.sizeUTF8), decltype(&TTF_SizeUTF8)>);
      static_assert(std::is_same_v<decltype(l.lib.renderUTF8BlendedWrapped),
                                   decltype(&TTF_RenderUTF8_Blended_Wrapped)>);
      static_assert(std::is_same_v<decltype(l.init), decltype(&TTF_Init)>);
      static_assert(std::is_same_v<decltype(l.quit), decltype(&TTF_Quit)>);
      get(l.lib.openFontRW, "TTF_OpenFontRW");
      get(l.lib.closeFont, "TTF_CloseFont");
      get(l.lib.setFontWrappedAlign, "TTF_SetFontWrappedAlign");
      get(l.lib.sizeUTF8, "TTF_SizeUTF8");
      get(l.lib.renderUTF8BlendedWrapped, "TTF_RenderUTF8_Blended_Wrapped");
      get(l.init, "TTF_Init");
      get(l.quit, "TTF_Quit");
      // The table may be partly filled by now, but a non-empty failure keeps it from being handed
      // out.
      if (!ok) l.failure = "SDL2_ttf is too old: a function it must have is missing";
    }
  }
  // A failed start is written to why and not to failure, so the next call tries init again without
  // loading anew.
  if (l.failure.empty() && !l.started) {
    if (l.init() != 0) {
      why = std::string("SDL2_ttf cannot start: ") + SDL_GetError();
      return nullptr;
    }
    l.started = true;
  }
  why = l.failure;
  return l.failure.empty() ? &l.lib : nullptr;
}

// Stays true after stopTtfLib() or a failed start, since it looks at the load alone.
bool ttfLibLoaded() {
  return loaded().tried && loaded().failure.empty();
}

void stopTtfLib() {
  Loaded& l = loaded();
  if (!l.started) return;
  l.quit();
  // The library stays mapped and its pointers stay valid; the next ttfLib() only has to run init.
  l.started = false;
}

}  // namespace hh
