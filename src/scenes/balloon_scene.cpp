#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildBalloonScene() {
  SceneSetup s;
  s.index = 8;
  s.title = "Pop the balloons";
  s.background = {0.65f, 0.82f, 1.0f, 1};
  buildCommon(s);
}

}  // namespace hh
