/*
 * Applies the stored lock state to a house or truck item when it starts. A locked item returns
 * early and keeps the look the scene gave it; an unlocked one gets a usable button and loses its
 * lock overlay. A second stored key marks that the opening has been seen, which lets a house
 * celebrate once.
 */
#include "selection/mapunlock.h"

#include "core/game_manager.h"
#include "core/stored_keys.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hh {

void setItemInteractable(GameObject* item, bool on) {
  if (!item) return;
  if (auto* b = item->getComponent<UIButton>()) b->interactable = on;
}

// A UI widget is placed by its screen rectangle, so its centre is converted through the camera.
// Without a camera or a UIRect the object's own position is used, and null gives a default Vec3.
Vec3 worldPositionOf(const GameObject* o) {
  if (!o) return {};
  Camera* cam = Camera::main();
  auto* r = o->getComponent<UIRect>();
  if (!cam || !r) return o->position();
  return Vec3(cam->screenToWorld(r->screenRect().center()));
}

void mapunlock::start() {
  if (IsTruck) {
    startTruck();
  } else {
    startHouse();
  }
}

void mapunlock::startTruck() {
  GameObject* o = gameObject();
  // Truck unlocks belong to a house, so the key joins the truck's name with the house number
  // counted from 1.
  temp = stored_keys::truckInHouse(o->name(), GameManager::Instance()->HouseChoosed + 1);
  if (Prefs::getInt(temp) != 1) return;
  if (GameObject* open = o->child(0)) open->setActive(true);
  if (GameObject* lock = o->child(1)) lock->setActive(false);
  setItemInteractable(o, true);
  const std::string expand = stored_keys::expanded(o->name());
  if (Prefs::getInt(expand) != 1) Prefs::setInt(expand, 1);
}

void mapunlock::startHouse() {
  GameObject* o = gameObject();
  if (Prefs::getInt(stored_keys::unlocked(o->name())) != 1) return;
  const std::string expand = stored_keys::expanded(o->name());
  if (Prefs::getInt(expand) != 1) {
    // Shown once: the first visit after the house opened.
    Prefs::setInt(expand, 1);
    if (ParticleSystem* p = parti.get()) {
      p->gameObject()->setPosition(worldPositionOf(o));
      p->play();
    }
  }
  setItemInteractable(o, true);
  if (GameObject* lock = o->child(0)) lock->setActive(false);
}

}  // namespace hh
