// OpenGL ES 2.0 renderer of the SDL and web backends:
// - one dynamic vertex and index buffer, orphaned once a frame and filled batch after batch;
//   batches break only on texture, pass, mask, space, blending or scissor rows
// - premultiplied alpha everywhere: textures are premultiplied on upload, colours when batched
// - tint and alpha per vertex; sprites at their own colours through a program that reads the
//   texture alone
// - large sprites (a texture of their own) drawn over the rows that show only, their opaque rows
//   without blending, through the scissor: the same vertices, so the same pixels
// - opaque solids without blending; no clear under opaque sprites that cover the view
// - solid rectangles and lines through a program that samples no texture
// - stencil masks: every mask shape drawn into the stencil first with an alpha test, then
//   items test stencil == 1 (visible inside), == 0 (visible outside) or not at all
// - line strips drawn as triangle strips with per-vertex colour
// - world items through the camera's view, UI items through a pixel projection (y down)
// - text quads from the text cache
// - letterboxed view with black bars, read back of the view for screenshots
// - the mask program compiled on the first frame with a mask
// - programs kept by the backend's program store between launches, where it has one
// - items under an opaque full-screen rectangle (a loading splash) not drawn; their sprites
//   load a few a frame meanwhile

#include "backends/gles/gl_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "backends/gles/draw_cull.h"
#include "backends/gles/gl.h"
#include "backends/gles/program_store.h"
#include "backends/gles/sprite_atlas.h"
#include "backends/gles/text_source.h"
#include "platform/log.h"

namespace hh {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

// Every fragment shader's first lines: high precision where the GPU has it.
#define HH_FRAGMENT_PRECISION                                                                      \
  "\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n" \
  "#endif\n"

const char* kFragmentShader = HH_FRAGMENT_PRECISION R"(uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// Sprites at their own colours (a white, opaque tint): the texture alone.
const char* kPlainFragmentShader = HH_FRAGMENT_PRECISION R"(uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv);
}
)";

const char* kSolidFragmentShader = HH_FRAGMENT_PRECISION R"(varying vec4 v_color;
void main() {
  gl_FragColor = v_color;
}
)";

// Mask shapes: texels below the cutoff are not part of the mask.
const char* kMaskFragmentShader = HH_FRAGMENT_PRECISION R"(uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  vec4 c = texture2D(u_tex, v_uv) * v_color;
  if (c.a < 0.2) discard;
  gl_FragColor = c;
}
)";
#undef HH_FRAGMENT_PRECISION

constexpr int kPos = 0, kUV = 1, kColor = 2;
constexpr size_t kMaxVertices = 65535;
// First size of each buffer; they grow to what the busiest frame needs.
constexpr size_t kFirstBufferBytes = 64 * 1024;
// Time a frame spends loading sprites hidden under a splash.
constexpr std::chrono::milliseconds kHiddenLoadBudget{4};

GLuint compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, kPos, "a_pos");
  glBindAttribLocation(p, kUV, "a_uv");
  glBindAttribLocation(p, kColor, "a_color");
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  glUseProgram(p);
  if (GLint tex = glGetUniformLocation(p, "u_tex"); tex >= 0) glUniform1i(tex, 0);
  return p;
}

// A program kept from an earlier launch when the store has one, else compiled and then kept.
GLuint build(const char* vs, const char* fs, ProgramStore* store, std::string& error) {
  const std::string sources = store ? std::string(vs) + '\n' + fs : std::string();
  if (store) {
    GLuint p = glCreateProgram();
    if (store->load(p, sources)) {
      glUseProgram(p);
      glUniform1i(glGetUniformLocation(p, "u_tex"), 0);
      return p;
    }
    glDeleteProgram(p);
  }
  const GLuint p = link(vs, fs, error);
  if (p && store) store->store(p, sources);
  // The compiler's tables (megabytes on some drivers) are let go until the next compile.
  glReleaseShaderCompiler();
  return p;
}

uint8_t unit(float v) {
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

GlRenderer::~GlRenderer() {
  if (program_) glDeleteProgram(program_);
  if (solidProgram_) glDeleteProgram(solidProgram_);
  if (plainProgram_) glDeleteProgram(plainProgram_);
  if (maskProgram_) glDeleteProgram(maskProgram_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

void GlRenderer::abandon() {
  program_ = solidProgram_ = plainProgram_ = maskProgram_ = vbo_ = ibo_ = 0;
  vboCapacity_ = iboCapacity_ = 0;
  stateSet_ = false;
}

bool GlRenderer::init(std::string& error) {
  // A new context: the mask program is compiled again when first needed.
  maskProgram_ = 0;
  maskFailed_ = false;
  program_ = build(kVertexShader, kFragmentShader, programs_, error);
  if (!program_) return false;
  projLoc_ = glGetUniformLocation(program_, "u_proj");
  solidProgram_ = build(kVertexShader, kSolidFragmentShader, programs_, error);
  if (!solidProgram_) return false;
  solidProjLoc_ = glGetUniformLocation(solidProgram_, "u_proj");
  plainProgram_ = build(kVertexShader, kPlainFragmentShader, programs_, error);
  if (!plainProgram_) return false;
  plainProjLoc_ = glGetUniformLocation(plainProgram_, "u_proj");
  vboCapacity_ = iboCapacity_ = 0;
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  verts_.reserve(4096);
  indices_.reserve(6144);
  return true;
}

bool GlRenderer::maskProgramReady() {
  if (maskProgram_ || maskFailed_) return maskProgram_ != 0;
  std::string error;
  maskProgram_ = build(kVertexShader, kMaskFragmentShader, programs_, error);
  if (!maskProgram_) {
    maskFailed_ = true;
    Log::error("renderer: " + error + "; masks will not clip");
    return false;
  }
  maskProjLoc_ = glGetUniformLocation(maskProgram_, "u_proj");
  return true;
}

void GlRenderer::setState(const State& s) {
  if (stateSet_ && s == state_) return;
  flush();
  state_ = s;
  stateSet_ = true;
}

void GlRenderer::reserve(size_t n) {
  if (verts_.size() + n > kMaxVertices) flush();
}

size_t GlRenderer::upload(unsigned target, unsigned buffer, size_t& capacity, size_t& used,
                          const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  // A full buffer is orphaned (the driver keeps the old storage for draws still reading it) and
  // grows if one batch would not fit.
  if (used == 0 || used + bytes > capacity) {
    if (bytes > capacity) capacity = std::max({bytes, capacity * 2, kFirstBufferBytes});
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    used = 0;
  }
  glBufferSubData(target, GLintptr(used), GLsizeiptr(bytes), data);
  const size_t at = used;
  // Every batch starts on a 4-byte boundary, as vertex attributes must.
  used += (bytes + 3) & ~size_t(3);
  return at;
}

void GlRenderer::flush() {
  if (indices_.empty()) {
    verts_.clear();
    return;
  }
  const bool mask = state_.pass == Pass::MaskWrite, solid = state_.pass == Pass::Solid;
  const bool plain = state_.pass == Pass::Plain;
  glUseProgram(mask ? maskProgram_ : solid ? solidProgram_ : plain ? plainProgram_ : program_);
  glUniform4fv(mask    ? maskProjLoc_
               : solid ? solidProjLoc_
               : plain ? plainProjLoc_
                       : projLoc_,
               1, state_.screen ? screenProj_ : worldProj_);
  if (mask) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  } else {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (state_.mask == MaskInteraction::None) {
      glDisable(GL_STENCIL_TEST);
    } else {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, state_.mask == MaskInteraction::VisibleInsideMask ? 1 : 0, 0xFF);
    }
  }
  if (state_.opaque != blendOff_) {
    if (state_.opaque)
      glDisable(GL_BLEND);
    else
      glEnable(GL_BLEND);
    blendOff_ = state_.opaque;
  }
  if (!(state_.rows == scissorRows_) || !(state_.cols == scissorCols_)) {
    const int lo = std::max(state_.rows.first, clipY_);
    const int hi = std::min(state_.rows.last, clipY_ + clipH_);
    const int left = std::max(state_.cols.first, clipX_);
    const int right = std::min(state_.cols.last, clipX_ + clipW_);
    glScissor(left, lo, std::max(0, right - left), std::max(0, hi - lo));
    scissorRows_ = state_.rows;
    scissorCols_ = state_.cols;
  }
  if (!solid) glBindTexture(GL_TEXTURE_2D, state_.texture);
  const size_t vat = upload(GL_ARRAY_BUFFER, vbo_, vboCapacity_, vboUsed_, verts_.data(),
                            verts_.size() * sizeof(Vertex));
  const size_t iat = upload(GL_ELEMENT_ARRAY_BUFFER, ibo_, iboCapacity_, iboUsed_, indices_.data(),
                            indices_.size() * sizeof(uint16_t));
  glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(vat + offsetof(Vertex, x)));
  glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(vat + offsetof(Vertex, u)));
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(vat + offsetof(Vertex, r)));
  glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(iat));
  ++drawCalls_;
  verts_.clear();
  indices_.clear();
}

void GlRenderer::quad(const Affine2& m, const TexRegion& r, Color c, bool flipX, bool flipY) {
  reserve(4);
  const float u0 = flipX ? r.u1 : r.u0, u1 = flipX ? r.u0 : r.u1;
  // Local y up: the top edge (y = +0.5) shows the image's first row (v0).
  const float top = flipY ? r.v1 : r.v0, bottom = flipY ? r.v0 : r.v1;
  const uint8_t a = unit(c.a);
  const uint8_t cr = unit(c.r * c.a), cg = unit(c.g * c.a), cb = unit(c.b * c.a);
  const auto base = uint16_t(verts_.size());
  const Vec2 p0 = m.apply({-0.5f, -0.5f}), p1 = m.apply({0.5f, -0.5f});
  const Vec2 p2 = m.apply({0.5f, 0.5f}), p3 = m.apply({-0.5f, 0.5f});
  verts_.push_back({p0.x, p0.y, u0, bottom, cr, cg, cb, a});
  verts_.push_back({p1.x, p1.y, u1, bottom, cr, cg, cb, a});
  verts_.push_back({p2.x, p2.y, u1, top, cr, cg, cb, a});
  verts_.push_back({p3.x, p3.y, u0, top, cr, cg, cb, a});
  const uint16_t idx[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                           base, uint16_t(base + 2), uint16_t(base + 3)};
  indices_.insert(indices_.end(), idx, idx + 6);
  countFragments(base, 4, true);
}

namespace {

// Area of the convex polygon `p` (n corners, room for 4 more) inside [x0, x1) x [y0, y1).
float areaInside(std::array<Vec2, 8>& p, size_t n, float x0, float y0, float x1, float y1) {
  std::array<Vec2, 8> q{};
  // Each edge of the rectangle keeps the part of the polygon on its inner side.
  auto cut = [&](auto inside, auto cross) {
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = p[i], b = p[(i + 1) % n];
      if (inside(a)) q[m++] = a;
      if (inside(a) != inside(b)) q[m++] = cross(a, b);
    }
    p = q;
    n = m;
  };
  auto atX = [](float x) {
    return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](float y) {
    return [y](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  cut([&](Vec2 v) { return v.x >= x0; }, atX(x0));
  cut([&](Vec2 v) { return v.x <= x1; }, atX(x1));
  cut([&](Vec2 v) { return v.y >= y0; }, atY(y0));
  cut([&](Vec2 v) { return v.y <= y1; }, atY(y1));
  float twice = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

}  // namespace

void GlRenderer::countFragments(size_t first, size_t n, bool quad) {
  const float* proj = state_.screen ? screenProj_ : worldProj_;
  const float sx = proj[0] * 0.5f * float(viewW_);
  const float ox = float(viewX_) + (proj[2] + 1) * 0.5f * float(viewW_);
  const float sy = proj[1] * 0.5f * float(viewH_);
  const float oy = float(viewY_) + (proj[3] + 1) * 0.5f * float(viewH_);
  auto at = [&](size_t i) { return Vec2{verts_[i].x * sx + ox, verts_[i].y * sy + oy}; };
  const float x0 = float(std::max(state_.cols.first, clipX_));
  const float x1 = float(std::min(state_.cols.last, clipX_ + clipW_));
  const float y0 = float(std::max(state_.rows.first, clipY_));
  const float y1 = float(std::min(state_.rows.last, clipY_ + clipH_));
  if (!(x1 > x0 && y1 > y0)) return;
  std::array<Vec2, 8> p{};
  if (quad) {
    for (size_t i = 0; i < 4; ++i) p[i] = at(first + i);
    fragments_ += double(areaInside(p, 4, x0, y0, x1, y1));
    return;
  }
  // A strip's triangles each take the two vertices before their last.
  for (size_t i = first + 2; i < first + n; ++i) {
    p[0] = at(i - 2), p[1] = at(i - 1), p[2] = at(i);
    fragments_ += double(areaInside(p, 3, x0, y0, x1, y1));
  }
}

namespace {
// Two pixels of margin: the rasteriser's and the sampler's rounding stay on the safe side.
constexpr float kMargin = 2;
}  // namespace

void GlRenderer::sprite(const DrawQuad& q, const TexRegion& r, State s) {
  const Affine2& m = q.transform;
  const float top = q.flipY ? r.v1 : r.v0, bottom = q.flipY ? r.v0 : r.v1;
  constexpr float kOpen = 1e8f;
  const bool trimmed = r.trimX0 > 0 || r.trimX1 < 1;
  const bool banded =
      r.opaqueV0 <= r.opaqueV1 || r.contentV0 > -kOpen || r.contentV1 < kOpen || trimmed;
  // Bands are sets of rows only while the quad's rows are the sprite's rows (no rotation).
  if (!savings_ || !banded || m.b != 0 || m.d == 0 || top == bottom) {
    visibleQuad(s, m, r, q.color, q.flipX, q.flipY);
    return;
  }
  const float* proj = s.screen ? screenProj_ : worldProj_;
  // Window y of the quad's local y.
  auto windowY = [&](float ly) {
    const float ndc = (m.d * ly + m.ty) * proj[1] + proj[3];
    return float(viewY_) + (ndc + 1) * 0.5f * float(viewH_);
  };
  auto rowsOf = [&](float v0, float v1, float grow) {
    return textureRows(m, r, q.flipY, s.screen, v0, v1, grow);
  };
  const Rows content = rowsOf(r.contentV0, r.contentV1, kMargin);
  // Columns outside the trimmed part read transparent texels only: the scissor leaves them out
  // (the same vertices, so the same pixels inside).
  if (trimmed && m.c == 0) {
    auto windowX = [&](float fx) {
      const float lx = q.flipX ? 0.5f - fx : fx - 0.5f;
      return float(viewX_) + ((m.a * lx + m.tx) * proj[0] + proj[2] + 1) * 0.5f * float(viewW_);
    };
    const float xa = windowX(r.trimX0), xb = windowX(r.trimX1);
    s.cols = {int(std::floor(std::min(xa, xb) - kMargin)),
              int(std::ceil(std::max(xa, xb) + kMargin))};
  }
  // Nothing shows through the opaque band only while the quad's colour is opaque.
  const Rows band = r.opaqueV0 <= r.opaqueV1 && q.color.a >= 1.0f
                        ? rowsOf(r.opaqueV0, r.opaqueV1, -kMargin)
                        : Rows{0, 0};
  float qa = windowY(-0.5f), qb = windowY(0.5f);
  if (qa > qb) std::swap(qa, qb);
  const bool below = float(band.first) > qa, above = float(band.last) < qb;
  // Thin bands are not worth the two extra draws.
  constexpr int kMinRows = 16;
  if (band.last - band.first < kMinRows) {
    s.rows = content;
  } else if (!below && !above) {
    s.opaque = true;
  } else {
    if (below && band.first > content.first) {
      s.rows = {content.first, band.first};
      visibleQuad(s, m, r, q.color, q.flipX, q.flipY);
    }
    if (above && band.last < content.last) {
      s.rows = {band.last, content.last};
      visibleQuad(s, m, r, q.color, q.flipX, q.flipY);
    }
    s.rows = band;
    s.opaque = true;
  }
  visibleQuad(s, m, r, q.color, q.flipX, q.flipY);
}

GlRenderer::Rows GlRenderer::textureRows(const Affine2& m, const TexRegion& r, bool flipY,
                                         bool screen, float v0, float v1, float grow) const {
  const float* proj = screen ? screenProj_ : worldProj_;
  const float top = flipY ? r.v1 : r.v0, bottom = flipY ? r.v0 : r.v1;
  // Window y of the quad's local y (its top edge, y = +0.5, shows the texture's row `top`).
  auto windowY = [&](float ly) {
    const float ndc = (m.d * ly + m.ty) * proj[1] + proj[3];
    return float(viewY_) + (ndc + 1) * 0.5f * float(viewH_);
  };
  const float lo = float(viewY_) - 16, hi = float(viewY_ + viewH_) + 16;
  float ya = std::clamp(windowY((v0 - bottom) / (top - bottom) - 0.5f), lo, hi);
  float yb = std::clamp(windowY((v1 - bottom) / (top - bottom) - 0.5f), lo, hi);
  if (ya > yb) std::swap(ya, yb);
  return Rows{int(std::ceil(ya - grow - 0.5f)), int(std::floor(yb + grow - 0.5f)) + 1};
}

GlRenderer::Cover GlRenderer::opaqueCover(const DrawItem& it, SpriteAtlas& atlas) const {
  const DrawQuad& q = it.quad;
  const Affine2& m = q.transform;
  if (!savings_ || it.kind != DrawItem::Kind::Quad ||
      (!it.screenSpace && q.mask != MaskInteraction::None) || !(q.color.a >= 1.0f) || m.b != 0 ||
      m.c != 0 || m.a == 0 || m.d == 0)
    return {};
  const float* proj = it.screenSpace ? screenProj_ : worldProj_;
  auto windowX = [&](float lx) {
    return float(viewX_) + ((m.a * lx + m.tx) * proj[0] + proj[2] + 1) * 0.5f * float(viewW_);
  };
  Cover c{{0, 0}, std::min(windowX(-0.5f), windowX(0.5f)), std::max(windowX(-0.5f), windowX(0.5f))};
  // The quad's own rows.
  c.rows = textureRows(m, TexRegion{0, 0, 0, 1, 1}, false, it.screenSpace, 0, 1, -kMargin);
  if (q.sprite.empty()) return c;
  const TexRegion& r = atlas.region(q.sprite);
  // The opaque core, where it covers more than the band would.
  auto windowY = [&](float ly) {
    return float(viewY_) + ((m.d * ly + m.ty) * proj[1] + proj[3] + 1) * 0.5f * float(viewH_);
  };
  if (r.coreX1 > r.coreX0) {
    const float lx0 = q.flipX ? 0.5f - r.coreX1 : r.coreX0 - 0.5f;
    const float lx1 = q.flipX ? 0.5f - r.coreX0 : r.coreX1 - 0.5f;
    const float ly0 = q.flipY ? r.coreY0 - 0.5f : 0.5f - r.coreY1;
    const float ly1 = q.flipY ? r.coreY1 - 0.5f : 0.5f - r.coreY0;
    const float ya = std::min(windowY(ly0), windowY(ly1)),
                yb = std::max(windowY(ly0), windowY(ly1));
    Cover core{{int(std::ceil(ya + kMargin - 0.5f)), int(std::floor(yb - kMargin - 0.5f)) + 1},
               std::min(windowX(lx0), windowX(lx1)) + kMargin,
               std::max(windowX(lx0), windowX(lx1)) - kMargin};
    const Rows own = c.rows;
    const Rows band =
        r.opaqueV0 <= r.opaqueV1 && r.v0 != r.v1
            ? textureRows(m, r, q.flipY, it.screenSpace, r.opaqueV0, r.opaqueV1, -kMargin)
            : Rows{0, 0};
    const Rows bandRows{std::max(own.first, band.first), std::min(own.last, band.last)};
    const float coreArea =
        float(std::max(0, core.rows.last - core.rows.first)) * std::max(0.0f, core.x1 - core.x0);
    const float bandArea = float(std::max(0, bandRows.last - bandRows.first)) * (c.x1 - c.x0);
    if (coreArea > bandArea) return core;
  }
  if (!(r.opaqueV0 <= r.opaqueV1) || r.v0 == r.v1) return {};
  // The band reads opaque texels over the whole width of the sprite (a trimmed quad covers all
  // of its rows still, as they hold no transparent texel); one open to an edge runs on past it,
  // but the quad ends there.
  const Rows band = textureRows(m, r, q.flipY, it.screenSpace, r.opaqueV0, r.opaqueV1, -kMargin);
  c.rows = {std::max(c.rows.first, band.first), std::min(c.rows.last, band.last)};
  return c;
}

bool GlRenderer::hidesPart(const Hidden& h) const {
  return h.rows.first <= clipY_ && h.rows.last >= clipY_ + clipH_ && h.cols.first <= clipX_ &&
         h.cols.last >= clipX_ + clipW_;
}

void GlRenderer::visibleQuad(State s, const Affine2& m, const TexRegion& r, Color c, bool flipX,
                             bool flipY) {
  const Hidden h = hiddenNow_;
  const Rows rows = s.rows;
  // The quad's columns and rows, from its corners.
  const float* proj = s.screen ? screenProj_ : worldProj_;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (Vec2 p : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
    const Vec2 w = m.apply(p);
    const float x = float(viewX_) + (w.x * proj[0] + proj[2] + 1) * 0.5f * float(viewW_);
    const float y = float(viewY_) + (w.y * proj[1] + proj[3] + 1) * 0.5f * float(viewH_);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (h.area() == 0 || rows.last <= h.rows.first || rows.first >= h.rows.last ||
      x1 <= float(h.cols.first) || x0 >= float(h.cols.last)) {
    setState(s);
    quad(m, r, c, flipX, flipY);
    return;
  }
  // What shows below the hidden rows and what shows above them, whole; in them, what shows left
  // and right of the hidden columns.
  if (rows.first < h.rows.first && y0 < float(h.rows.first)) {
    s.rows = {rows.first, h.rows.first};
    setState(s);
    quad(m, r, c, flipX, flipY);
  }
  if (rows.last > h.rows.last && y1 > float(h.rows.last)) {
    s.rows = {h.rows.last, rows.last};
    setState(s);
    quad(m, r, c, flipX, flipY);
  }
  s.rows = {std::max(rows.first, h.rows.first), std::min(rows.last, h.rows.last)};
  constexpr int kOpen = 1 << 30;
  const Rows own = s.cols;
  for (Rows cols : {Rows{-kOpen, h.cols.first}, Rows{h.cols.last, kOpen}}) {
    cols = {std::max(cols.first, own.first), std::min(cols.last, own.last)};
    if (cols.last <= clipX_ || cols.first >= clipX_ + clipW_ || cols.empty()) continue;
    s.cols = cols;
    setState(s);
    quad(m, r, c, flipX, flipY);
  }
}

void GlRenderer::strip(const DrawLine& line, const TexRegion& white) {
  const size_t n = line.strip.size();
  if (n < 3) return;
  // A strip too long for one batch goes in pieces that share their joining pair.
  constexpr size_t kChunk = 4096;
  for (size_t start = 0; start + 2 < n; start += kChunk - 2) {
    const size_t end = std::min(n, start + kChunk);
    reserve(end - start);
    const auto base = uint16_t(verts_.size());
    for (size_t i = start; i < end; ++i) {
      const Color c = i < line.colors.size() ? line.colors[i] : Color{};
      verts_.push_back({line.strip[i].x, line.strip[i].y, white.u0, white.v0, unit(c.r * c.a),
                        unit(c.g * c.a), unit(c.b * c.a), unit(c.a)});
    }
    for (size_t i = 0; i + 2 < end - start; ++i) {
      indices_.push_back(uint16_t(base + i));
      indices_.push_back(uint16_t(base + i + 1));
      indices_.push_back(uint16_t(base + i + 2));
    }
    countFragments(base, end - start, false);
    if (end == n) break;
  }
}

void GlRenderer::text(const DrawText& t, TextSource& cache) {
  const Rect& r = t.screenRect;
  const int wrap = int(std::max(0.0f, r.maxX - r.minX) + 0.5f);
  const TextTexture* tex = cache.get(t.text, int(t.pixelSize + 0.5f), wrap, t.align);
  if (!tex) return;
  setState({tex->texture, Pass::Normal, MaskInteraction::None, true});
  const float w = float(tex->width), h = float(tex->height);
  float x = t.align == 0 ? r.minX : t.align == 2 ? r.maxX - w : (r.minX + r.maxX - w) * 0.5f;
  float y = (r.minY + r.maxY - h) * 0.5f;
  // Whole pixels keep glyphs crisp.
  x = float(int(x + (x >= 0 ? 0.5f : -0.5f)));
  y = float(int(y + (y >= 0 ? 0.5f : -0.5f)));
  const TexRegion whole{tex->texture, 0, 0, 1, 1};
  // The unit square mapped to (x, y)-(x + w, y + h) with y down.
  quad({w, 0, 0, -h, x + w * 0.5f, y + h * 0.5f}, whole, t.color, false, false);
}

void GlRenderer::draw(const DrawList& list, int dw, int dh, const ViewBox& box, SpriteAtlas& atlas,
                      TextSource& cache, const PixelRect* area) {
  drawCalls_ = 0;
  fragments_ = cleared_ = 0;
  stateSet_ = false;
  verts_.clear();
  indices_.clear();

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  // An opaque rectangle over the whole view is a clear of its colour, and hides what is under it.
  size_t first = firstShownItem(list);
  Color clear = list.clear;
  if (first < list.items.size() &&
      coversScreen(list.items[first], list.screenWidth, list.screenHeight)) {
    clear = list.items[first].quad.color;
    ++first;
  }
  // Masks clip world items; under a splash none may be left to clip. Without masks the stencil
  // is neither cleared nor read.
  const bool masked = !list.masks.empty() &&
                      std::any_of(list.items.begin() + ptrdiff_t(first), list.items.end(),
                                  [](const DrawItem& it) { return !it.screenSpace; }) &&
                      maskProgramReady();
  const GLbitfield stencil = masked ? GL_STENCIL_BUFFER_BIT : 0;
  glClearStencil(0);
  // GL's origin is the bottom left of the drawable.
  const int glY = dh - box.y - box.h;
  const bool bars = box.x > 0 || box.y > 0 || box.w < dw || box.h < dh;
  glViewport(0, 0, dw, dh);
  if (bars && !area) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | stencil);
  }
  glViewport(box.x, glY, box.w, box.h);
  viewX_ = box.x, viewY_ = glY, viewW_ = box.w, viewH_ = box.h;
  clipX_ = box.x, clipY_ = glY, clipW_ = box.w, clipH_ = box.h;
  if (area) {
    clipX_ = box.x + std::clamp(area->x0, 0, box.w);
    clipW_ = std::clamp(area->x1, 0, box.w) - (clipX_ - box.x);
    clipY_ = glY + box.h - std::clamp(area->y1, 0, box.h);
    clipH_ = glY + box.h - std::clamp(area->y0, 0, box.h) - clipY_;
    clipW_ = std::max(0, clipW_), clipH_ = std::max(0, clipH_);
  }
  glScissor(clipX_, clipY_, clipW_, clipH_);
  scissorRows_ = scissorCols_ = {};
  glEnable(GL_SCISSOR_TEST);
  glClearColor(clear.r, clear.g, clear.b, 1);
  const float vw = std::max(1e-6f, list.view.maxX - list.view.minX);
  const float vh = std::max(1e-6f, list.view.maxY - list.view.minY);
  worldProj_[0] = 2 / vw;
  worldProj_[1] = 2 / vh;
  worldProj_[2] = -1 - list.view.minX * worldProj_[0];
  worldProj_[3] = -1 - list.view.minY * worldProj_[1];
  const float sw = float(std::max(1, list.screenWidth)), sh = float(std::max(1, list.screenHeight));
  screenProj_[0] = 2 / sw;
  screenProj_[1] = -2 / sh;
  screenProj_[2] = -1;
  screenProj_[3] = 1;
  // From the last item back: the rows of the drawn part that opaque items across all of it paint
  // over, kept as one run (the one that hides more of the part when two don't touch).
  const size_t count = list.items.size() - std::min(first, list.items.size());
  hidden_.resize(count);
  Hidden hidden;
  const Rows part{clipY_, clipY_ + clipH_};
  auto within = [&](Rows r) {
    return std::max(0, std::min(r.last, part.last) - std::max(r.first, part.first));
  };
  // Covers seen so far, which others beside them may join.
  constexpr size_t kPieces = 4;
  std::array<Cover, kPieces> pieces;
  size_t pieceCount = 0;
  for (size_t k = count; k-- > 0;) {
    hidden_[k] = hidden;
    Cover c = opaqueCover(list.items[first + k], atlas);
    if (within(c.rows) == 0) continue;
    // Covers that touch side by side cover the rows they share across both.
    for (size_t p = 0; p < pieceCount; ++p) {
      const Cover& o = pieces[p];
      const Rows shared{std::max(c.rows.first, o.rows.first), std::min(c.rows.last, o.rows.last)};
      if (c.x0 <= o.x1 && o.x0 <= c.x1 && within(shared) > 0)
        c = {shared, std::min(c.x0, o.x0), std::max(c.x1, o.x1)};
    }
    pieces[pieceCount < kPieces ? pieceCount++ : k % kPieces] = c;
    // The columns whose centres it holds, with room for rounding, within the part.
    constexpr float kCentre = 0.5f, kRounding = 0.25f;
    Hidden h{{std::max(c.rows.first, part.first), std::min(c.rows.last, part.last)},
             {std::max(int(std::ceil(c.x0 - kCentre + kRounding)), clipX_),
              std::min(int(std::floor(c.x1 - kCentre - kRounding)) + 1, clipX_ + clipW_)}};
    if (h.area() == 0) continue;
    // Over the same columns, rows that touch join; else the larger is kept.
    if (h.cols == hidden.cols && h.rows.first <= hidden.rows.last &&
        hidden.rows.first <= h.rows.last)
      h.rows = {std::min(h.rows.first, hidden.rows.first), std::max(h.rows.last, hidden.rows.last)};
    if (h.area() > hidden.area()) hidden = h;
  }
  // Without bars one clear paints the view (and resets the stencil for masks); none of the clear
  // colour shows where opaque sprites cover the view or every row of the part drawn.
  const bool covered = hidesPart(hidden);
  const GLbitfield colour = covered || viewCovered(list, first, atlas) ? 0 : GL_COLOR_BUFFER_BIT;
  if (const GLbitfield bits = bars && !area ? colour : colour | stencil) glClear(bits);
  if (colour) cleared_ = pixelsDrawn();

  glEnable(GL_BLEND);
  blendOff_ = false;
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Each frame fills the buffers from their start, into fresh storage.
  vboUsed_ = iboUsed_ = 0;
  glActiveTexture(GL_TEXTURE0);
  glEnableVertexAttribArray(kPos);
  glEnableVertexAttribArray(kUV);
  glEnableVertexAttribArray(kColor);

  const TexRegion& white = atlas.white();
  auto regionOf = [&](const std::string& sprite) -> const TexRegion& {
    return sprite.empty() ? white : atlas.region(sprite);
  };

  // The very first frame goes out as soon as it can.
  if (first > 0 && drawsDone_ > 0) loadHidden(list, first - 1, atlas);
  ++drawsDone_;
  if (masked)
    for (const DrawQuad& m : list.masks) {
      const TexRegion& r = regionOf(m.sprite);
      setState({r.texture, Pass::MaskWrite, MaskInteraction::None, false});
      quad(m.transform, r, {1, 1, 1, 1}, m.flipX, m.flipY);
    }

  for (size_t i = first; i < list.items.size(); ++i) {
    const DrawItem& it = list.items[i];
    hiddenNow_ = hidden_[i - first];
    // Under items that paint over all of the part, nothing shows; a sprite loads all the same.
    if (hidesPart(hiddenNow_)) {
      if (it.kind == DrawItem::Kind::Quad && !it.quad.sprite.empty()) atlas.region(it.quad.sprite);
      continue;
    }
    switch (it.kind) {
      case DrawItem::Kind::Quad: {
        // A quad of no alpha paints nothing (colours are premultiplied).
        if (!(it.quad.color.a > 0)) break;
        const MaskInteraction m = it.screenSpace ? MaskInteraction::None : it.quad.mask;
        // With no mask drawn, inside a mask is nowhere and outside one is everywhere.
        if (!masked && m == MaskInteraction::VisibleInsideMask) break;
        const MaskInteraction mm = masked ? m : MaskInteraction::None;
        if (it.quad.sprite.empty()) {
          State solid{0, Pass::Solid, mm, it.screenSpace};
          solid.opaque = it.quad.color.a >= 1;
          visibleQuad(solid, it.quad.transform, white, it.quad.color, false, false);
        } else {
          const TexRegion& r = atlas.region(it.quad.sprite);
          const Color& c = it.quad.color;
          const bool own = c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1;
          sprite(it.quad, r, {r.texture, own ? Pass::Plain : Pass::Normal, mm, it.screenSpace});
        }
        break;
      }
      case DrawItem::Kind::Line:
        if (!masked && it.line.mask == MaskInteraction::VisibleInsideMask) break;
        setState({0, Pass::Solid, masked ? it.line.mask : MaskInteraction::None, it.screenSpace});
        strip(it.line, white);
        break;
      case DrawItem::Kind::Text:
        text(it.text, cache);
        break;
    }
  }
  flush();
  hiddenNow_ = {};
  if (blendOff_) glEnable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool GlRenderer::viewCovered(const DrawList& list, size_t first, SpriteAtlas& atlas) {
  if (!savings_) return false;
  const Rect& v = list.view;
  // The view is covered from its left edge up to here, over its whole height.
  float covered = v.minX;
  for (size_t i = first; i < list.items.size() && covered < v.maxX; ++i) {
    const DrawItem& it = list.items[i];
    const Affine2& m = it.quad.transform;
    if (it.kind != DrawItem::Kind::Quad || it.screenSpace || it.quad.sprite.empty() ||
        it.quad.mask != MaskInteraction::None || !(it.quad.color.a >= 1.0f) || m.b != 0 || m.c != 0)
      return false;
    const TexRegion& r = atlas.region(it.quad.sprite);
    // Opaque in every row, and past its edges where the texture clamps.
    if (!(r.opaqueV0 < -1.0f && r.opaqueV1 > 2.0f)) return false;
    const float hw = std::fabs(m.a) * 0.5f, hh = std::fabs(m.d) * 0.5f;
    if (m.ty - hh > v.minY || m.ty + hh < v.maxY || m.tx - hw > covered) return false;
    covered = std::max(covered, m.tx + hw);
  }
  return covered >= v.maxX;
}

void GlRenderer::loadHidden(const DrawList& list, SpriteAtlas& atlas) {
  const size_t first = firstShownItem(list);
  if (first > 0) loadHidden(list, first, atlas);
}

void GlRenderer::loadHidden(const DrawList& list, size_t end, SpriteAtlas& atlas) {
  const auto until = std::chrono::steady_clock::now() + kHiddenLoadBudget;
  for (size_t i = 0; i < end; ++i) {
    const DrawItem& it = list.items[i];
    if (it.kind != DrawItem::Kind::Quad || it.quad.sprite.empty() || atlas.has(it.quad.sprite))
      continue;
    atlas.region(it.quad.sprite);
    if (std::chrono::steady_clock::now() >= until) return;
  }
}

bool GlRenderer::readView(int dh, const ViewBox& box, std::vector<uint8_t>& rgba) const {
  const size_t row = size_t(box.w) * 4;
  rgba.resize(row * box.h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(box.x, dh - box.y - box.h, box.w, box.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows run bottom up; they are swapped in place so a full view is never held twice.
  std::vector<uint8_t> tmp(row);
  for (int y = 0, z = box.h - 1; y < z; ++y, --z) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(z) * row;
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  return true;
}

}  // namespace hh
