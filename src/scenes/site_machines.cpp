#include "components/truck_control.h"
#include "minigames/site/machines.h"
#include "scenes/site_scene.h"

namespace hh {

// Placeholder trucks until the machines' scene data is written.
std::array<GameObject*, 4> buildSiteMachines(SiteRig& rig) {
  std::array<GameObject*, 4> out{};
  for (int i = 0; i < 4; ++i) {
    GameObject* t = createObject("Truck" + std::to_string(i + 3));
    t->setPosition({-20, site::kTruckY, 0});
    t->addComponent<TruckControl>();
    createObject("Standing", t);
    createObject("Driving", t)->setActive(false);
    switch (i) {
      case 0:
        t->addComponent<Truck6Working>()->mainButton = rig.mainBtn;
        break;
      case 1:
        t->addComponent<Truck3Working>()->Mainbtn = rig.mainBtn;
        break;
      case 2:
        t->addComponent<Truck4Working>()->MainBtn = rig.mainBtn;
        break;
      default:
        t->addComponent<Truck5Working>()->cement = rig.cement;
        break;
    }
    t->setActive(false);
    out[size_t(i)] = t;
  }
  return out;
}

}  // namespace hh
