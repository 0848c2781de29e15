// Web frontend:
// - WebGL 1 on the page's #canvas: no antialiasing, an 8-bit stencil, no alpha; the drawable
//   follows the canvas's CSS size times the device pixel ratio, and the view fills it (any shape
//   from 4:3 to 21:9); the safe-area insets of the page reach Screen::safeInsets
// - the same fixed-step engine, one engine frame per animation frame (dt held to 0.25 s)
// - the first scene loads once the font is decoded; sprites decode as the frames need them: a
//   frame that would show a sprite not decoded yet is not drawn, and no game time passes until
//   it is (a new scene stays behind the last frame of the curtain); what nothing on screen shows
//   (below a splash's backdrop) is not waited for; after each scene's first frame the remaining
//   sprites decode in the background
// - one touch (the first finger down steers) and the left mouse button as the pointer; touches
//   before the first scene has loaded are kept and handed to it
// - tab hidden, or the page in portrait (under its "Turn your device" cover): pointer released,
//   audio suspended, pause and focus notices; shown again in landscape: the reverse
// - a lost WebGL context: drawing stops; once restored, the renderer, the atlas and the text
//   textures are made again
// - assets (manifests, config documents) read by the engine's plain file reader from the
//   preloaded file system (platform/assets.h); sprites, font and audio come through the browser
// - window.hhWeb for the page and its tests: the first frame's time, frames drawn, the state

#include "backends/web/web_app.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "backends/gles/draw_cull.h"
#include "backends/gles/gl.h"
#include "backends/gles/gl_renderer.h"
#include "backends/gles/sprite_atlas.h"
#include "backends/gles/viewport.h"
#include "backends/web/web_media.h"
#include "backends/web/webgl_context.h"
#include "engine/audio.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "platform/log.h"
#include "platform/render.h"

namespace hh {

namespace {

// clang-format off
EM_JS(void, hh_page_frame, (int frames, double firstFrameMs, double frameMs, int paused,
                            int portrait, int waiting), {
  const w = window.hhWeb || (window.hhWeb = {});
  w.frames = frames;
  if (firstFrameMs >= 0 && w.firstFrameMs === undefined) w.firstFrameMs = firstFrameMs;
  w.frameMs = frameMs;
  w.paused = paused !== 0;
  w.portrait = portrait !== 0;
  w.waitingFrames = (w.waitingFrames || 0) + (waiting ? 1 : 0);
});
// The page's safe-area insets (env(safe-area-inset-*), CSS pixels), read from #safe's padding.
EM_JS(void, hh_page_insets, (float* out), {
  const el = document.getElementById("safe");
  const cs = el ? getComputedStyle(el) : null;
  const v = (k) => (cs ? parseFloat(cs[k]) || 0 : 0);
  HEAPF32[out >> 2] = v("paddingLeft");
  HEAPF32[(out >> 2) + 1] = v("paddingTop");
  HEAPF32[(out >> 2) + 2] = v("paddingRight");
  HEAPF32[(out >> 2) + 3] = v("paddingBottom");
});
// Where the world is on the page: the camera's view rectangle and the view's box in canvas pixels.
EM_JS(void, hh_page_view, (float minX, float minY, float maxX, float maxY, int bx, int by, int bw,
                           int bh, double dpr), {
  const w = window.hhWeb || (window.hhWeb = {});
  w.view = {minX : minX, minY : minY, maxX : maxX, maxY : maxY};
  w.box = {x : bx, y : by, w : bw, h : bh, dpr : dpr};
});
// clang-format on

class WebApp {
 public:
  WebApp(Engine& engine, WebRunOptions opt) : engine_(engine), opt_(std::move(opt)) {}
  bool open();
  void frame();
  std::string inspect(const std::string& cmd) { return opt_.inspect ? opt_.inspect(cmd) : "{}"; }
  static WebApp* instance;

 private:
  bool makeGraphics();
  void layout();
  void pointer(PointerPhase phase, float cssX, float cssY);
  void releasePointer();
  // Away: the tab hidden or the page in portrait; the game pauses as in the background.
  void setAway(bool away);
  // Whether the image of sprite `id` is decoded (or needs none); asks for it if not.
  bool decoded(const std::string& id);

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);
  static EM_BOOL onContextLost(int, const void*, void* self);
  static EM_BOOL onContextRestored(int, const void*, void* self);

  Engine& engine_;
  WebRunOptions opt_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SpriteAtlas> atlas_;
  std::unique_ptr<WebText> text_;
  WebAudio* audio_ = nullptr;
  DrawList list_;
  ViewBox box_;
  int drawableW_ = 1, drawableH_ = 1;
  double dpr_ = 1;
  bool started_ = false;
  bool hidden_ = false;
  bool portrait_ = false;
  bool away_ = false;
  bool waiting_ = false;   // the last frame was not drawn: a sprite it shows was decoding
  bool prefetch_ = false;  // the rest of the sprites are to decode once this frame is drawn
  int lastScene_ = -1;
  double cssW_ = 0, cssH_ = 0;
  struct Early {
    PointerPhase phase;
    Vec2 at;
  };
  std::vector<Early> early_;                 // touches before the first scene loaded
  std::unordered_set<std::string> decoded_;  // sprite ids whose images are decoded
  bool contextLost_ = false;
  bool mouseHeld_ = false, fingerHeld_ = false;
  int finger_ = -1;
  Vec2 lastPointer_{0, 0};
  double last_ = 0;
  double frameMs_ = 0;
  int frames_ = 0;
};

WebApp* WebApp::instance = nullptr;

bool WebApp::makeGraphics() {
  renderer_ = std::make_unique<GlRenderer>();
  std::string err;
  if (!renderer_->init(err)) {
    Log::error("web: " + err);
    return false;
  }
  atlas_ = std::make_unique<SpriteAtlas>(opt_.assetDir + "/sprites");
  if (!text_) text_ = std::make_unique<WebText>();
  return true;
}

bool WebApp::open() {
  EmscriptenWebGLContextAttributes attrs = pageWebGLAttributes();
  gl_ = emscripten_webgl_create_context("#canvas", &attrs);
  if (gl_ <= 0) {
    Log::error("web: no WebGL context");
    return false;
  }
  emscripten_webgl_make_context_current(gl_);
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil < 1) Log::error("web: no stencil buffer, masks will not clip");
  if (!makeGraphics()) return false;

  if (auto* sys = engine_.subsystem<AudioSystem>()) {
    auto device = std::make_unique<WebAudio>(opt_.assetDir + "/audio");
    audio_ = device.get();
    sys->setDevice(std::move(device));
  }
  startWebAssetLoad(opt_.assetDir + "/sprites", opt_.assetDir + "/fonts/Comfortaa-Bold.ttf");

  const char* canvas = "#canvas";
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouse);
  // Moves and releases anywhere on the page, so a drag that leaves the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, onMouse);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
  emscripten_set_webglcontextlost_callback(
      canvas, this, EM_TRUE, reinterpret_cast<em_webgl_context_callback>(onContextLost));
  emscripten_set_webglcontextrestored_callback(
      canvas, this, EM_TRUE, reinterpret_cast<em_webgl_context_callback>(onContextRestored));
  layout();
  return true;
}

void WebApp::layout() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  // As the page's (orientation: portrait) does: as tall as wide or taller. The view keeps its
  // landscape shape under the cover.
  portrait_ = cssH >= cssW && cssH > 0;
  if (portrait_) return;
  const bool resized = cssW != cssW_ || cssH != cssH_;
  cssW_ = cssW;
  cssH_ = cssH;
  dpr_ = std::max(0.5, emscripten_get_device_pixel_ratio());
  const int w = std::max(1, int(std::lround(cssW * dpr_)));
  const int h = std::max(1, int(std::lround(cssH * dpr_)));
  if (w != drawableW_ || h != drawableH_) {
    emscripten_set_canvas_element_size("#canvas", w, h);
    drawableW_ = w;
    drawableH_ = h;
  }
  box_ = expandBox(drawableW_, drawableH_);
  if (Screen::width() != box_.w || Screen::height() != box_.h) Screen::setSize(box_.w, box_.h);
  if (resized) {
    // The insets are of the page; the parts of them the black beyond 4:3 or 21:9 hides already
    // count for nothing.
    float in[4] = {0, 0, 0, 0};
    hh_page_insets(in);
    const auto px = [&](float css, int bar) { return std::max(0.0f, css * float(dpr_) - bar); };
    Screen::setSafeInsets({px(in[0], box_.x), px(in[1], box_.y),
                           px(in[2], drawableW_ - box_.x - box_.w),
                           px(in[3], drawableH_ - box_.y - box_.h)});
  }
}

void WebApp::pointer(PointerPhase phase, float cssX, float cssY) {
  const Vec2 view = drawableToView({cssX * float(dpr_), cssY * float(dpr_)}, box_);
  lastPointer_ = view;
  if (!started_) {
    // Kept for the first scene (a short list: a child's first taps, not a drag's every step).
    if (early_.size() < 64) early_.push_back({phase, view});
    return;
  }
  engine_.pointerEvent(phase, view);
}

void WebApp::releasePointer() {
  if (!mouseHeld_ && !fingerHeld_) return;
  mouseHeld_ = fingerHeld_ = false;
  if (started_) engine_.pointerEvent(PointerPhase::Up, lastPointer_);
}

EM_BOOL WebApp::onTouch(int type, const EmscriptenTouchEvent* e, void* p) {
  auto* self = static_cast<WebApp*>(p);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const auto x = float(t.targetX), y = float(t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // Only the first finger down steers; others are ignored until it lifts.
      if (self->fingerHeld_ || self->mouseHeld_) continue;
      self->fingerHeld_ = true;
      self->finger_ = t.identifier;
      self->pointer(PointerPhase::Down, x, y);
    } else if (self->fingerHeld_ && t.identifier == self->finger_) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        self->pointer(PointerPhase::Move, x, y);
      } else {
        self->fingerHeld_ = false;
        self->pointer(PointerPhase::Up, x, y);
      }
    }
  }
  // Handled: the page neither scrolls, zooms nor makes mouse events of the touch.
  return EM_TRUE;
}

EM_BOOL WebApp::onMouse(int type, const EmscriptenMouseEvent* e, void* p) {
  auto* self = static_cast<WebApp*>(p);
  if (self->fingerHeld_) return EM_FALSE;
  const auto x = float(e->targetX), y = float(e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && !self->mouseHeld_) {
    self->mouseHeld_ = true;
    self->pointer(PointerPhase::Down, x, y);
    return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && self->mouseHeld_) {
    self->pointer(PointerPhase::Move, x, y);
    return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0 && self->mouseHeld_) {
    self->mouseHeld_ = false;
    self->pointer(PointerPhase::Up, x, y);
    return EM_TRUE;
  }
  return EM_FALSE;
}

void WebApp::setAway(bool away) {
  if (away == away_) return;
  away_ = away;
  if (away) {
    releasePointer();
    if (audio_) audio_->pause(true);
    engine_.appFocus(false);
    engine_.appPause(true);
  } else {
    if (audio_) audio_->pause(false);
    engine_.appPause(false);
    engine_.appFocus(true);
    // The time away is no game time.
    last_ = emscripten_get_now();
  }
  hh_page_frame(frames_, -1, frameMs_, away_ ? 1 : 0, portrait_ ? 1 : 0, 0);
}

EM_BOOL WebApp::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* p) {
  auto* self = static_cast<WebApp*>(p);
  self->hidden_ = e->hidden != 0;
  self->setAway(self->hidden_ || self->portrait_);
  return EM_TRUE;
}

EM_BOOL WebApp::onContextLost(int, const void*, void* p) {
  auto* self = static_cast<WebApp*>(p);
  self->contextLost_ = true;
  Log::info("web: the WebGL context was lost");
  return EM_TRUE;
}

EM_BOOL WebApp::onContextRestored(int, const void*, void* p) {
  auto* self = static_cast<WebApp*>(p);
  emscripten_webgl_make_context_current(self->gl_);
  // Every GL object of the lost context is gone; deleting its names is harmless, and all is
  // made again.
  if (self->text_) self->text_->abandon();
  self->atlas_.reset();
  self->renderer_.reset();
  self->contextLost_ = !self->makeGraphics();
  Log::info("web: the WebGL context was restored");
  return EM_TRUE;
}

bool WebApp::decoded(const std::string& id) {
  if (decoded_.count(id)) return true;
  const SpriteInfo* info = Sprites::find(id);
  // The atlas draws its placeholder (and says why) for a sprite with no file.
  if (info && !info->file.empty() && !webSpriteDecoded(opt_.assetDir + "/sprites/" + info->file))
    return false;
  decoded_.insert(id);
  return true;
}

void WebApp::frame() {
  const double now = emscripten_get_now();
  if (!started_) {
    if (!webAssetsReady()) return;
    started_ = true;
    if (engine_.activeScene() < 0 && !engine_.buildList().empty())
      engine_.loadNow(std::clamp(opt_.scene, 0, int(engine_.buildList().size()) - 1));
    for (const Early& e : early_) engine_.pointerEvent(e.phase, e.at);
    early_.clear();
    last_ = now;
  }
  layout();
  setAway(hidden_ || portrait_);
  if (away_) return;
  const double dt = std::clamp((now - last_) / 1000.0, 0.0, 0.25);
  last_ = now;
  // While a sprite decodes the game waits: the frame shown stays, and no game time passes.
  if (!waiting_) engine_.frame(dt);
  if (contextLost_) return;
  buildDrawList(list_);
  engine_.drawOverlays(list_);
  // What a full-screen backdrop hides is neither drawn nor waited for, but decodes first once the
  // backdrop shows: it is what the backdrop uncovers.
  if (const size_t seen = firstShownItem(list_); seen > 0) {
    if (frames_ > 0)
      for (size_t i = 0; i < seen; ++i)
        if (const DrawQuad& q = list_.items[i].quad; !q.sprite.empty()) decoded(q.sprite);
    list_.items.erase(list_.items.begin(), list_.items.begin() + std::ptrdiff_t(seen));
  }
  bool all = true;
  for (const DrawItem& it : list_.items)
    if (it.kind == DrawItem::Kind::Quad && !it.quad.sprite.empty())
      all = decoded(it.quad.sprite) && all;
  for (const DrawQuad& m : list_.masks)
    if (!m.sprite.empty()) all = decoded(m.sprite) && all;
  waiting_ = !all;
  if (waiting_) {
    hh_page_frame(frames_, -1, frameMs_, 0, 0, 1);
    return;
  }
  if (engine_.activeScene() != lastScene_) {
    lastScene_ = engine_.activeScene();
    prefetch_ = true;
  }
  const float viewHeight = list_.view.maxY - list_.view.minY;
  if (viewHeight > 0) atlas_->setDensity(float(box_.h) / viewHeight);
  renderer_->draw(list_, drawableW_, drawableH_, box_, *atlas_, *text_);
  text_->endFrame();
  hh_page_view(list_.view.minX, list_.view.minY, list_.view.maxX, list_.view.maxY, box_.x, box_.y,
               box_.w, box_.h, dpr_);
  ++frames_;
  frameMs_ = emscripten_get_now() - now;
  hh_page_frame(frames_, frames_ == 1 ? emscripten_get_now() : -1, frameMs_, 0, 0, 0);
  if (prefetch_ && frames_ > 1) {
    prefetch_ = false;
    prefetchWebSprites();
  }
}

void mainLoop(void* app) {
  static_cast<WebApp*>(app)->frame();
}

}  // namespace

// The page's tests read the game's state through this (see web/media.js).
extern "C" EMSCRIPTEN_KEEPALIVE char* hh_web_inspect(const char* cmd) {
  static std::string answer;
  answer = WebApp::instance ? WebApp::instance->inspect(cmd ? cmd : "") : "{}";
  return answer.data();
}

void runWeb(Engine& engine, WebRunOptions options) {
  // Lives as long as the page.
  auto* app = new WebApp(engine, std::move(options));
  WebApp::instance = app;
  if (!app->open()) return;
  emscripten_set_main_loop_arg(mainLoop, app, 0, EM_FALSE);
}

}  // namespace hh
