#pragma once
// The rust scene: the grinder slides in and takes the rust off the truck, then the paint gun
// slides in and paints over the grey primer; the wash controller beside it runs the drive-off.

#include "platform/debug_state.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class RustMain : public Component {
 public:
  ObjectRef rustGun;
  ObjectRef rustGunIndi;
  ObjectRef paintGunIndi;
  ObjectRef paintGun;
  int rustTempCounter = 0;
  int paintTempCounter = 0;

  void start() override;

  void OnRustComplete();
  void OnPaintCompleted();

  // The scene's controller, on the main camera.
  static RustMain* current();

 private:
  DebugStateEntry state_;
};

// Where the grinder and the paint gun go once their work is done (local units), and how long
// they take.
inline constexpr Vec3 kRustToolGone{15, -4, 0};
inline constexpr float kRustToolGoneSeconds = 1;

// One grinding or painting step on `patch`: it fades a little, or, once faded past zero, it is
// cleared and its collider switched off. True when this step finished the patch.
bool FadePatchStep(GameObject* patch);

}  // namespace hh
