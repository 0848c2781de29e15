// Sprite pixels on desktop and Android: the file's bytes come through the asset reader (SDL_RWops,
// which also reads inside an Android package) and SDL_image, loaded at the first sprite it must
// decode, decodes them (nanosvg for SVGs).
// Rasterised SVGs are kept in the user's cache folder (sprite_cache.h), so a later start reads
// their pixels instead of drawing them.

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gles/sprite_atlas.h"
#include "backends/sdl/sdl_image_lib.h"
#include "backends/sdl/sprite_cache.h"
#include "platform/assets.h"

namespace hh {

namespace {

// The value of attribute `name` in the tag `tag`, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !std::isspace((unsigned char)tag[at - 1])) continue;
    size_t i = at + name.size();
    while (i < tag.size() && std::isspace((unsigned char)tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace((unsigned char)tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return {};
    return tag.substr(i + 1, end - i - 1);
  }
  return {};
}

// The numbers at the start of `s`, up to `n` of them.
std::vector<double> numbers(std::string_view s, size_t n) {
  const std::string text(s);
  std::vector<double> out;
  const char* p = text.c_str();
  while (out.size() < n) {
    while (*p && (std::isspace((unsigned char)*p) || *p == ',')) ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// Whether the root element gives the picture a size: a positive width and height, or a viewBox
// of positive size. SDL_image 2.6 keeps the parsed picture of an SVG without one when it
// refuses it, so such a file never reaches it.
bool svgHasSize(std::string_view text) {
  size_t at = 0;
  for (;; at += 4) {
    at = text.find("<svg", at);
    if (at == std::string_view::npos || at + 4 >= text.size()) return false;
    const char next = text[at + 4];
    if (std::isspace((unsigned char)next) || next == '>' || next == '/') break;
  }
  const size_t close = text.find('>', at);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = text.substr(at, close - at);
  const auto w = numbers(attribute(tag, "width"), 1);
  const auto h = numbers(attribute(tag, "height"), 1);
  if (w.size() == 1 && h.size() == 1 && w[0] > 0 && h[0] > 0) return true;
  const auto box = numbers(attribute(tag, "viewBox"), 4);
  return box.size() == 4 && box[2] > 0 && box[3] > 0;
}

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
    if (svg && !svgHasSize(*bytes)) {
      error = "cannot be read: the SVG gives no size (a width and height, or a viewBox)";
      return false;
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
