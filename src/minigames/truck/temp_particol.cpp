/*
 * Passes hits on objects tagged "bubble" to their Washcol and replays one shared splash at the
 * object's position, so a later hit moves the splash along.
 */
#include "minigames/truck/temp_particol.h"

#include "minigames/truck/washcol.h"
#include "platform/particles.h"

namespace hh {

void TempPartiCol::OnParticleCollision(GameObject& other) {
  if (!other.compareTag("bubble")) return;
  if (auto* area = other.getComponent<Washcol>()) area->OnColliding();
  if (ParticleSystem* splash = OnCol.get()) {
    splash->gameObject()->setPosition(other.position());
    splash->play();
  }
}

}  // namespace hh
