#pragma once
// Draws a DrawList with OpenGL ES 2.0 (or WebGL 1): batched textured quads, stencil masks, line
// strips and text, into the letterboxed view. Needs a current GL context.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/gles/draw_cull.h"
#include "backends/gles/viewport.h"
#include "engine/draw_list.h"

namespace hh {

class ProgramStore;
class SpriteAtlas;
class TextSource;

class GlRenderer {
 public:
  // `programs`, when given, keeps linked programs between launches; it outlives the renderer.
  explicit GlRenderer(ProgramStore* programs = nullptr) : programs_(programs) {}
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool init(std::string& error);
  // Forgets its GL objects without deleting them: their context is gone (lost or destroyed), and
  // in the one that replaces it their names may already mean something else.
  void abandon();
  // Draws the list into `box` of a drawable `drawableW` x `drawableH`; the bars stay black. With
  // `area`, only those pixels of the view are drawn (and the bars left as they are): the rest
  // keeps what the drawable holds.
  void draw(const DrawList& list, int drawableW, int drawableH, const ViewBox& box,
            SpriteAtlas& atlas, TextSource& text, const PixelRect* area = nullptr);
  // Loads, for a few milliseconds at most, sprites of items hidden under a splash, as a draw of
  // the list would; for frames that are not drawn because nothing that shows changed.
  void loadHidden(const DrawList& list, SpriteAtlas& atlas);
  // Draw calls of the last draw().
  int drawCalls() const { return drawCalls_; }
  // A debug count of the last draw(): its fragments, one for each pixel each triangle covers
  // (the area of its corners' shape inside the drawn part and its rows), the pixels its clear
  // painted, and the pixels of that part. Fragments over pixels drawn is how many times the
  // shaders painted each pixel.
  double fragments() const { return fragments_; }
  double pixelsCleared() const { return cleared_; }
  double pixelsDrawn() const { return double(clipW_) * double(clipH_); }
  // Whether the draws that give the same pixels for less work are taken (the default): the
  // opaque rows of large sprites without blending, no clear under opaque cover, sprites' quads
  // cut to what their texels show, and no rows drawn where opaque items after them paint over
  // the whole part drawn. Off only to compare.
  void setSavings(bool on) { savings_ = on; }
  // The view's pixels as RGBA, rows top down.
  bool readView(int drawableH, const ViewBox& box, std::vector<uint8_t>& rgba) const;

 private:
  // Solid: untextured (solid rectangles and lines); Normal: tinted sprites and text; Plain:
  // sprites at their own colours.
  enum class Pass : uint8_t { MaskWrite, Normal, Plain, Solid };
  struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  // Window rows (GL, bottom up) [first, last) that a draw may change; the whole view by default.
  struct Rows {
    int first = -(1 << 30), last = 1 << 30;
    bool operator==(const Rows&) const = default;
    bool empty() const { return last <= first; }
  };
  struct State {
    State() = default;
    State(unsigned t, Pass p, MaskInteraction m, bool s)
        : texture(t), pass(p), mask(m), screen(s) {}
    unsigned texture = 0;
    Pass pass = Pass::Normal;
    MaskInteraction mask = MaskInteraction::None;
    bool screen = false;
    // Drawn without blending: every pixel it covers is opaque.
    bool opaque = false;
    Rows rows;
    // Window columns [first, last) it may change, the same way.
    Rows cols;
    bool operator==(const State&) const = default;
  };

  // Window rows a quad shows between texture rows v0 and v1 of its sprite, grown by `grow`
  // pixels at each end (shrunk when negative); ends open past the sprite's edges land far
  // outside the view. For quads whose rows are the sprite's rows (no rotation).
  Rows textureRows(const Affine2& m, const struct TexRegion& r, bool flipY, bool screen, float v0,
                   float v1, float grow) const;
  // Window rows, and the columns [x0, x1) between which an item paints them opaque whatever lies
  // under it (an edge column may be covered only in part); rows empty when it has none.
  struct Cover {
    Rows rows{0, 0};
    float x0 = 0, x1 = 0;
  };
  Cover opaqueCover(const DrawItem& it, SpriteAtlas& atlas) const;
  // Window rows and columns of the part drawn that opaque items paint over whatever lies under.
  struct Hidden {
    Rows rows{0, 0}, cols{0, 0};
    long area() const {
      return long(std::max(0, rows.last - rows.first)) * std::max(0, cols.last - cols.first);
    }
  };
  // Whether the hidden rectangle holds all of the part drawn.
  bool hidesPart(const Hidden& h) const;
  // A quad in state `s`, but not over the rectangle that items after the current one hide.
  void visibleQuad(State s, const Affine2& m, const struct TexRegion& r, Color c, bool flipX,
                   bool flipY);
  void setState(const State& s);
  void reserve(size_t vertices);
  void flush();
  // Writes `bytes` into `buffer` past what this frame wrote there already; the byte offset.
  size_t upload(unsigned target, unsigned buffer, size_t& capacity, size_t& used, const void* data,
                size_t bytes);
  void quad(const Affine2& m, const struct TexRegion& r, Color c, bool flipX, bool flipY);
  // A sprite quad; the rows of its opaque band, where it has one, drawn without blending.
  void sprite(const DrawQuad& q, const struct TexRegion& r, State s);
  void strip(const DrawLine& line, const struct TexRegion& white);
  // Adds to fragments_ the pixels that a quad (its 4 vertices from `first` on) or a strip of `n`
  // vertices covers inside the drawn part and the rows of the state it is drawn in.
  void countFragments(size_t first, size_t n, bool quad);
  void text(const DrawText& t, TextSource& cache);
  // Whether opaque sprites side by side from item `first` on cover the whole view, so that no
  // pixel of the clear colour would show.
  bool viewCovered(const DrawList& list, size_t first, SpriteAtlas& atlas);
  // Compiles the mask program the first time a frame needs it; false if it does not compile.
  bool maskProgramReady();
  // Loads sprites of items [0, end) not loaded yet, for a few milliseconds at most.
  void loadHidden(const DrawList& list, size_t end, SpriteAtlas& atlas);

  ProgramStore* programs_ = nullptr;
  unsigned program_ = 0, solidProgram_ = 0, plainProgram_ = 0, maskProgram_ = 0;
  bool maskFailed_ = false;
  int projLoc_ = -1, solidProjLoc_ = -1, plainProjLoc_ = -1, maskProjLoc_ = -1;
  // One vertex and one index buffer, orphaned once a frame and filled batch after batch.
  unsigned vbo_ = 0, ibo_ = 0;
  size_t vboCapacity_ = 0, iboCapacity_ = 0, vboUsed_ = 0, iboUsed_ = 0;
  std::vector<Vertex> verts_;
  std::vector<uint16_t> indices_;
  State state_;
  bool stateSet_ = false;
  // What GL was last told of blending and of the scissor's rows this frame.
  bool blendOff_ = false;
  Rows scissorRows_, scissorCols_;
  bool savings_ = true;
  // The view's box in window pixels (GL, bottom up), and the part of it this frame draws.
  int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
  int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
  float worldProj_[4] = {1, 1, 0, 0};
  float screenProj_[4] = {1, -1, -1, 1};
  // For each item of this draw from the first shown, the rectangle of the part drawn that opaque
  // items after it paint over (the largest one); that of the item being drawn.
  std::vector<Hidden> hidden_;
  Hidden hiddenNow_;
  int drawCalls_ = 0;
  double fragments_ = 0, cleared_ = 0;
  long drawsDone_ = 0;
};

}  // namespace hh
