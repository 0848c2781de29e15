/*
 * Loads SDL2_image by name once and hands out a table of its functions; the table, the failure
 * text and the attempt flag are function statics, so later calls repeat the first call's result.
 */
#include "backends/sdl/sdl_image_lib.h"

#include <SDL2/SDL_image.h>

#include <type_traits>

#include "backends/sdl/sdl_library.h"

namespace hh {

const ImageLib* imageLib(std::string& why) {
  static ImageLib lib;
  static std::string failure;
  static bool loaded = false;
  if (!loaded) {
    // Set before the attempt, so a failed load is not tried again.
    loaded = true;
    if (void* so = openSdlLibrary("SDL2_image", failure)) {
      bool ok = true;
      // The lookup stands before ok, so one missing function does not skip the later lookups.
      auto get = [&](auto& fn, const char* name) { ok = loadFunction(so, fn, name) && ok; };
      // The types are checked against the library's own declarations.
      static_assert(std::is_same_v<decltype(lib.loadSizedSvg), decltype(&IMG_LoadSizedSVG_RW)>);
      static_assert(std::is_same_v<decltype(lib.load), decltype(&IMG_Load_RW)>);
      static_assert(std::is_same_v<decltype(lib.savePng), decltype(&IMG_SavePNG)>);
      get(lib.loadSizedSvg, "IMG_LoadSizedSVG_RW");
      get(lib.load, "IMG_Load_RW");
      get(lib.savePng, "IMG_SavePNG");
      if (!ok) failure = "SDL2_image is too old: a function it must have is missing";
    }
  }
  why = failure;
  return failure.empty() ? &lib : nullptr;
}

}  // namespace hh
