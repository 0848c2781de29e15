#pragma once
// The finger's point in the world, through the main camera: what every draggable tool follows.

#include "platform/input.h"
#include "platform/math.h"
#include "platform/render.h"

namespace hh {

inline Vec3 pointerWorld() {
  const Vec2 screen = Input::pointerScreen();
  if (Camera* cam = Camera::main()) return Vec3(cam->screenToWorld(screen));
  return Vec3(Input::pointerWorld());
}

}  // namespace hh
