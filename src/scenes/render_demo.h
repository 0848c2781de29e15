#pragma once
// A scene that exercises the renderer: sorted sprites, a mask revealing and a mask hiding, a line,
// text and semi-transparent colour. Used by the renderer's pixel test and `honkhaul --demo render`.

#include <vector>

#include "platform/scene.h"

namespace hh {

std::vector<SceneDef> renderDemoBuildList();

}  // namespace hh
