// Sprite atlas of the GLES backends:
// - SVG sprites rasterised by the backend at the view's pixels per world unit
// - full-screen art (as wide as the view, at least half as tall) rasterised at half that density
// and scaled up by the sampler: it is soft flat art and otherwise the largest share of memory
// - other image files loaded as they are
// - shelf-packed into 512 px RGBA pages with 2 px transparent gutters; large sprites in
// textures of their own size, edges clamped; premultiplied alpha
// - pixels premultiplied in the rasteriser's buffer and uploaded straight from it; no copy of a
// sprite or a page stays on the CPU
// - lazy loading on first use; preloading of the whole catalogue tallest first, into pages cut
// to the rows they hold
// - for sprites in a texture of their own, the band of rows that is opaque and the rows that show,
// read from the rasterised pixels, in texture coordinates the renderer can scissor by
// - magenta placeholder and one logged error for a missing sprite
// - a white texel for untextured quads and lines

#include "backends/gles/sprite_atlas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "backends/gles/gl.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

constexpr int kGutter = 2;
constexpr int kSolidSize = 4;
// Every GLES 2 device takes textures this large; larger sprites are scaled down to it.
constexpr int kMaxTexture = 2048;
// Density of full-screen art relative to the view's.
constexpr float kBackdropScale = 0.5f;
// Transparent texels for the gutters: the widest strip is one texture row by the gutter.
const unsigned char kClear[kMaxTexture * kGutter * 4] = {};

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

RowRange opaqueRows(const unsigned char* p, int w, int h) {
  RowRange best, run;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = p + size_t(y) * size_t(w) * 4;
    bool opaque = true;
    for (int x = 0; x < w && opaque; ++x) opaque = row[size_t(x) * 4 + 3] == 255;
    if (!opaque) {
      run = {y + 1, y + 1};
      continue;
    }
    run.last = y + 1;
    if (run.last - run.first > best.last - best.first) best = run;
  }
  return best;
}

RowRange contentRows(const unsigned char* p, int w, int h) {
  RowRange r{h, 0};
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = p + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x)
      if (row[size_t(x) * 4 + 3] != 0) {
        r.first = std::min(r.first, y);
        r.last = y + 1;
        break;
      }
  }
  return r.last > r.first ? r : RowRange{};
}

RowRange contentColumns(const unsigned char* p, int w, int h) {
  RowRange c{w, 0};
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = p + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < c.first; ++x)
      if (row[size_t(x) * 4 + 3] != 0) {
        c.first = x;
        break;
      }
    for (int x = w; x-- > std::max(c.last, c.first);)
      if (row[size_t(x) * 4 + 3] != 0) {
        c.last = x + 1;
        break;
      }
  }
  return c.last > c.first ? c : RowRange{};
}

PixelBox opaqueCore(const unsigned char* p, int w, int h) {
  // Row by row, each column's run of opaque pixels ending there; the largest rectangle under
  // that skyline, from a stack of rising heights.
  PixelBox best;
  std::vector<int> height(size_t(std::max(0, w)), 0), stack;
  stack.reserve(size_t(std::max(0, w)) + 1);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = p + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x)
      height[size_t(x)] = row[size_t(x) * 4 + 3] == 255 ? height[size_t(x)] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= w; ++x) {
      const int hx = x < w ? height[size_t(x)] : 0;
      while (!stack.empty() && height[size_t(stack.back())] >= hx) {
        const int top = height[size_t(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const PixelBox box{left, y + 1 - top, x, y + 1};
        if (top > 0 && box.area() > best.area()) best = box;
      }
      stack.push_back(x);
    }
  }
  return best;
}

SpriteAtlas::SpriteAtlas(std::string spriteDir, int pageSize)
    : dir_(std::move(spriteDir)), raster_(makeSpriteRasteriser()), pageSize_(pageSize) {}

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

void SpriteAtlas::planPages(const std::vector<int>& heights) {
  plannedHeights_.clear();
  // A texel row's coordinate on a page of a power-of-two height is exact, so a sprite samples the
  // same pixels on any page it lands on (after a lost context, say).
  for (int h : heights) plannedHeights_.push_back(int(std::bit_ceil(unsigned(std::max(1, h)))));
}

std::vector<int> SpriteAtlas::pageRowsUsed() const {
  std::vector<int> rows;
  for (const auto& p : pages_)
    if (!p->dedicated) rows.push_back(p->packer.usedHeight());
  return rows;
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
  auto page = std::make_unique<Page>(Page{0, w, h, dedicated, ShelfPacker(w, h, kGutter)});
  page->texture = newRgbaTexture(w, h, nullptr);
  pages_.push_back(std::move(page));
  return *pages_.back();
}

bool SpriteAtlas::reserve(int w, int h, Page*& page, PackedRect& out) {
  const int gw = w + 2 * kGutter, gh = h + 2 * kGutter;
  if (gw > pageSize_ / 2 || gh > pageSize_ / 2) {
    // Large sprites (backgrounds, panels) get a texture of their own size: a shared page would
    // hold little else and waste most of its memory. Without a gutter the sampler clamps to the
    // sprite's own edge, so art that is opaque to its border stays opaque there when scaled.
    if (w > kMaxTexture || h > kMaxTexture) return false;
    page = &newPage(w, h, true);
    out = PackedRect{0, 0, w, h};
    return true;
  }
  for (auto& p : pages_) {
    if (p->dedicated) continue;
    if (auto r = p->packer.insert(w, h)) {
      page = p.get();
      out = *r;
      return true;
    }
  }
  int height = pageSize_;
  if (!plannedHeights_.empty()) {
    height = std::clamp(plannedHeights_.front(), gh, pageSize_);
    plannedHeights_.erase(plannedHeights_.begin());
  }
  page = &newPage(pageSize_, height, false);
  auto r = page->packer.insert(w, h);
  if (!r) return false;
  out = *r;
  return true;
}

bool SpriteAtlas::place(const unsigned char* rgba, int w, int h, TexRegion& out) {
  Page* page = nullptr;
  PackedRect r;
  if (!reserve(w, h, page, r)) return false;
  glBindTexture(GL_TEXTURE_2D, page->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const int gw = w + 2 * kGutter;
  const float su = 1.0f / float(page->width), sv = 1.0f / float(page->height);
  out = {page->texture, r.x * su, r.y * sv, (r.x + w) * su, (r.y + h) * sv};
  const RowRange rows = contentRows(rgba, w, h);
  if (page->dedicated) {
    // A bilinear sample reads the texels within one of it: past two texels outside the content
    // (where the clamped edge takes over) it reads transparent ones only.
    const RowRange cols = contentColumns(rgba, w, h);
    if (rows.last > rows.first) {
      constexpr int kReach = 2;
      out.trimX0 = float(std::max(0, cols.first - kReach)) / float(w);
      out.trimX1 = float(std::min(w, cols.last + kReach)) / float(w);
      out.trimY0 = float(std::max(0, rows.first - kReach)) / float(h);
      out.trimY1 = float(std::min(h, rows.last + kReach)) / float(h);
    }
    // A bilinear sample at texel row t + 0.5 reads rows floor(t) and floor(t) + 1; past an edge
    // the texture clamps to the edge row, so a band that reaches an edge has no end there.
    constexpr float kOpen = 1e9f;
    if (const RowRange o = opaqueRows(rgba, w, h); o.last > o.first) {
      out.opaqueV0 = o.first == 0 ? -kOpen : (float(o.first) + 0.5f) * sv;
      out.opaqueV1 = o.last == h ? kOpen : (float(o.last) - 0.5f) * sv;
    }
    // A bilinear sample half a texel or more inside the core reads core texels only; an edge of
    // the texture clamps, so a core that reaches it has no such border there.
    if (const PixelBox c = opaqueCore(rgba, w, h); c.area() > 0) {
      const float x0 = c.x0 == 0 ? 0 : float(c.x0) + 0.5f,
                  x1 = c.x1 == w ? float(w) : float(c.x1) - 0.5f;
      const float y0 = c.y0 == 0 ? 0 : float(c.y0) + 0.5f,
                  y1 = c.y1 == h ? float(h) : float(c.y1) - 0.5f;
      if (x1 > x0 && y1 > y0)
        out.coreX0 = x0 / float(w), out.coreX1 = x1 / float(w), out.coreY0 = y0 / float(h),
        out.coreY1 = y1 / float(h);
    }
    // Samples past half a texel outside the rows that show read none of them.
    const RowRange& c = rows;
    out.contentV0 = c.first == 0 ? -kOpen : (float(c.first) - 0.5f) * sv;
    out.contentV1 = c.last == h ? kOpen : (float(c.last) + 0.5f) * sv;
    pixels_ += size_t(w) * h;
    return true;
  }
  // On shared pages the gutter is cleared around every sprite: texels beside it are always
  // transparent, whatever a fresh texture holds.
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x - kGutter, r.y - kGutter, gw, kGutter, GL_RGBA,
                  GL_UNSIGNED_BYTE, kClear);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x - kGutter, r.y + h, gw, kGutter, GL_RGBA, GL_UNSIGNED_BYTE,
                  kClear);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x - kGutter, r.y, kGutter, h, GL_RGBA, GL_UNSIGNED_BYTE,
                  kClear);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x + w, r.y, kGutter, h, GL_RGBA, GL_UNSIGNED_BYTE, kClear);
  pixels_ += size_t(gw) * (h + 2 * kGutter);
  return true;
}

const TexRegion& SpriteAtlas::solid(TexRegion& slot, unsigned char r, unsigned char g,
                                    unsigned char b) {
  if (slot.texture == 0) {
    if (loadedDensity_ == 0) loadedDensity_ = density_;
    unsigned char px[kSolidSize * kSolidSize * 4];
    for (size_t i = 0; i < sizeof px; i += 4) {
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      px[i + 3] = 255;
    }
    place(px, kSolidSize, kSolidSize, slot);
    // Sample the middle of the block so filtering never reaches the gutter.
    const float cu = (slot.u0 + slot.u1) * 0.5f, cv = (slot.v0 + slot.v1) * 0.5f;
    slot = {slot.texture, cu, cv, cu, cv};
  }
  return slot;
}

const TexRegion& SpriteAtlas::white() {
  return solid(white_, 255, 255, 255);
}

const TexRegion& SpriteAtlas::region(std::string_view id) {
  if (auto it = regions_.find(std::string(id)); it != regions_.end()) return it->second;
  if (loadedDensity_ == 0) loadedDensity_ = density_;
  TexRegion r = load(id);
  return regions_.emplace(std::string(id), r).first->second;
}

void SpriteAtlas::rasterSize(const SpriteInfo& info, int& w, int& h) const {
  float d = density_;
  const float sw = float(Screen::width()), sh = float(Screen::height());
  // Backgrounds: the sampler's scaling is invisible on their soft shapes, and each one at full
  // density costs as much as a whole atlas page.
  if (sw > 0 && sh > 0 && info.width * d >= 0.95f * sw && info.height * d >= 0.5f * sh)
    d *= kBackdropScale;
  const int maxSide = kMaxTexture - 2 * kGutter;
  w = std::max(1, int(std::lround(info.width * d)));
  h = std::max(1, int(std::lround(info.height * d)));
  if (w > maxSide || h > maxSide) {
    const float k = float(maxSide) / float(std::max(w, h));
    w = std::max(1, int(w * k));
    h = std::max(1, int(h * k));
  }
}

TexRegion SpriteAtlas::load(std::string_view id) {
  auto placeholder = [&](const std::string& why) {
    if (!reported_[std::string(id)]) {
      reported_[std::string(id)] = true;
      Log::error("atlas: sprite '" + std::string(id) + "' " + why + ", drawing a placeholder");
    }
    return solid(magenta_, 255, 0, 255);
  };

  const SpriteInfo* info = Sprites::find(id);
  if (!info) return placeholder("is not in the catalogue");
  if (info->file.empty()) return placeholder("has no image file");
  const std::string path = dir_ + "/" + info->file;
  int w = 1, h = 1;
  rasterSize(*info, w, h);
  const bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
  const int maxSide = kMaxTexture - 2 * kGutter;
  TexRegion r;
  std::string why;
  bool placed = false;
  const bool read = raster_->rasterise(
      path, svg, w, h,
      [&](unsigned char* px, int pw, int ph) {
        if (pw > maxSide || ph > maxSide) {
          why = "is larger than an atlas page";
          return false;
        }
        premultiply(px, size_t(pw) * ph);
        placed = place(px, pw, ph, r);
        if (!placed) why = "does not fit an atlas page";
        return placed;
      },
      why);
  if (!read || !placed) return placeholder(why.empty() ? "cannot be read" : why);
  return r;
}

void SpriteAtlas::preloadAll() {
  if (loadedDensity_ == 0) loadedDensity_ = density_;
  // The white texel is drawn every frame: it must not open a page of its own after the preload.
  white();
  struct Item {
    const SpriteInfo* info;
    int w, h;
  };
  std::vector<Item> todo;
  for (const SpriteInfo* info : Sprites::all()) {
    if (regions_.count(info->id)) continue;
    Item it{info, 1, 1};
    rasterSize(*info, it.w, it.h);
    todo.push_back(it);
  }
  // Tallest first: shelves fill with sprites of one height and waste little below them.
  std::stable_sort(todo.begin(), todo.end(),
                   [](const Item& a, const Item& b) { return a.h != b.h ? a.h > b.h : a.w > b.w; });
  // A dry run over copies of the packers gives the height each new page needs. Rasterised
  // sizes may round up by a pixel, so the plan does too.
  std::vector<ShelfPacker> open;
  for (auto& p : pages_)
    if (!p->dedicated) open.push_back(p->packer);
  const size_t existing = open.size();
  for (const Item& it : todo) {
    if (it.w + 2 * kGutter > pageSize_ / 2 || it.h + 2 * kGutter > pageSize_ / 2) continue;
    const int w = it.w + 1, h = it.h + 1;
    bool done = false;
    for (ShelfPacker& p : open)
      if (p.insert(w, h)) {
        done = true;
        break;
      }
    if (!done) {
      open.emplace_back(pageSize_, pageSize_, kGutter);
      open.back().insert(w, h);
    }
  }
  plannedHeights_.clear();
  for (size_t i = existing; i < open.size(); ++i) plannedHeights_.push_back(open[i].usedHeight());
  for (const Item& it : todo) region(it.info->id);
  plannedHeights_.clear();
}

}  // namespace hh
