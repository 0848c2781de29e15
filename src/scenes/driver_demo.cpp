#include "scenes/driver_demo.h"

#include "platform/object.h"

namespace hh {

std::vector<SceneDef> driverDemoBuildList() {
  return {{"demo.driver", [] { createObject("Main Camera"); }}};
}

}  // namespace hh
