#pragma once
// What the browser makes for the web backend: sprite pixels and text rasterised by its canvas
// from the same SVG files and font as the desktop, and sound through Web Audio.

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "backends/gles/text_source.h"
#include "engine/audio.h"

namespace hh {

// Starts decoding the font at `fontPath` and readies the sprites under `spriteDir` (both in the
// preloaded file system) for decoding on demand.
void startWebAssetLoad(const std::string& spriteDir, const std::string& fontPath);
// True once the font is decoded (or has failed and been logged).
bool webAssetsReady();
// True once the sprite image at `path` is decoded (or has failed); else false, and its decode
// starts.
bool webSpriteDecoded(const std::string& path);
// Decodes every sprite not decoded yet, a couple at a time in the background.
void prefetchWebSprites();

class WebText : public TextSource {
 public:
  WebText() = default;
  ~WebText() override;
  WebText(const WebText&) = delete;
  WebText& operator=(const WebText&) = delete;

  const TextTexture* get(const std::string& text, int pixelSize, int wrapWidth, int align) override;
  // Drops textures not drawn for a while.
  void endFrame();
  // Forgets every texture without deleting it (the GL context that held them is gone).
  void abandon() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    TextTexture tex;
    long lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, int, int>;
  std::map<Key, Entry> entries_;
  long frame_ = 0;
};

class WebAudio : public AudioDevice {
 public:
  explicit WebAudio(std::string audioDir) : dir_(std::move(audioDir)) {}
  ~WebAudio() override;
  int play(const AudioClipInfo& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  // The whole context suspended (hidden tab) or resumed.
  void pause(bool paused);

 private:
  std::string dir_;
  int nextVoice_ = 1;
};

}  // namespace hh
