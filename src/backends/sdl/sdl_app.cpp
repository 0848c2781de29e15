// SDL2 frontend:
// - landscape 1280x720 resizable window (HH_WINDOW_SIZE=WxH another size), F11 fullscreen,
//   high-DPI drawable size, vsync
// - paced to 60 frames a second where vsync does not hold the loop back (swaps return early),
//   and from the first frame until swaps have shown whether it does
// - a frame that would look like the one on screen is not drawn again (what changes under a
//   splash does not count; its sprites still load a few a frame)
// - OpenGL ES 2.0 context through SDL (GLX or EGL on X11) with an 8-bit stencil buffer
// - the view fills any window from 4:3 to 21:9 (black beyond those shapes); Screen::setSize gets
//   the view in pixels
// - mouse and one touch finger as pointer events, mapped into the view
// - app lifecycle to the engine (sdl_events.h): background and foreground as pause and resume
//   (audio paused in the background), window focus, low memory (sprite pages and text textures
//   let go, made again as drawn), termination (stores saved)
// - the back key (Android's back button, Escape) to the game's input
// - a lost GL context made again with everything in it: SDL_RENDER_DEVICE_RESET (SDL's new
//   context on Android), and F8 on a desktop, which destroys the context and makes a new one
// - SDL_mixer audio device handed to the engine's audio system, opened after the first frame
// - App::quit and the screen-sleep setting honoured
// - --screenshot FILE --after SECONDS on a fixed 1/60 s clock, written as PNG
// - F3 frame-time overlay (fps, frame ms, draw calls, fragments per pixel drawn)
// - start-up report: time to the first presented frame, draw calls, peak resident memory

#include "backends/sdl/sdl_app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/common/desktop_app.h"
#include "backends/gles/draw_cull.h"
#include "backends/gles/gl.h"
#include "backends/gles/gl_renderer.h"
#include "backends/gles/sprite_atlas.h"
#include "backends/gles/viewport.h"
#include "backends/sdl/program_cache.h"
#include "backends/sdl/resident_memory.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_image_lib.h"
#include "backends/sdl/sdl_ttf_lib.h"
#include "backends/sdl/sprite_cache.h"
#include "backends/sdl/text.h"
#include "engine/audio.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/overlay_draw.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/render.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#define HH_PIN_LIBRARIES 1
#endif

#if HH_PIN_LIBRARIES
// The system's D-Bus library keeps one allocation past shutdown that SDL 2.26 cannot release.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

namespace hh {

namespace {

// Asks EGL to keep the drawable's pixels across a swap, so a frame can draw only what changed;
// true when the surface says it does. Only for contexts made through EGL: elsewhere an unknown
// name may come back as a pointer that is not EGL's.
bool keepPixelsAcrossSwaps() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* forced = SDL_GetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
  const bool egl = driver && (std::strcmp(driver, "wayland") == 0 ||
                              (std::strcmp(driver, "x11") == 0 && forced && forced[0] == '1'));
  if (!egl) return false;
  using GetDisplay = void* (*)();
  using GetSurface = void* (*)(int32_t);
  using SetAttrib = unsigned (*)(void*, void*, int32_t, int32_t);
  using QuerySurface = unsigned (*)(void*, void*, int32_t, int32_t*);
  constexpr int32_t kDraw = 0x3059, kSwapBehavior = 0x3093, kBufferPreserved = 0x3094;
  auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  auto getSurface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
  auto setAttrib = reinterpret_cast<SetAttrib>(SDL_GL_GetProcAddress("eglSurfaceAttrib"));
  auto query = reinterpret_cast<QuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
  if (!getDisplay || !getSurface || !setAttrib || !query) return false;
  void* display = getDisplay();
  void* surface = getSurface(kDraw);
  if (!display || !surface) return false;
  int32_t behavior = 0;
  return setAttrib(display, surface, kSwapBehavior, kBufferPreserved) &&
         query(display, surface, kSwapBehavior, &behavior) && behavior == kBufferPreserved;
}

#if HH_PIN_LIBRARIES
// Under the leak checker, libraries loaded for the window (GL driver, X11, audio) stay loaded at
// exit, so what they keep for their whole life is still reachable and not reported as leaked.
void pinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void pinLoadedLibraries() {}
#endif

// Taken during static initialisation, just before main runs.
const auto kProcessStart = std::chrono::steady_clock::now();

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Milliseconds since the kernel started this process (includes dynamic loading), or -1.
double msSinceExec() {
#if defined(__linux__)
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  // Field 22 (starttime) is the 20th after the command name.
  for (int i = 0; i < 20 && fields >> f; ++i) {
  }
  const double ticks = std::strtod(f.c_str(), nullptr);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return nowMs - ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
#else
  return -1;
#endif
}

// VmHWM of this process in kilobytes, or -1.
// A field of /proc/self/status in kilobytes (VmHWM: peak resident, VmRSS: resident), or -1.
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::strtol(line.c_str() + n + 1, nullptr, 10);
  return -1;
}

// CPU time of this process (all threads), in milliseconds, or -1.
double cpuMs() {
#if defined(__linux__)
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return -1;
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
#else
  return -1;
#endif
}

bool envFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

std::string assetDir() {
  if (const char* env = std::getenv("HH_ASSET_DIR"); env && *env) return env;
  if (char* base = SDL_GetBasePath()) {
    std::string dir = std::string(base) + "assets";
    SDL_free(base);
    if (Assets::exists(dir + "/sprites/manifest.json")) return dir;
  }
#ifdef HH_SOURCE_ASSET_DIR
  return HH_SOURCE_ASSET_DIR;
#else
  return "assets";
#endif
}

bool writePng(const std::string& path, std::vector<uint8_t>& rgba, int w, int h) {
  // The framebuffer's alpha means nothing once presented.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  std::string why;
  const ImageLib* img = imageLib(why);
  if (!img) {
    Log::error("sdl: " + why);
    return false;
  }
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = img->savePng(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

class SdlApp {
 public:
  SdlApp(Engine& engine, const SdlRunOptions& opt, const std::function<bool()>& between)
      : engine_(engine),
        opt_(opt),
        between_(between),
        oldScreenW_(Screen::width()),
        oldScreenH_(Screen::height()) {}
  ~SdlApp();
  int run();

 private:
  // The game clock's step when a screenshot is asked for.
  static constexpr double kShotDt = 1.0 / 60.0;

  // Opens the window, loads the first scene and starts the loop's clocks; false when no window.
  bool start();
  // One frame, in the order run() takes them: the window's events, the game's step, the draw
  // list and the atlas made ready for it, drawing (true when the frame was drawn), the
  // screenshot asked for on the command line (false when it could not be written), the swap,
  // what is done once the first frame is on screen, and the checks that may end the run.
  void pollEvents();
  void update();
  void prepareFrame();
  bool draw();
  bool writeScreenshot();
  void present();
  void firstPresented();
  void endFrame();
  bool shooting() const { return !opt_.screenshot.empty(); }
  bool open();
  void layout();
  void handle(const SDL_Event& e);
  void pointer(int kind, Vec2 view);
  void releasePointer();
  void addOverlay();
  void report();
  void phase(const char* name);
  void keepScreenAwake();
  // Everything made in a lost context is made again in the current one; false (and nothing
  // drawn) until that works.
  bool remakeGraphics();
  // Destroys the GL context and makes a new one, as a phone may do to an app in the background.
  void loseContext();
  void lowMemory();
  // Sleeps to the next frame's due time when the loop is paced.
  void pace(std::chrono::steady_clock::time_point frameStart, bool swapped);
  // The name the scene's page plan is kept under, at the atlas's density.
  std::string pagePlanName() const;
  // Keeps the page heights the atlas of the scene on screen needed, if they changed.
  void keepPagePlan();

  Engine& engine_;
  const SdlRunOptions& opt_;
  const std::function<bool()>& between_;
  // The view size is handed back when the window closes.
  int oldScreenW_, oldScreenH_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  int swapInterval_ = 0;
  // No usable GL context: the game runs, nothing is drawn, a new context is tried every frame.
  bool contextLost_ = false;
  std::string assets_;
  bool sdlUp_ = false;
  // Made for each context, before the renderer that uses it.
  std::unique_ptr<ProgramBinaryCache> programs_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SpriteAtlas> atlas_;
  std::unique_ptr<TextCache> text_;
  // Owned by the engine's audio system while the window is open.
  SdlAudio* audio_ = nullptr;
  int sleepTimeout_ = 0;
  DrawList list_;
  ViewBox box_;
  int drawableW_ = 1, drawableH_ = 1, windowW_ = 1, windowH_ = 1;
  bool running_ = true;
  bool overlay_ = false;
  // Without vsync, where vsync does not throttle, while minimised or while nothing changes, the
  // loop sleeps to keep to 60 frames a second.
  bool paceFrames_ = false;
  // Whether enough swaps were seen to tell if vsync holds the loop back; paced until then.
  bool vsyncJudged_ = false;
  std::chrono::steady_clock::time_point due_{};
  std::chrono::duration<double> refresh_{1.0 / 60.0};
  // Swapped frames and their time since the window of frames began, to tell whether vsync holds.
  int swapsSeen_ = 0;
  std::chrono::steady_clock::time_point swapsSince_{};
  std::chrono::steady_clock::duration sleptSince_{};
  // The scene whose sprites the atlas holds.
  int atlasScene_ = -1;
  // Page heights of each scene's atlas, kept between starts: sprites that load in the order they
  // did last time fill pages cut to what they hold, not pages left half empty.
  SpritePixelCache pagePlans_{SpritePixelCache::defaultDir()};
  std::vector<int> pagePlan_;
  bool planDue_ = false;
  bool preloaded_ = false;
  // What is on screen, so an unchanged frame is not drawn again; cleared to force a draw.
  DrawList shown_;
  bool redraw_ = true;
  // The drawable keeps its pixels across swaps: a frame draws only where it differs from shown_.
  bool keepsPixels_ = false;
  long loopFrames_ = 0, drawnFrames_ = 0;
  // The renderer's count of pixels painted and of pixels drawn, over the last drawn frame and
  // over the loop's figures.
  double frameFragments_ = 0, framePixels_ = 0, loopFragments_ = 0, loopPixels_ = 0;
  double loopCleared_ = 0;
  double loopStartCpuMs_ = -1, loopStartMs_ = 0;
  // HH_LOOP_REPORT_FROM: the loop's figures count from that many seconds of play on, so a
  // measurement can skip what a scene does first; frames before then are subtracted.
  double reportFrom_ = 0;
  long framesBeforeFrom_ = 0;
  bool fromReached_ = false;
  std::string overlayText_;
  int overlayAge_ = 0;
  bool mouseHeld_ = false;
  bool fingerHeld_ = false;
  SDL_FingerID finger_ = 0;
  Vec2 lastPointer_{0, 0};
  double frameMs_ = 16.7;
  // The performance counter at the last frame's step, and its ticks per second.
  Uint64 lastCounter_ = 0;
  double counterHz_ = 1;
  double startupMs_ = -1, startupExecMs_ = -1;
  // The steady clock's reading at the first present, to compare with a launcher's own clock.
  double firstPresentClockMs_ = -1;
  int firstDrawCalls_ = 0;
  struct Phase {
    const char* name;
    double ms;
    long rssKb;
  };
  std::vector<Phase> phases_;
  // For the start-up report: the files audio mapped when it opened (SDL2_mixer and its codecs).
  bool reportDue_ = false;
  std::set<std::string> audioFiles_;
};

void SdlApp::keepScreenAwake() {
  auto* desk = dynamic_cast<DesktopAppServices*>(&App::services());
  const int t = desk ? desk->sleepTimeout() : 0;
  if (t == sleepTimeout_) return;
  sleepTimeout_ = t;
  if (t < 0)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlApp::phase(const char* name) {
  phases_.push_back({name, msSince(kProcessStart), statusKb("VmRSS")});
}

SdlApp::~SdlApp() {
  // The mixer closes before SDL does; the engine goes back to a silent device.
  if (audio_)
    if (auto* sys = engine_.subsystem<AudioSystem>()) sys->setDevice(nullptr);
  text_.reset();
  keepPagePlan();
  atlas_.reset();
  renderer_.reset();
  programs_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  stopTtfLib();
  if (sdlUp_) SDL_Quit();
  Screen::setSize(oldScreenW_, oldScreenH_);
}

bool SdlApp::open() {
  phase("main");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // The back button reaches the game as a key instead of closing the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    Log::error(std::string("sdl: cannot start video: ") + SDL_GetError());
    return false;
  }
  sdlUp_ = true;
  phase("sdl-video");

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // SDL's own choice first (GLX where it gives an ES context, else EGL). Forcing EGL on X11 costs
  // a second driver screen: SDL still opens one through GLX to probe it, with its own threads.
  int width = 1280, height = 720;
  if (const char* size = std::getenv("HH_WINDOW_SIZE"); size && *size) {
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 180 && w <= 8192 && h <= 8192) {
      width = w;
      height = h;
    } else {
      Log::error(std::string("sdl: HH_WINDOW_SIZE is not WIDTHxHEIGHT: ") + size);
    }
  }
  for (const char* egl : {"0", "1"}) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl);
    window_ = SDL_CreateWindow(
        "Honk & Haul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window_) {
      Log::error(std::string("sdl: cannot open a window: ") + SDL_GetError());
      return false;
    }
    if (egl[0] == '0') phase("window");
    gl_ = SDL_GL_CreateContext(window_);
    if (gl_) break;
    Log::error(std::string("sdl: no OpenGL ES 2.0 context: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) break;
  }
  if (!gl_) return false;
  SDL_SetWindowMinimumSize(window_, 320, 180);
  keepsPixels_ = opt_.screenshot.empty() && keepPixelsAcrossSwaps();
  phase("gl-context");
  int stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  if (stencil < 1) Log::error("sdl: no stencil buffer, masks will not clip");
  // Screenshots run as fast as they can; play waits for the display.
  const bool shooting = !opt_.screenshot.empty();
  swapInterval_ = 1;
  if (shooting || SDL_GL_SetSwapInterval(1) != 0) {
    SDL_GL_SetSwapInterval(0);
    swapInterval_ = 0;
    paceFrames_ = !shooting;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 30)
    refresh_ = std::chrono::duration<double>(1.0 / mode.refresh_rate);

  programs_ = std::make_unique<ProgramBinaryCache>(SpritePixelCache::defaultDir());
  renderer_ = std::make_unique<GlRenderer>(programs_.get());
  std::string err;
  if (!renderer_->init(err)) {
    Log::error("sdl: " + err);
    return false;
  }
  phase("shaders");
  assets_ = assetDir();
  const std::string& assets = assets_;
  if (Sprites::all().empty()) Sprites::loadManifest(assets);
  atlas_ = std::make_unique<SpriteAtlas>(assets + "/sprites");
  text_ = std::make_unique<TextCache>(assets + "/fonts/Comfortaa-Bold.ttf",
                                      SpritePixelCache::defaultDir());
  if (auto* sys = engine_.subsystem<AudioSystem>()) {
    // Opened once the first frame is on screen; what plays before then starts at that moment.
    auto device = std::make_unique<SdlAudio>(assets + "/audio", 32, SdlAudio::Start::OnOpen);
    audio_ = device.get();
    sys->setDevice(std::move(device));
  }
  phase("audio");
  return true;
}

bool SdlApp::remakeGraphics() {
  // Texture names of the old context are let go before the new one makes any (unknown names are
  // ignored); the renderer's programs and buffers are only forgotten.
  if (text_) text_->clear();
  atlas_.reset();
  if (renderer_) renderer_->abandon();
  renderer_.reset();
  programs_ = std::make_unique<ProgramBinaryCache>(SpritePixelCache::defaultDir());
  renderer_ = std::make_unique<GlRenderer>(programs_.get());
  std::string err;
  if (!renderer_->init(err)) {
    // Said once: a new context is tried every frame until one draws.
    if (!contextLost_) Log::error("sdl: the new GL context cannot draw: " + err);
    renderer_->abandon();
    contextLost_ = true;
    return false;
  }
  atlas_ = std::make_unique<SpriteAtlas>(assets_ + "/sprites");
  if (preloaded_) {
    atlas_->setDensity(float(box_.h) / (2 * 5.0f));
    atlas_->preloadAll();
  }
  atlasScene_ = engine_.activeScene();
  contextLost_ = false;
  redraw_ = true;
  return true;
}

void SdlApp::loseContext() {
  if (gl_) SDL_GL_DeleteContext(gl_);
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    if (!contextLost_) Log::error(std::string("sdl: no new GL context: ") + SDL_GetError());
    contextLost_ = true;
    return;
  }
  SDL_GL_SetSwapInterval(swapInterval_);
  keepsPixels_ = opt_.screenshot.empty() && keepPixelsAcrossSwaps();
  if (remakeGraphics()) Log::info("sdl: the GL context was made again");
}

void SdlApp::lowMemory() {
  // In the background a phone's context may not be current: nothing of it is touched then.
  if (contextLost_ || SDL_GL_GetCurrentContext() != gl_) return;
  if (!preloaded_) atlas_->clear();
  text_->clear();
  redraw_ = true;
  Log::info("sdl: low memory, sprite pages and text textures let go");
}

void SdlApp::layout() {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  box_ = expandBox(drawableW_, drawableH_);
  if (Screen::width() != box_.w || Screen::height() != box_.h) Screen::setSize(box_.w, box_.h);
  redraw_ = true;
}

void SdlApp::releasePointer() {
  // A finger or button let go while we were away never reports its release.
  if (!mouseHeld_ && !fingerHeld_) return;
  mouseHeld_ = fingerHeld_ = false;
  pointer(2, lastPointer_);
}

void SdlApp::pointer(int kind, Vec2 view) {
  lastPointer_ = view;
  // Through the engine, so an open full-screen ad or form gets the pointer first.
  const PointerPhase phase =
      kind == 0 ? PointerPhase::Down : (kind == 1 ? PointerPhase::Move : PointerPhase::Up);
  engine_.pointerEvent(phase, view);
}

void SdlApp::handle(const SDL_Event& e) {
  switch (appEventOf(e)) {
    case AppEvent::Pause:
      releasePointer();
      if (audio_) audio_->pause(true);
      engine_.appPause(true);
      return;
    case AppEvent::Resume:
      if (audio_) audio_->pause(false);
      engine_.appPause(false);
      return;
    case AppEvent::Focus:
      engine_.appFocus(true);
      break;
    case AppEvent::Blur:
      releasePointer();
      engine_.appFocus(false);
      break;
    case AppEvent::LowMemory:
      lowMemory();
      return;
    case AppEvent::Terminate:
      engine_.flushStores();
      running_ = false;
      return;
    case AppEvent::Back:
      engine_.backKey();
      return;
    case AppEvent::ContextReset:
      // SDL made the new context current; ours went with the old one.
      gl_ = SDL_GL_GetCurrentContext();
      if (!gl_) {
        loseContext();
      } else if (remakeGraphics()) {
        Log::info("sdl: the GL context was reset, graphics made again");
      }
      return;
    case AppEvent::LoseContext:
      loseContext();
      return;
    case AppEvent::None:
      break;
  }
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      // Shown, exposed, restored: what was on screen may be gone.
      redraw_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) layout();
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        layout();
      } else if (e.key.keysym.sym == SDLK_F3) {
        overlay_ = !overlay_;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                    : e.button.which == SDL_TOUCH_MOUSEID)
        break;
      if (fingerHeld_) break;
      const int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
      const int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
      const Vec2 v =
          windowToView({float(x), float(y)}, windowW_, windowH_, drawableW_, drawableH_, box_);
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !mouseHeld_) {
        mouseHeld_ = true;
        pointer(0, v);
      } else if (e.type == SDL_MOUSEMOTION && mouseHeld_) {
        pointer(1, v);
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
        mouseHeld_ = false;
        pointer(2, v);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const Vec2 v = touchToView({e.tfinger.x, e.tfinger.y}, drawableW_, drawableH_, box_);
      if (e.type == SDL_FINGERDOWN) {
        // Only the first finger down steers; others are ignored until it lifts.
        if (fingerHeld_ || mouseHeld_) break;
        fingerHeld_ = true;
        finger_ = e.tfinger.fingerId;
        pointer(0, v);
      } else if (fingerHeld_ && e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          pointer(1, v);
        } else {
          fingerHeld_ = false;
          pointer(2, v);
        }
      }
      break;
    }
    default:
      break;
  }
}

void SdlApp::addOverlay() {
  // Refreshed twice a second: a new string every frame would be a new text texture every frame.
  if (overlayText_.empty() || ++overlayAge_ >= 30) {
    char line[128];
    std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  %d draws  %.2f frags/px",
                  frameMs_ > 0 ? 1000 / frameMs_ : 0, frameMs_, renderer_->drawCalls(),
                  framePixels_ > 0 ? frameFragments_ / framePixels_ : 0.0);
    overlayText_ = line;
    overlayAge_ = 0;
  }
  const float px = std::max(14.0f, float(box_.h) / 36.0f);
  const float w = px * 21, h = px * 1.6f;
  list_.items.push_back(screenQuad(rectAt(0, 0, w, h), {0, 0, 0, 0.6f}));
  list_.items.push_back(screenText(overlayText_, {px * 0.4f, 0, w, h}, px, {1, 1, 0.4f, 1}, 0));
}

void SdlApp::pace(std::chrono::steady_clock::time_point frameStart, bool swapped) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  // A display that holds each swap to its refresh never shows 30 frames in less than 27 periods,
  // not counting the time this loop slept itself between them (frames not drawn sleep here).
  if (!paceFrames_ && swapped) {
    if (swapsSeen_ == 0) {
      swapsSince_ = frameStart;
      sleptSince_ = {};
    }
    if (++swapsSeen_ == 31) {
      if (now - swapsSince_ - sleptSince_ < refresh_ * 27) {
        paceFrames_ = true;
        Log::info("sdl: vsync does not hold the frame rate back, pacing to 60 frames a second");
      }
      vsyncJudged_ = true;
      swapsSeen_ = 0;
    }
  }
  const bool minimised = SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED;
  if (!paceFrames_ && vsyncJudged_ && !minimised && swapped) return;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::max(refresh_, std::chrono::duration<double>(1.0 / 60.0)));
  if (due_ > now && due_ - now <= period) {
    std::this_thread::sleep_until(due_);
    sleptSince_ += Clock::now() - now;
  } else
    due_ = now;
  due_ += period;
}

std::string SdlApp::pagePlanName() const {
  return "pages-scene" + std::to_string(atlasScene_) + "-density" +
         std::to_string(std::lround(atlas_->density() * 10));
}

void SdlApp::keepPagePlan() {
  if (!atlas_ || preloaded_ || atlasScene_ < 0 || contextLost_) return;
  const std::vector<int> rows = atlas_->pageRowsUsed();
  if (!rows.empty() && rows != pagePlan_) pagePlans_.storeNumbers(pagePlanName(), rows);
}

void SdlApp::report() {
  for (const Phase& p : phases_)
    std::printf("hh-phase %-14s %7.1f ms  rss %6.1f MB\n", p.name, p.ms, double(p.rssKb) / 1024.0);
  const long kb = statusKb("VmHWM");
  std::printf(
      "hh-report startup_ms=%.1f startup_since_exec_ms=%.1f draw_calls=%d sprites_loaded=%d "
      "atlas_pages=%d atlas_mb=%.1f peak_rss_mb=%.1f first_present_clock_ms=%.3f "
      "text_library=%d\n",
      startupMs_, startupExecMs_, firstDrawCalls_, atlas_ ? atlas_->spriteCount() : 0,
      atlas_ ? atlas_->pageCount() : 0,
      atlas_ ? double(atlas_->textureBytes()) / (1024.0 * 1024.0) : 0.0,
      kb >= 0 ? double(kb) / 1024.0 : -1.0, firstPresentClockMs_, ttfLibLoaded() ? 1 : 0);
  // Resident memory now, by where it lies: files audio mapped, other files, and the rest, of
  // which atlas pages (the software GL driver keeps textures there) and decoded clips are part.
  const ResidentMemory m = residentMemory(audioFiles_);
  std::printf(
      "hh-memory file_mb=%.2f other_mb=%.2f audio_files_mb=%.2f clips_mb=%.2f atlas_mb=%.2f\n",
      double(m.fileKb) / 1024.0, double(m.otherKb) / 1024.0, double(m.apartKb) / 1024.0,
      audio_ ? double(audio_->decodedBytes()) / (1024.0 * 1024.0) : 0.0,
      atlas_ ? double(atlas_->textureBytes()) / (1024.0 * 1024.0) : 0.0);
  // The loop's own cost: CPU per frame and per second of play, from the first frame on.
  const double loopMs = msSince(kProcessStart) - loopStartMs_;
  const double loopCpu = cpuMs() - loopStartCpuMs_;
  const long frames = loopFrames_ - framesBeforeFrom_;
  std::printf(
      "hh-loop frames=%ld drawn=%ld paced=%d seconds=%.2f cpu_ms=%.1f cpu_ms_per_frame=%.3f "
      "cores=%.3f from=%.2f fragments_per_pixel=%.3f cleared_per_pixel=%.3f\n",
      frames, drawnFrames_, paceFrames_ ? 1 : 0, loopMs / 1000.0, loopCpu,
      frames > 0 ? loopCpu / double(frames) : 0.0, loopMs > 0 ? loopCpu / loopMs : 0.0,
      fromReached_ ? reportFrom_ : 0.0, loopPixels_ > 0 ? loopFragments_ / loopPixels_ : 0.0,
      loopPixels_ > 0 ? loopCleared_ / loopPixels_ : 0.0);
  std::fflush(stdout);
}

bool SdlApp::start() {
  if (!open()) return false;
  layout();
  overlay_ = envFlag("HH_FRAME_OVERLAY");
  reportDue_ = envFlag("HH_STARTUP_REPORT");
  if (engine_.activeScene() < 0 && !engine_.buildList().empty())
    engine_.loadNow(std::min(opt_.scene, int(engine_.buildList().size()) - 1));
  phase("scene");
  if (envFlag("HH_PRELOAD_SPRITES")) {
    atlas_->setDensity(float(box_.h) / (2 * 5.0f));
    atlas_->preloadAll();
    preloaded_ = true;
    phase("preload");
  }

  // The automation driver's screenshot command draws the current frame and reads it back.
  engine_.screenshotHandler = [this](const std::string& file) {
    if (contextLost_) return false;
    buildDrawList(list_);
    engine_.drawOverlays(list_);
    renderer_->draw(list_, drawableW_, drawableH_, box_, *atlas_, *text_);
    // The drawable now holds this frame, not the one on screen.
    redraw_ = true;
    std::vector<uint8_t> px;
    return renderer_->readView(drawableH_, box_, px) && writePng(file, px, box_.w, box_.h);
  };
  lastCounter_ = SDL_GetPerformanceCounter();
  counterHz_ = double(SDL_GetPerformanceFrequency());
  loopStartCpuMs_ = cpuMs();
  loopStartMs_ = msSince(kProcessStart);
  if (const char* from = std::getenv("HH_LOOP_REPORT_FROM")) {
    const double s = std::strtod(from, nullptr);
    reportFrom_ = std::isfinite(s) && s > 0 ? s : 0;
  }
  return true;
}

void SdlApp::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void SdlApp::update() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double realDt = double(now - lastCounter_) / counterHz_;
  lastCounter_ = now;
  frameMs_ = loopFrames_ == 0 ? realDt * 1000 : frameMs_ * 0.9 + realDt * 100;
  engine_.frame(shooting() ? kShotDt : std::min(realDt, 0.25));
  ++loopFrames_;
  if (loopFrames_ == 1) phase("first-update");
}

void SdlApp::prepareFrame() {
  if (contextLost_) loseContext();
  buildDrawList(list_);
  engine_.drawOverlays(list_);
  if (overlay_ && !contextLost_) addOverlay();
  // Pages hold the sprites of the scene on screen only: a new scene starts from none.
  if (engine_.activeScene() != atlasScene_ && !contextLost_) {
    if (atlasScene_ >= 0 && !preloaded_) {
      keepPagePlan();
      atlas_->clear();
    }
    atlasScene_ = engine_.activeScene();
    planDue_ = !preloaded_;
  }
  const float viewHeight = list_.view.maxY - list_.view.minY;
  if (viewHeight > 0 && !contextLost_) atlas_->setDensity(float(box_.h) / viewHeight);
  if (planDue_ && !contextLost_) {
    pagePlan_ = pagePlans_.loadNumbers(pagePlanName());
    atlas_->planPages(pagePlan_);
    planDue_ = false;
  }
}

bool SdlApp::draw() {
  // A shot reads back this frame's own drawing.
  const bool drawing = !contextLost_ && (redraw_ || shooting() || !looksSame(list_, shown_));
  if (drawing) {
    PixelRects changed;
    frameFragments_ = framePixels_ = 0;
    auto counted = [&] {
      frameFragments_ += renderer_->fragments();
      framePixels_ += renderer_->pixelsDrawn();
      loopCleared_ += renderer_->pixelsCleared();
    };
    if (keepsPixels_ && !redraw_ && changedAreas(list_, shown_, box_.w, box_.h, changed)) {
      // Each part is drawn on its own, so two things far apart don't redraw all between them.
      for (int k = 0; k < changed.count; ++k) {
        renderer_->draw(list_, drawableW_, drawableH_, box_, *atlas_, *text_,
                        &changed.rect[size_t(k)]);
        counted();
      }
    } else {
      renderer_->draw(list_, drawableW_, drawableH_, box_, *atlas_, *text_);
      counted();
    }
    loopFragments_ += frameFragments_;
    loopPixels_ += framePixels_;
    ++drawnFrames_;
  } else if (!contextLost_) {
    renderer_->loadHidden(list_, *atlas_);
  }
  if (loopFrames_ == 1) phase("first-draw");
  return drawing;
}

bool SdlApp::writeScreenshot() {
  std::vector<uint8_t> px;
  if (contextLost_ || !renderer_->readView(drawableH_, box_, px) ||
      !writePng(opt_.screenshot, px, box_.w, box_.h)) {
    Log::error("sdl: cannot write the screenshot " + opt_.screenshot);
    return false;
  }
  Log::info("sdl: screenshot written to " + opt_.screenshot);
  return true;
}

void SdlApp::present() {
  SDL_GL_SwapWindow(window_);
  shown_ = list_;
  redraw_ = false;
  text_->endFrame();
}

void SdlApp::firstPresented() {
  startupMs_ = msSince(kProcessStart);
  startupExecMs_ = msSinceExec();
  firstPresentClockMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  firstDrawCalls_ = renderer_->drawCalls();
  phase("first-present");
#if defined(__GLIBC__)
  // What start-up let go (a shader compiler's tables, parsed manifests) leaves the heap
  // before the scene's sprites and sounds load.
  malloc_trim(0);
#endif
  if (audio_) {
    const std::set<std::string> before = reportDue_ ? mappedFiles() : std::set<std::string>();
    audio_->open();
    if (reportDue_)
      for (const std::string& f : mappedFiles())
        if (!before.count(f)) audioFiles_.insert(f);
    phase("audio-open");
  }
  pinLoadedLibraries();
}

void SdlApp::endFrame() {
  keepScreenAwake();
  if (App::quitRequested()) running_ = false;
  if (!shooting() && opt_.seconds > 0 && engine_.time().unscaledTime >= opt_.seconds)
    running_ = false;
  if (running_ && between_ && !between_()) running_ = false;
  if (reportFrom_ > 0 && !fromReached_ && engine_.time().unscaledTime >= reportFrom_) {
    fromReached_ = true;
    framesBeforeFrom_ = loopFrames_;
    drawnFrames_ = 0;
    loopFragments_ = loopPixels_ = loopCleared_ = 0;
    loopStartCpuMs_ = cpuMs();
    loopStartMs_ = msSince(kProcessStart);
  }
}

int SdlApp::run() {
  if (!start()) return 1;
  const long shotFrame = shooting() ? std::max(1L, std::lround(opt_.after / kShotDt)) : -1;
  int exitCode = 0;
  while (running_) {
    pollEvents();
    if (!running_) break;
    const auto frameStart = std::chrono::steady_clock::now();
    update();
    prepareFrame();
    const bool drawn = draw();
    if (loopFrames_ == shotFrame) {
      if (!writeScreenshot()) exitCode = 1;
      running_ = false;
    }
    if (drawn) present();
    if (startupMs_ < 0) firstPresented();
    if (!shooting()) pace(frameStart, drawn);
    endFrame();
  }
  engine_.screenshotHandler = nullptr;
  if (reportDue_) report();
  return exitCode;
}

}  // namespace

int runSdl(Engine& engine, const SdlRunOptions& options,
           const std::function<bool()>& betweenFrames) {
#if defined(__GLIBC__)
  // Sprite pixels pass through large short-lived buffers. glibc would raise its mmap threshold
  // after the first one is freed and keep the later ones in the heap, resident after they are
  // freed; a fixed threshold hands each back when freed. Under it stay the GL driver's
  // per-frame buffers (about 150 KB), so a frame maps no memory.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  SdlApp app(engine, options, betweenFrames);
  return app.run();
}

}  // namespace hh
