#pragma once
// Keeps a dragged object where the child can see it: never up under the banner strip.

#include "platform/math.h"
#include "platform/object.h"

namespace hh {

// `wanted` (a world position for `o`), moved down just enough that everything `o` draws stays
// below the banner strip (Screen::safeTopY).
Vec3 belowBanner(const GameObject& o, Vec3 wanted);

}  // namespace hh
