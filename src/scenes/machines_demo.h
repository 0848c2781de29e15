#pragma once
// The construction machines of trucks 2 to 5 on a bare road, without the rest of the site:
// `honkhaul --demo machines`. A stand-in for the site controller starts the job of
// GameManager.TruckChoosed 2 s after the scene starts and hands the presses of the main work
// button to the machine by the stage counter, as the site does.

#include <array>
#include <string>
#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace hh {

class MachinesDemo : public Component {
 public:
  std::array<GameObject*, 4> trucks{};
  ObjectRef mainBtn;
  int work = 0;

  // The machine of the chosen truck (2 to 5).
  GameObject* truck() const;
  void awake() override;
  void start() override;
  void onDestroy() override { entry_.reset(); }
  std::string typeName() const override { return "MachinesDemo"; }
  void press();
  // The cement has landed at the quarry: the mixer comes to the pit turned round.
  void cementLanded();

 private:
  void start2();

  // Reports "machinesWork" and "machinesJobDone"; takes "machinesCementLanded".
  DebugStateEntry entry_;
};

std::vector<SceneDef> machinesDemoBuildList();

}  // namespace hh
