#pragma once
// Sprite textures: SVGs rasterised at the view's pixel density on first use and packed into a
// few atlas pages; no pixels are kept on the CPU once uploaded. Needs a current GL context. The
// backend rasterises (SDL_image on desktop, the browser on the web); packing is shared.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/gles/shelf_packer.h"

namespace hh {

struct SpriteInfo;

// Where a sprite lives: a texture and its corners (v = 0 is the top row of the image).
struct TexRegion {
  unsigned texture = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  // Filtered samples at any v in [opaqueV0, opaqueV1] read opaque texels only, across the whole
  // width (sprites in a texture of their own, which clamps at its edges); empty when opaqueV0 >
  // opaqueV1. A band open to the sprite's top or bottom edge runs on past it.
  float opaqueV0 = 1, opaqueV1 = 0;
  // Filtered samples outside [contentV0, contentV1] read transparent texels only (same sprites).
  float contentV0 = -1e9f, contentV1 = 1e9f;
  // The part of the sprite, as fractions of its width from the left and of its height from the
  // top, outside which filtered samples read transparent texels only (same sprites): quads are
  // drawn over it alone, through the scissor, which paints the same pixels.
  float trimX0 = 0, trimY0 = 0, trimX1 = 1, trimY1 = 1;
  // The largest rectangle of the sprite (fractions as for the trim) where filtered samples read
  // opaque texels only (sprites in a texture of their own); empty when coreX0 >= coreX1.
  float coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;
};

// The largest rectangle [x0, x1) x [y0, y1) of opaque pixels, in straight or premultiplied RGBA
// rows top down; empty when there is none.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  long area() const { return long(x1 - x0) * long(y1 - y0); }
};
PixelBox opaqueCore(const unsigned char* rgba, int w, int h);

// Rows [first, last) of the longest run of rows whose every pixel is opaque, in straight or
// premultiplied RGBA rows top down; first == last when there is none.
struct RowRange {
  int first = 0, last = 0;
};
RowRange opaqueRows(const unsigned char* rgba, int w, int h);
// Rows [first, last) from the first to the last one with a pixel that is not transparent.
RowRange contentRows(const unsigned char* rgba, int w, int h);
// The same of columns.
RowRange contentColumns(const unsigned char* rgba, int w, int h);

// Turns an image file into straight-alpha RGBA pixels, rows top down and packed tight.
class SpriteRasteriser {
 public:
  // Called with the pixels, which it may change in place; they live only for the call.
  using Sink = std::function<bool(unsigned char* rgba, int w, int h)>;
  virtual ~SpriteRasteriser() = default;
  // Rasterises `path` at `w` x `h` (SVG) or at its own size (other images) into `sink`; false
  // with `error` set when the file cannot be read.
  virtual bool rasterise(const std::string& path, bool svg, int w, int h, const Sink& sink,
                         std::string& error) = 0;
};

// The backend's rasteriser; each backend links one.
std::unique_ptr<SpriteRasteriser> makeSpriteRasteriser();

class SpriteAtlas {
 public:
  // A scene's sprites fill a few pages; larger pages mostly held nothing yet cost their whole size.
  explicit SpriteAtlas(std::string spriteDir, int pageSize = 512);
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  // View pixels per world unit. Sprites already loaded keep their pixels unless the density moves
  // by more than a quarter, which drops every page so sprites load again sharp.
  void setDensity(float pixelsPerUnit);
  float density() const { return density_; }

  // The sprite's region, loading it now if needed; an unknown or unreadable sprite gets the
  // magenta placeholder (and one logged error).
  const TexRegion& region(std::string_view id);
  // Whether the sprite is loaded (or known to be missing) already.
  bool has(std::string_view id) const { return regions_.count(std::string(id)) != 0; }
  // A white texel, for solid rectangles and lines.
  const TexRegion& white();
  // Loads every sprite of the catalogue, packed tallest first into pages cut to what they hold.
  void preloadAll();
  void clear();
  // Heights for the shared pages opened from now on, in order, each rounded up to a power of two
  // (one too short for its first sprite is made taller; past the plan pages open full). Sprites
  // loaded in the order that gave pageRowsUsed() then fill pages cut close to what they hold.
  void planPages(const std::vector<int>& heights);
  // Rows that each shared page holds, in the order the pages opened.
  std::vector<int> pageRowsUsed() const;

  int pageCount() const { return int(pages_.size()); }
  int spriteCount() const { return int(regions_.size()); }
  // Memory of every page texture.
  size_t textureBytes() const {
    size_t n = 0;
    for (auto& p : pages_) n += size_t(p->width) * p->height * 4;
    return n;
  }
  // Texels uploaded so far (sprites and their gutters).
  size_t pixels() const { return pixels_; }

 private:
  struct Page {
    unsigned texture = 0;
    int width = 0, height = 0;
    // Holds one large sprite and nothing else.
    bool dedicated = false;
    ShelfPacker packer;
  };
  Page& newPage(int w, int h, bool dedicated);
  // Where a w x h sprite goes: a shared page (opened if none has room) or a texture of its own.
  bool reserve(int w, int h, Page*& page, PackedRect& r);
  // Uploads w x h premultiplied RGBA pixels (rows top down) into a page; a sprite given a texture
  // of its own gets its bands of opaque and of not transparent rows.
  bool place(const unsigned char* rgba, int w, int h, TexRegion& out);
  // Pixel size a sprite is rasterised at: full-screen art at a lower density than the rest.
  void rasterSize(const SpriteInfo& info, int& w, int& h) const;
  const TexRegion& solid(TexRegion& slot, unsigned char r, unsigned char g, unsigned char b);
  TexRegion load(std::string_view id);

  std::string dir_;
  std::unique_ptr<SpriteRasteriser> raster_;
  int pageSize_;
  float density_ = 72;
  float loadedDensity_ = 0;
  std::vector<std::unique_ptr<Page>> pages_;
  // Heights of the shared pages a preload will open next, in order (empty: full pages).
  std::vector<int> plannedHeights_;
  std::unordered_map<std::string, TexRegion> regions_;
  std::unordered_map<std::string, bool> reported_;
  TexRegion white_, magenta_;
  size_t pixels_ = 0;
};

// Straight alpha RGBA to premultiplied, in place.
void premultiply(unsigned char* rgba, size_t pixels);

}  // namespace hh
