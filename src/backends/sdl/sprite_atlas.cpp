// Sprite atlas of the SDL backend:
// - SVG sprites rasterised with SDL_image (nanosvg) at the view's pixels per world unit
// - other image files loaded as they are
// - shelf-packed into 1024 px RGBA pages; large sprites in textures of their own, premultiplied
// alpha, 2 px transparent gutters
// - lazy loading on first use, preloading of the whole catalogue
// - magenta placeholder and one logged error for a missing sprite
// - a white texel for untextured quads and lines

#include "backends/sdl/sprite_atlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/gl.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

constexpr int kGutter = 2;
constexpr int kSolidSize = 4;
// Every GLES 2 device takes textures this large; larger sprites are scaled down to it.
constexpr int kMaxTexture = 2048;

}  // namespace

void premultiply(unsigned char* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    p[0] = (unsigned char)((p[0] * a + 127) / 255);
    p[1] = (unsigned char)((p[1] * a + 127) / 255);
    p[2] = (unsigned char)((p[2] * a + 127) / 255);
  }
}

SpriteAtlas::SpriteAtlas(std::string spriteDir, int pageSize)
    : dir_(std::move(spriteDir)), pageSize_(pageSize) {}

SpriteAtlas::~SpriteAtlas() {
  clear();
}

void SpriteAtlas::clear() {
  for (auto& p : pages_) glDeleteTextures(1, &p->texture);
  pages_.clear();
  regions_.clear();
  pixels_ = 0;
  white_ = {};
  magenta_ = {};
  loadedDensity_ = 0;
}

void SpriteAtlas::setDensity(float ppu) {
  if (!(ppu > 0)) return;
  density_ = ppu;
  if (loadedDensity_ > 0 && !regions_.empty()) {
    const float ratio = ppu / loadedDensity_;
    if (ratio > 1.25f || ratio < 0.8f) {
      Log::info("atlas: pixel density changed, reloading sprites");
      clear();
    }
  }
}

SpriteAtlas::Page& SpriteAtlas::newPage(int w, int h, bool dedicated) {
  auto page = std::make_unique<Page>(Page{0, w, h, dedicated, ShelfPacker(w, kGutter)});
  glGenTextures(1, &page->texture);
  glBindTexture(GL_TEXTURE_2D, page->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  pages_.push_back(std::move(page));
  return *pages_.back();
}

bool SpriteAtlas::place(const unsigned char* rgba, int w, int h, TexRegion& out) {
  const int gw = w + 2 * kGutter, gh = h + 2 * kGutter;
  std::optional<PackedRect> r;
  Page* page = nullptr;
  if (gw > pageSize_ / 2 || gh > pageSize_ / 2) {
    // Large sprites (backgrounds, panels) get a texture of their own size: a shared page would
    // hold little else and waste most of its memory.
    if (gw > kMaxTexture || gh > kMaxTexture) return false;
    page = &newPage(gw, gh, true);
    r = PackedRect{kGutter, kGutter, w, h};
  } else {
    for (auto& p : pages_) {
      if (p->dedicated) continue;
      r = p->packer.insert(w, h);
      if (r) {
        page = p.get();
        break;
      }
    }
    if (!r) {
      page = &newPage(pageSize_, pageSize_, false);
      r = page->packer.insert(w, h);
      if (!r) return false;
    }
  }
  // The gutter goes up with the pixels: texels beside a sprite are always transparent.
  std::vector<unsigned char> buf(size_t(gw) * gh * 4, 0);
  for (int y = 0; y < h; ++y)
    std::copy_n(rgba + size_t(y) * w * 4, size_t(w) * 4,
                buf.begin() + (size_t(y + kGutter) * gw + kGutter) * 4);
  glBindTexture(GL_TEXTURE_2D, page->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r->x - kGutter, r->y - kGutter, gw, gh, GL_RGBA,
                  GL_UNSIGNED_BYTE, buf.data());
  const float su = 1.0f / float(page->width), sv = 1.0f / float(page->height);
  out = {page->texture, r->x * su, r->y * sv, (r->x + w) * su, (r->y + h) * sv};
  pixels_ += size_t(gw) * gh;
  return true;
}

const TexRegion& SpriteAtlas::white() {
  if (white_.texture == 0) {
    if (loadedDensity_ == 0) loadedDensity_ = density_;
    std::vector<unsigned char> px(kSolidSize * kSolidSize * 4, 255);
    place(px.data(), kSolidSize, kSolidSize, white_);
    // Sample the middle of the block so filtering never reaches the gutter.
    const float cu = (white_.u0 + white_.u1) * 0.5f, cv = (white_.v0 + white_.v1) * 0.5f;
    white_ = {white_.texture, cu, cv, cu, cv};
  }
  return white_;
}

const TexRegion& SpriteAtlas::region(std::string_view id) {
  if (auto it = regions_.find(std::string(id)); it != regions_.end()) return it->second;
  if (loadedDensity_ == 0) loadedDensity_ = density_;
  TexRegion r = load(id);
  return regions_.emplace(std::string(id), r).first->second;
}

TexRegion SpriteAtlas::load(std::string_view id) {
  auto placeholder = [&](const std::string& why) {
    if (!reported_[std::string(id)]) {
      reported_[std::string(id)] = true;
      Log::error("atlas: sprite '" + std::string(id) + "' " + why + ", drawing a placeholder");
    }
    if (magenta_.texture == 0) {
      std::vector<unsigned char> px(kSolidSize * kSolidSize * 4);
      for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 255;
        px[i + 1] = 0;
        px[i + 2] = 255;
        px[i + 3] = 255;
      }
      place(px.data(), kSolidSize, kSolidSize, magenta_);
      const float cu = (magenta_.u0 + magenta_.u1) * 0.5f;
      const float cv = (magenta_.v0 + magenta_.v1) * 0.5f;
      magenta_ = {magenta_.texture, cu, cv, cu, cv};
    }
    return magenta_;
  };

  const SpriteInfo* info = Sprites::find(id);
  if (!info) return placeholder("is not in the catalogue");
  if (info->file.empty()) return placeholder("has no image file");
  const std::string path = dir_ + "/" + info->file;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return placeholder("cannot be opened (" + path + ")");

  const int maxSide = kMaxTexture - 2 * kGutter;
  int w = std::max(1, int(std::lround(info->width * density_)));
  int h = std::max(1, int(std::lround(info->height * density_)));
  if (w > maxSide || h > maxSide) {
    const float k = float(maxSide) / float(std::max(w, h));
    w = std::max(1, int(w * k));
    h = std::max(1, int(h * k));
  }
  const bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
  SDL_Surface* raw = svg ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!raw) return placeholder(std::string("cannot be read: ") + IMG_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return placeholder(std::string("cannot be converted: ") + SDL_GetError());
  if (s->w > maxSide || s->h > maxSide) {
    SDL_FreeSurface(s);
    return placeholder("is larger than an atlas page");
  }
  std::vector<unsigned char> px(size_t(s->w) * s->h * 4);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch,
                size_t(s->w) * 4, px.begin() + size_t(y) * s->w * 4);
  SDL_UnlockSurface(s);
  const int sw = s->w, sh = s->h;
  SDL_FreeSurface(s);
  premultiply(px.data(), px.size() / 4);
  TexRegion r;
  if (!place(px.data(), sw, sh, r)) return placeholder("does not fit an atlas page");
  return r;
}

void SpriteAtlas::preloadAll() {
  for (const SpriteInfo* info : Sprites::all()) region(info->id);
}

}  // namespace hh
