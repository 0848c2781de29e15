#include "scenes/render_demo.h"

#include "platform/object.h"

namespace hh {

std::vector<SceneDef> renderDemoBuildList() {
  return {{"demo.render", [] { createObject("Main Camera"); }}};
}

}  // namespace hh
