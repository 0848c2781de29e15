#pragma once
// The eases the frame's pass compiles into its own bodies, and the pass's way to any ease; every
// other use goes through evaluateEase (platform/tween.h).

#include <array>
#include <cstdint>

#include "platform/tween.h"

namespace hh {

// The eases most tweens use, each compiled into the frame's pass; the same formulas as
// evaluateEase on [0, 1].
inline constexpr Ease kPassEases[] = {Ease::Linear, Ease::OutQuad, Ease::InQuad, Ease::InQuint};

template <Ease E>
inline float easeOnUnit(float t) {
  if constexpr (E == Ease::Linear) {
    return t;
  } else if constexpr (E == Ease::OutQuad) {
    return 1 - (1 - t) * (1 - t);
  } else if constexpr (E == Ease::InQuad) {
    return t * t;
  } else {
    static_assert(E == Ease::InQuint);
    return t * t * t * t * t;
  }
}

inline float easeInPass(Ease e, float t) {
  // For the four above a clamp gives what evaluateEase gives at and past both ends, without a
  // branch.
  t = t > 0 ? t : 0.0f;
  t = t < 1 ? t : 1.0f;
  switch (e) {
    case Ease::Linear:
      return easeOnUnit<Ease::Linear>(t);
    case Ease::OutQuad:
      return easeOnUnit<Ease::OutQuad>(t);
    case Ease::InQuad:
      return easeOnUnit<Ease::InQuad>(t);
    case Ease::InQuint:
      return easeOnUnit<Ease::InQuint>(t);
    default:
      return evaluateEase(e, t);
  }
}

}  // namespace hh
