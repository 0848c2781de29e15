#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

// Placeholders for the detour scenes: camera, curtain and settings only.
namespace {
void placeholder(int index, const char* title, Color bg) {
  SceneSetup s;
  s.index = index;
  s.title = title;
  s.background = bg;
  buildCommon(s);
}
}  // namespace

void buildMiningScene() {
  placeholder(11, "Mining", {0.78f, 0.74f, 0.70f, 1});
}

}  // namespace hh
