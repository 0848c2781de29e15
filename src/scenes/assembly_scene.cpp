#include "scenes/common.h"
#include "scenes/scenes.h"

namespace hh {

void buildAssemblyScene(bool train) {
  SceneSetup s;
  s.index = train ? 7 : 3;
  s.title = train ? "Build the train" : "Build the truck";
  s.background = train ? Color{0.80f, 0.90f, 0.75f, 1} : Color{0.72f, 0.88f, 0.98f, 1};
  buildCommon(s);
}

}  // namespace hh
