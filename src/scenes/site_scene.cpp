#include "scenes/site_scene.h"
#include "core/game_manager.h"
#include "minigames/site/working_main.h"
#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

// Placeholder: the camera, the curtain and the settings; the site is written separately.
void buildSiteScene() {
  SceneSetup s;
  s.index = 5;
  s.title = "Construction site";
  s.background = {0.95f, 0.85f, 0.65f, 1};
  buildCommon(s);
}

}  // namespace hh
