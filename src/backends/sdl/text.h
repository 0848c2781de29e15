#pragma once
// Text for the SDL backend: SDL2_ttf renders each string once into its own texture, kept while
// it keeps being drawn; rendered pixels are kept on disk for later starts. Needs a current GL
// context.

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "backends/gles/text_source.h"
#include "backends/sdl/sprite_cache.h"

typedef struct _TTF_Font TTF_Font;

namespace hh {

class TextCache : public TextSource {
 public:
  // Rendered texts are kept in `cacheDir` (none when empty), beside the rasterised sprites.
  explicit TextCache(std::string fontPath, std::string cacheDir = {});
  ~TextCache() override;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // White text of `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line breaks), lines
  // aligned 0 left, 1 centre, 2 right. Null when the font or text cannot be rendered.
  const TextTexture* get(const std::string& text, int pixelSize, int wrapWidth, int align) override;
  // Drops textures not drawn for a while, and the fonts of sizes none of the rest uses.
  void endFrame();
  void clear();
  size_t size() const { return entries_.size(); }
  size_t fontCount() const { return fonts_.size(); }
  // Texts rendered by SDL2_ttf so far (the rest came from the disk cache).
  int rasterised() const { return rasterised_; }

 private:
  struct Entry {
    TextTexture tex;
    long lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, int, int>;
  // Reads the font file for its hash, and keeps its bytes while a size is open when `keep`; false
  // (logged once) when it cannot be read.
  bool readFont(bool keep);
  TTF_Font* font(int pixelSize);
  // The disk cache's key of a text in this font and alignment (size and wrap width go beside it).
  uint64_t diskKey(const std::string& text, int align) const;
  const TextTexture* upload(Key key, const unsigned char* rgba, int w, int h);

  std::string path_;
  // The font file while a size of it is open: SDL_ttf keeps reading it.
  std::string fontBytes_;
  uint64_t fontHash_ = 0;
  bool hashed_ = false;
  bool fontFailed_ = false;
  SpritePixelCache disk_;
  int storedCount_ = 0, rasterised_ = 0;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::map<Key, Entry> entries_;
  long frame_ = 0;
};

}  // namespace hh
