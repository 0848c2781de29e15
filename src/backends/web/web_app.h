#pragma once
// The browser frontend: a WebGL 1 canvas with a stencil buffer, the main loop on the browser's
// animation frames, touch and mouse input, Web Audio, and pause while the tab is hidden.

#include <functional>
#include <string>

namespace hh {

class Engine;

struct WebRunOptions {
  // Build index of the first scene (held to the build list).
  int scene = 0;
  // Where the preloaded assets are in the page's file system.
  std::string assetDir = "/assets";
  // Answers a read-only query of the page's tests (a JSON command); may be empty.
  std::function<std::string(const std::string&)> inspect;
};

// Starts the loop and returns at once: the browser calls each frame from then on.
void runWeb(Engine& engine, WebRunOptions options);

}  // namespace hh
