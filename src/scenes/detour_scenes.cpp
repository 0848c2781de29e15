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

void buildWoodCuttingScene() {
  placeholder(9, "Saw the wood", {0.90f, 0.82f, 0.68f, 1});
}
void buildBirdHouseScene() {
  placeholder(10, "Build the bird house", {0.82f, 0.93f, 0.80f, 1});
}

}  // namespace hh
