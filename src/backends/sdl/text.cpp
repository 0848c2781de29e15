// Text of the SDL backend:
// - the bundled Comfortaa font through SDL2_ttf, one font object per pixel size
// - blended (antialiased) white glyphs, premultiplied in the rendered surface and uploaded from
// it, tinted by the vertex colour when drawn
// - word wrapping at the text's rectangle width with left, centre or right lines
// - textures cached by string, size, wrap width and alignment; unused ones evicted, and the
// fonts of sizes no cached text uses closed
// - rasterised texts kept in the user's cache folder beside the sprites, keyed by the font's
// bytes, so a later start uploads their pixels and never loads SDL2_ttf for them

#include "backends/sdl/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/gles/gl.h"
#include "backends/sdl/sdl_ttf_lib.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

// Frames a text may go undrawn before its texture is dropped.
constexpr long kKeepFrames = 120;
constexpr int kMaxPixelSize = 512;
// Texts a process writes to the disk cache at most: changing figures (a frame-time overlay, a
// countdown) would otherwise leave a file for each value.
constexpr int kMaxStored = 64;

}  // namespace

TextCache::TextCache(std::string fontPath, std::string cacheDir)
    : path_(std::move(fontPath)), disk_(std::move(cacheDir)) {}

TextCache::~TextCache() {
  clear();
  std::string why;
  if (!fonts_.empty())
    if (const TtfLib* ttf = ttfLib(why))
      for (auto& [size, f] : fonts_) ttf->closeFont(f);
}

void TextCache::clear() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.tex.texture);
  entries_.clear();
}

bool TextCache::readFont(bool keep) {
  if (fontFailed_) return false;
  if (!fontBytes_.empty() || (hashed_ && !keep)) return true;
  std::string why;
  auto bytes = Assets::read(path_, &why);
  if (!bytes || bytes->empty()) {
    Log::error("text: cannot open font " + path_ + ": " + (bytes ? "empty file" : why));
    fontFailed_ = true;
    return false;
  }
  fontHash_ = contentHash(bytes->data(), bytes->size());
  hashed_ = true;
  if (keep) fontBytes_ = std::move(*bytes);
  return true;
}

TTF_Font* TextCache::font(int px) {
  if (!readFont(true)) return nullptr;
  if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
  std::string why;
  const TtfLib* ttf = ttfLib(why);
  if (!ttf) {
    Log::error("text: " + why);
    fontFailed_ = true;
    return nullptr;
  }
  TTF_Font* f =
      ttf->openFontRW(SDL_RWFromConstMem(fontBytes_.data(), int(fontBytes_.size())), 1, px);
  if (!f) {
    Log::error("text: cannot open font " + path_ + ": " + SDL_GetError());
    fontFailed_ = true;
    return nullptr;
  }
  fonts_[px] = f;
  return f;
}

uint64_t TextCache::diskKey(const std::string& text, int align) const {
  std::string bytes(12, '\0');
  std::memcpy(bytes.data(), &fontHash_, 8);
  std::memcpy(bytes.data() + 8, &align, 4);
  bytes += text;
  return contentHash(bytes.data(), bytes.size());
}

const TextTexture* TextCache::upload(Key key, const unsigned char* rgba, int w, int h) {
  Entry e;
  e.tex.width = w;
  e.tex.height = h;
  e.lastUsed = frame_;
  e.tex.texture = newRgbaTexture(w, h, rgba);
  return &entries_.emplace(std::move(key), e).first->second.tex;
}

const TextTexture* TextCache::get(const std::string& text, int px, int wrapWidth, int align) {
  if (text.empty()) return nullptr;
  px = std::clamp(px, 1, kMaxPixelSize);
  wrapWidth = std::max(0, wrapWidth);
  Key key{text, px, wrapWidth, align};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.tex;
  }
  if (!readFont(false)) return nullptr;
  const uint64_t stored = disk_.enabled() ? diskKey(text, align) : 0;
  if (disk_.enabled()) {
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (disk_.load(stored, px, wrapWidth, pixels, w, h))
      return upload(std::move(key), pixels.data(), w, h);
  }
  TTF_Font* f = font(px);
  if (!f) return nullptr;
  std::string why;
  const TtfLib& ttf = *ttfLib(why);
  ttf.setFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
  // A text that fits on one line is never wrapped, whatever its rectangle.
  int oneLine = 0;
  ttf.sizeUTF8(f, text.c_str(), &oneLine, nullptr);
  const Uint32 wrap =
      text.find('\n') == std::string::npos && oneLine <= wrapWidth ? 0 : Uint32(wrapWidth);
  SDL_Surface* s = ttf.renderUTF8BlendedWrapped(f, text.c_str(), {255, 255, 255, 255}, wrap);
  if (!s) {
    Log::error("text: cannot render '" + text + "': " + SDL_GetError());
    return nullptr;
  }
  ++rasterised_;
  // Blended text comes as ARGB; other layouts pay for a converted copy.
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return nullptr;
    s = c;
  }
  SDL_LockSurface(s);
  auto* rgba = static_cast<unsigned char*>(s->pixels);
  const size_t row = size_t(s->w) * 4;
  // Rows packed tight and turned into premultiplied RGBA in the surface itself: no copy of the
  // text's pixels is made on the way to the texture. Each row only moves up.
  for (int y = 0; y < s->h; ++y) {
    unsigned char* dst = rgba + y * row;
    if (size_t(s->pitch) != row) std::memmove(dst, rgba + size_t(y) * s->pitch, row);
    for (size_t i = 0; i < row; i += 4) {
      Uint32 argb;
      std::memcpy(&argb, dst + i, 4);
      const unsigned a = argb >> 24;
      dst[i] = (unsigned char)((((argb >> 16) & 0xFF) * a + 127) / 255);
      dst[i + 1] = (unsigned char)((((argb >> 8) & 0xFF) * a + 127) / 255);
      dst[i + 2] = (unsigned char)(((argb & 0xFF) * a + 127) / 255);
      dst[i + 3] = (unsigned char)a;
    }
  }
  if (disk_.enabled() && storedCount_ < kMaxStored &&
      disk_.store(stored, px, wrapWidth, rgba, s->w, s->h))
    ++storedCount_;
  const TextTexture* tex = upload(std::move(key), rgba, s->w, s->h);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return tex;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.tex.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // A font object holds its face and glyph cache; sizes no text uses any more (a tween through
  // many sizes opens one each) are closed and open again if drawn.
  for (auto f = fonts_.begin(); f != fonts_.end();) {
    const bool used = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const auto& e) { return std::get<1>(e.first) == f->first; });
    if (used) {
      ++f;
    } else {
      std::string why;
      ttfLib(why)->closeFont(f->second);
      f = fonts_.erase(f);
    }
  }
  // With no size open, nothing reads the font's bytes.
  if (fonts_.empty()) std::string().swap(fontBytes_);
}

}  // namespace hh
