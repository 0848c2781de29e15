#pragma once
// Keeps a dragged object where the child can see it: never up under the banner strip.

#include "platform/math.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace hh {

// `wanted` (a world position for `o`), moved down just enough that everything `o` draws stays
// below the banner strip (Screen::safeTopY).
Vec3 belowBanner(const GameObject& o, Vec3 wanted);

// How far what `o` draws (it and its children) may reach from its position in any direction:
// the reach above it whatever way it turns in flight.
float drawnReach(const GameObject& o);

// The jump height, at most `power`, of one hop from `from` to `to` (world positions; the path
// on `ease`, the hop on linear time, as Tweens::jump moves) at which a drawing that reaches
// `reach` above its position stays below the banner strip all the way. Never below 0.
float jumpPowerBelowBanner(Vec3 from, Vec3 to, float power, float reach, Ease ease);

}  // namespace hh
