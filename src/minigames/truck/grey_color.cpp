/*
 * Wears a grey patch away while the paint gun stays in contact, counts finished patches in
 * RustMain, and on the last one retires the gun and reports the painting done.
 */
#include "minigames/truck/grey_color.h"

#include "core/sound_manager.h"
#include "minigames/truck/rust_drag.h"
#include "minigames/truck/rust_main.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

bool GreyColor::painting(Collider2D& other) const {
  GameObject* o = other.gameObject();
  return o && o->name() == "PaintMachine";
}

void GreyColor::onContactStay(Collider2D& other) {
  if (!painting(other)) return;
  if (!FadePatchStep(gameObject())) return;
  RustMain* main = RustMain::current();
  if (!main) return;
  ++main->paintTempCounter;
  // Exact match, so the ending runs once: with 4 patches, counts 1 to 3 return here.
  if (main->paintTempCounter != paintIteams) return;
  if (GameObject* gun = paintGun.get()) {
    auto* d = gun->getComponent<RustDrag>();
    if (d) {
      if (ParticleSystem* p = d->parti.get()) p->stop();
      // From now on drags and releases are ignored, so they cannot disturb the move below.
      d->placed = true;
    }
    Tweens::localMove(gun, kRustToolGone, kRustToolGoneSeconds);
  }
  main->OnPaintCompleted();
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
}

}  // namespace hh
