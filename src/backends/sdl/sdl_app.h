#pragma once
// The SDL2 desktop and phone frontend: a window with an OpenGL ES 2.0 context, the main loop,
// pointer input, audio, screenshots and the frame-time overlay.

#include <functional>
#include <string>

namespace hh {

class Engine;

// What a window run is asked for; the executable fills it from its command line.
struct SdlRunOptions {
  // Build index of the first scene (held to the build list).
  int scene = 0;
  // Game seconds after which the window closes; 0 runs until it is closed.
  double seconds = 0;
  // A PNG written once `after` seconds of game time have passed; the run then ends.
  std::string screenshot;
  double after = 0;
};

// Runs the engine in a window until it is closed, the game quits, `options.seconds` of game time
// have passed (when set) or, with a screenshot requested, the screenshot is written. Returns the
// process exit code.
//
// Environment: HH_STARTUP_REPORT=1 prints start-up time, draw calls and peak memory at exit;
// HH_LOOP_REPORT_FROM=S makes that report's loop figures count from S seconds of play on;
// HH_PRELOAD_SPRITES=1 rasterises every catalogued sprite before the first frame;
// HH_FRAME_OVERLAY=1 starts with the F3 frame-time overlay shown; HH_ASSET_DIR overrides where
// assets are read from; HH_WINDOW_SIZE=WxH opens the window at that size (not 1280x720).
//
// Keys: F11 full screen, F3 the overlay, Escape (Android's back button) the game's back key, F8
// destroys the GL context and makes a new one (what a phone may do to an app in the background).
//
// `betweenFrames`, when given, runs after each presented frame (the automation driver reads its
// commands there); returning false closes the window.
int runSdl(Engine& engine, const SdlRunOptions& options,
           const std::function<bool()>& betweenFrames = {});

}  // namespace hh
