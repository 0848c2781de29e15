#include "minigames/truck/grey_color.h"

#include "core/sound_manager.h"
#include "minigames/truck/rust_drag.h"
#include "minigames/truck/rust_main.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace hh {

namespace {

RustMain* controller() {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject()->getComponent<RustMain>() : nullptr;
}

}  // namespace

bool GreyColor::painting(Collider2D& other) const {
  GameObject* o = other.gameObject();
  return o && o->name() == "PaintMachine";
}

void GreyColor::onContactStay(Collider2D& other) {
  if (!painting(other)) return;
  GameObject* self = gameObject();
  auto* r = self->getComponent<SpriteRenderer>();
  if (!r) return;
  const float a = r->tint.a;
  if (a >= 0) {
    Tweens::color(self, {1, 1, 1, a - 0.02f}, 0.01f);
    return;
  }
  RustMain* main = controller();
  if (!main) return;
  ++main->paintTempCounter;
  r->tint = {1, 1, 1, 0};
  if (auto* c = self->getComponent<Collider2D>()) c->setEnabled(false);
  if (main->paintTempCounter != paintIteams) return;
  if (GameObject* gun = paintGun.get()) {
    auto* d = gun->getComponent<RustDrag>();
    if (d) {
      if (ParticleSystem* p = d->parti.get()) p->stop();
      d->placed = true;
    }
    Tweens::localMove(gun, {15, -4, 0}, 1);
  }
  main->OnPaintCompleted();
  if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
}

}  // namespace hh
