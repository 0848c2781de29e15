#pragma once
// Pointer input: one pointer (mouse or a single touch). Press, drag and release notices go to the
// topmost collider under the pointer (the one whose sprite draws on top); release goes to the
// pressed object wherever the pointer is. UI widgets take the pointer before world objects.

#include "platform/math.h"

namespace hh {

struct Input {
  // This frame's raw pointer state, in screen pixels of the view.
  static bool pointerWentDown();
  static bool pointerWentUp();
  static bool pointerHeld();
  static Vec2 pointerScreen();
  // The pointer through the main camera.
  static Vec2 pointerWorld();
  // The system's back key (Android's back button, Escape on a desktop) went down this frame.
  static bool backPressed();
  // The same press, answered once: true for the first caller in that frame, false after. The
  // topmost dialog takes it in update(); the settings panel takes what is left in lateUpdate().
  static bool takeBack();
  // Ends the press under way as if the finger were lifted where it is (what it holds is dropped
  // there; a pressed button does not click). The finger's later moves and lift reach nothing.
  static void letGo();
};

}  // namespace hh
