// Browser media for the web backend:
// - sprites: each SVG of the preloaded file system decoded once, when first needed or in the
//   background, into an <img> through a blob address, then drawn at the size the atlas asks for
//   into a canvas and read back as RGBA
// - text: the bundled font through FontFace, lines wrapped by measured width, white glyphs read
//   back from a canvas, one texture per string kept while it is drawn
// - sound: clips decoded by Web Audio on first use; a voice asked for before its clip is decoded
//   starts when it is, unless stopped or too late by then

#include "backends/web/web_media.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "backends/gles/gl.h"
#include "backends/gles/sprite_atlas.h"
#include "platform/log.h"

namespace hh {

namespace {

// Frames a text may go undrawn before its texture is dropped.
constexpr long kKeepFrames = 120;
constexpr int kMaxPixelSize = 512;

// clang-format off
EM_JS(void, hh_assets_start, (const char* spriteDir, const char* fontPath), {
  Module.hhMedia.start(UTF8ToString(spriteDir), UTF8ToString(fontPath));
});
EM_JS(int, hh_assets_ready, (), { return Module.hhMedia.pending === 0 ? 1 : 0; });
EM_JS(int, hh_sprite_want, (const char* path), { return Module.hhMedia.want(UTF8ToString(path)); });
EM_JS(void, hh_sprites_prefetch, (), { Module.hhMedia.prefetch(); });
// Pixels into a fresh heap buffer; its size comes back through outW/outH.
EM_JS(unsigned char*, hh_raster, (const char* path, int w, int h, int* outW, int* outH), {
  return Module.hhMedia.raster(UTF8ToString(path), w, h, outW, outH);
});
EM_JS(unsigned char*, hh_text, (const char* text, int px, int wrap, int align, int* outW,
                                int* outH), {
  return Module.hhMedia.text(UTF8ToString(text), px, wrap, align, outW, outH);
});
EM_JS(void, hh_audio_play, (int voice, const char* path, float volume, int loop), {
  Module.hhMedia.play(voice, UTF8ToString(path), volume, loop !== 0);
});
EM_JS(void, hh_audio_stop, (int voice), { Module.hhMedia.stop(voice); });
EM_JS(void, hh_audio_volume, (int voice, float volume), { Module.hhMedia.volume(voice, volume); });
EM_JS(void, hh_audio_pause, (int paused), { Module.hhMedia.pauseAudio(paused !== 0); });
EM_JS(void, hh_audio_stop_all, (), { Module.hhMedia.stopAll(); });
// clang-format on

class WebRasteriser : public SpriteRasteriser {
 public:
  bool rasterise(const std::string& path, bool, int w, int h, const Sink& sink,
                 std::string& error) override {
    int ow = 0, oh = 0;
    unsigned char* px = hh_raster(path.c_str(), w, h, &ow, &oh);
    if (!px) {
      error = "cannot be read (" + path + ")";
      return false;
    }
    const bool ok = sink(px, ow, oh);
    std::free(px);
    return ok;
  }
};

}  // namespace

std::unique_ptr<SpriteRasteriser> makeSpriteRasteriser() {
  return std::make_unique<WebRasteriser>();
}

void startWebAssetLoad(const std::string& spriteDir, const std::string& fontPath) {
  hh_assets_start(spriteDir.c_str(), fontPath.c_str());
}

bool webAssetsReady() {
  return hh_assets_ready() != 0;
}

bool webSpriteDecoded(const std::string& path) {
  return hh_sprite_want(path.c_str()) != 0;
}

void prefetchWebSprites() {
  hh_sprites_prefetch();
}

WebText::~WebText() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.tex.texture);
}

const TextTexture* WebText::get(const std::string& text, int pixelSize, int wrapWidth, int align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  pixelSize = std::min(pixelSize, kMaxPixelSize);
  const Key key{text, pixelSize, std::max(0, wrapWidth), align};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.tex;
  }
  int w = 0, h = 0;
  unsigned char* px = hh_text(text.c_str(), pixelSize, std::max(0, wrapWidth), align, &w, &h);
  if (!px) return nullptr;
  premultiply(px, size_t(w) * h);
  TextTexture tex{0, w, h};
  tex.texture = newRgbaTexture(w, h, px);
  std::free(px);
  auto& e = entries_[key];
  e.tex = tex;
  e.lastUsed = frame_;
  return &e.tex;
}

void WebText::endFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.tex.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

WebAudio::~WebAudio() {
  hh_audio_stop_all();
}

int WebAudio::play(const AudioClipInfo& clip, float volume, bool loop) {
  const int voice = nextVoice_++;
  hh_audio_play(voice, (dir_ + "/" + audioClipFile(clip.id)).c_str(), volume, loop ? 1 : 0);
  return voice;
}

void WebAudio::stop(int voice) {
  hh_audio_stop(voice);
}

void WebAudio::setVolume(int voice, float volume) {
  hh_audio_volume(voice, volume);
}

void WebAudio::pause(bool paused) {
  hh_audio_pause(paused ? 1 : 0);
}

}  // namespace hh
