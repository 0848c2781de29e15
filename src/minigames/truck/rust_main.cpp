#include "minigames/truck/rust_main.h"

#include "core/sound_manager.h"
#include "minigames/truck/washing.h"
#include "platform/collider.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

// Each frame a tool is on a patch, the patch loses this much alpha, tweened over this long.
constexpr float kFadeStep = 0.02f;
constexpr float kFadeStepSeconds = 0.01f;
// The grinder and then the paint gun slide in to where a finger takes them (local units).
constexpr Vec3 kGrinderIn{6.2f, -3, 0};
constexpr float kGrinderInSeconds = 0.5f;
constexpr Vec3 kPaintGunIn{7.1f, -3, 0};
constexpr float kPaintGunInSeconds = 1;

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void enableCollider(const ObjectRef& o, bool on) {
  GameObject* g = o.get();
  if (auto* c = g ? g->getComponent<Collider2D>() : nullptr) c->setEnabled(on);
}

}  // namespace

RustMain* RustMain::current() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<RustMain>() : nullptr;
}

bool FadePatchStep(GameObject* patch) {
  auto* r = patch->getComponent<SpriteRenderer>();
  if (!r) return false;
  const float a = r->tint.a;
  if (a >= 0) {
    Tweens::color(patch, {1, 1, 1, a - kFadeStep}, kFadeStepSeconds);
    return false;
  }
  r->tint = {1, 1, 1, 0};
  if (auto* c = patch->getComponent<Collider2D>()) c->setEnabled(false);
  return true;
}

void RustMain::start() {
  state_ = DebugStateEntry("rust", [this] {
    return nlohmann::json{{"rustRemoved", rustTempCounter}, {"greyPainted", paintTempCounter}};
  });
  show(rustGunIndi, false);
  Tweens::localMove(rustGun.get(), kGrinderIn, kGrinderInSeconds)
      .ease(Ease::Linear)
      .onComplete(this, [this] {
        enableCollider(rustGun, true);
        show(rustGunIndi, true);
      });
}

void RustMain::OnRustComplete() {
  PlayRandomCheer();
  show(rustGunIndi, false);
  // It rests with its whole body in the view (8.9 units each side of the centre).
  Tweens::localMove(paintGun.get(), kPaintGunIn, kPaintGunInSeconds)
      .ease(Ease::InQuint)
      .onComplete(this, [this] {
        enableCollider(paintGun, true);
        show(paintGunIndi, true);
      });
}

void RustMain::OnPaintCompleted() {
  PlayRandomCheer();
  Camera* cam = Camera::main();
  if (auto* w = cam ? cam->gameObject()->getComponent<Washing>() : nullptr) w->RustComplete();
  show(paintGunIndi, false);
}

}  // namespace hh
