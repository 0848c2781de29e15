#pragma once
// Rules more than one mini-game keeps: the hand-over to the next scene and the driver who climbs
// into his vehicle. Each game's own rules stand at the top of its .cpp.

namespace hh {

// Seconds the loading curtain takes before a mini-game hands over to the next scene.
inline constexpr float kCurtainSeconds = 3;

// The driver walks to his vehicle at this speed (world units per second), and jumps into the
// cab shrinking to this scale.
inline constexpr float kDriverWalkSpeed = 6;
inline constexpr float kDriverScaleInCab = 0.2f;

}  // namespace hh
