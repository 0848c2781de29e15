#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildFuelScene() {
  SceneSetup s;
  s.index = 4;
  s.title = "Fuel station";
  s.background = {0.85f, 0.92f, 0.98f, 1};
  buildCommon(s);
}

}  // namespace hh
