#pragma once
// A small scene for driving the game from tests: `honkhaul --demo driver`.

#include <vector>

#include "platform/scene.h"

namespace hh {

std::vector<SceneDef> driverDemoBuildList();

}  // namespace hh
