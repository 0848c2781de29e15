#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildMenuScene() {
  buildServices();
  SceneSetup s;
  s.index = 0;
  s.background = {0.56f, 0.82f, 0.98f, 1};
  buildCommon(s);
}

}  // namespace hh
