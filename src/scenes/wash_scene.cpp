#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildWashScene(bool rust) {
  SceneSetup s;
  s.index = rust ? 12 : 6;
  s.title = rust ? "Grind the rust" : "Truck wash";
  s.background = rust ? Color{0.86f, 0.86f, 0.92f, 1} : Color{0.70f, 0.90f, 0.95f, 1};
  buildCommon(s);
}

}  // namespace hh
