#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildSelectionScene(bool trucks) {
  SceneSetup s;
  s.index = trucks ? 2 : 1;
  s.title = trucks ? "Pick a truck" : "Pick a house";
  s.background = trucks ? Color{0.98f, 0.86f, 0.55f, 1} : Color{0.62f, 0.86f, 0.55f, 1};
  buildCommon(s);
}

}  // namespace hh
