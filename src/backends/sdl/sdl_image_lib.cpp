#include "backends/sdl/sdl_image_lib.h"

#include <SDL2/SDL_image.h>

#include <type_traits>

namespace hh {

const ImageLib* imageLib(std::string& why) {
  static ImageLib lib;
  static std::string failure;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
#if defined(_WIN32)
    const char* names[] = {"SDL2_image.dll"};
#elif defined(__APPLE__)
    const char* names[] = {"libSDL2_image-2.0.0.dylib", "libSDL2_image.dylib"};
#elif defined(__ANDROID__)
    const char* names[] = {"libSDL2_image.so"};
#else
    const char* names[] = {"libSDL2_image-2.0.so.0", "libSDL2_image.so"};
#endif
    void* so = nullptr;
    for (const char* name : names)
      if ((so = SDL_LoadObject(name))) break;
    if (!so) {
      failure = std::string("SDL2_image cannot be loaded: ") + SDL_GetError();
    } else {
      bool ok = true;
      auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(so, name));
        if (!fn) ok = false;
      };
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
