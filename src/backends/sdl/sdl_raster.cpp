// Sprite pixels on desktop and Android: the file's bytes come through the asset reader (SDL_RWops,
// which also reads inside an Android package) and SDL_image, loaded at the first sprite it must
// decode, decodes them (nanosvg for SVGs).
// Rasterised SVGs are kept in the user's cache folder (sprite_cache.h), so a later start reads
// their pixels instead of drawing them.

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "backends/gles/sprite_atlas.h"
#include "backends/sdl/sdl_image_lib.h"
#include "backends/sdl/sprite_cache.h"
#include "platform/assets.h"

namespace hh {

namespace {

class SdlRasteriser : public SpriteRasteriser {
 public:
  SdlRasteriser() : cache_(SpritePixelCache::defaultDir()) {}

  bool rasterise(const std::string& path, bool svg, int w, int h, const Sink& sink,
                 std::string& error) override {
    std::string why;
    const std::optional<std::string> bytes = Assets::read(path, &why);
    if (!bytes) {
      error = "cannot be opened (" + path + ": " + why + ")";
      return false;
    }
    uint64_t key = 0;
    if (svg && cache_.enabled()) {
      key = contentHash(bytes->data(), bytes->size());
      std::vector<unsigned char> px;
      int cw = 0, ch = 0;
      if (cache_.load(key, w, h, px, cw, ch)) return sink(px.data(), cw, ch);
    }
    const ImageLib* img = imageLib(why);
    if (!img) {
      error = "cannot be read: " + why;
      return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* s = !rw ? nullptr : svg ? img->loadSizedSvg(rw, w, h) : img->load(rw, 0);
    if (rw) SDL_RWclose(rw);
    if (!s) {
      error = std::string("cannot be read: ") + SDL_GetError();
      return false;
    }
    // SVGs come as RGBA already; only other files pay for a converted copy.
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
      if (!c) {
        error = std::string("cannot be converted: ") + SDL_GetError();
        return false;
      }
      s = c;
    }
    SDL_LockSurface(s);
    auto* px = static_cast<unsigned char*>(s->pixels);
    const size_t row = size_t(s->w) * 4;
    // Rows packed tight in place for the upload (GLES 2 has no row stride): each row only
    // moves up.
    if (size_t(s->pitch) != row)
      for (int y = 1; y < s->h; ++y) std::memmove(px + y * row, px + size_t(y) * s->pitch, row);
    // Stored before the sink, which may change the pixels in place.
    if (svg && cache_.enabled()) cache_.store(key, w, h, px, s->w, s->h);
    const bool ok = sink(px, s->w, s->h);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return ok;
  }

 private:
  SpritePixelCache cache_;
};

}  // namespace

std::unique_ptr<SpriteRasteriser> makeSpriteRasteriser() {
  return std::make_unique<SdlRasteriser>();
}

}  // namespace hh
