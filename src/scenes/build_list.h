#pragma once
// The game's build list of scenes, in build-index order.

#include <vector>

#include "platform/scene.h"

namespace hh {

std::vector<SceneDef> gameBuildList();

}  // namespace hh
