#pragma once
// Rules more than one mini-game keeps: the driver who climbs into his vehicle. Each game's own
// rules stand at the top of its .cpp; the wait before the next scene is core's kCurtainSeconds
// (core/loading.h).

namespace hh {

// The driver walks to his vehicle at this speed (world units per second), and jumps into the
// cab shrinking to this scale.
inline constexpr float kDriverWalkSpeed = 6;
inline constexpr float kDriverScaleInCab = 0.2f;

}  // namespace hh
