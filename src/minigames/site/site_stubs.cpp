/*
 * Gives the site's classes bodies that do nothing, which is enough to link code that calls them.
 * The same members are defined in working_main.cpp, work_drag.cpp, for_house.cpp and for_bgs.cpp,
 * so a program can link this set or those, not both.
 */
#include "minigames/site/for_bgs.h"
#include "minigames/site/for_house.h"
#include "minigames/site/work_drag.h"
#include "minigames/site/working_main.h"

// Placeholder bodies until the site controller is written.

namespace hh {

void WorkingMain::start() {}
void WorkingMain::MainWorkingBtn() {}
void WorkingMain::OnSand() {}
void WorkingMain::OnStone() {}
void WorkingMain::OnCement() {}
void WorkingMain::OnTruck5() {}
void WorkingMain::OnHouse() {}
void WorkingMain::SceneLoadNext() {}
void WorkingMain::AdPopupClose() {}
void WorkingMain::Toload() {}
// Null means there is no controller; site() in machines.cpp then searches the main camera's
// object.
WorkingMain* WorkingMain::current() {
  return nullptr;
}
void WorkingMain::start2() {}
void WorkingMain::GameStarted(int) {}
void WorkingMain::GameStarted2(int) {}
void WorkingMain::ToActive() {}
void WorkingMain::ForTruck1() {}
void WorkingMain::TruckMove1() {}
void WorkingMain::TruckMove2() {}
void WorkingMain::ForTruck2() {}
void WorkingMain::DroppingSand() {}
void WorkingMain::SceneLoadNext2() {}

void WorkDrag::onPointerDown() {}
void WorkDrag::onPointerDrag() {}
void WorkDrag::onPointerUp() {}
void WorkDrag::onContactBegin(Collider2D&) {}

void ForHouse::start() {}
void ForHouse::HouseStart() {}

void ForBgs::ForBackgrounds() {}
void ForBgs::game(GameObject*) {}

}  // namespace hh
