#pragma once
// The truck assembly (scene 3) and the train assembly (scene 7): the chosen vehicle waits with an
// outline for every missing part, the side bar hands out the parts three at a time, and once the
// last one is in a character jumps into the cab and the vehicle drives off.

#include <string>
#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"

namespace hh {

class ParticleSystem;
class loading;

class assemble : public Component {
 public:
  bool IsTrain = false;
  Ref<ParticleSystem> win1, win2;
  Ref<ParticleSystem> placeparti;
  std::vector<ObjectRef> Trucks;
  // Per vehicle, the object whose children are its loose parts in placing order.
  std::vector<ObjectRef> ListItems;
  ObjectRef truck;
  std::vector<ObjectRef> items;
  // Per vehicle, where the character stops and the point in the cab it jumps to.
  std::vector<float> CharPos;
  std::vector<Vec3> JumpPos;
  // The side bar's three slots, top to bottom.
  std::vector<ObjectRef> positions;
  int counter = 0;
  int target = 0;
  ObjectRef indi;
  ObjectRef indihand;
  ObjectRef SideBar;
  ObjectRef rails;
  ObjectRef character;
  ObjectRef backpanel;
  ObjectRef next;
  int n = 0;
  Ref<hh::loading> loading;

  void start() override;

  // A part has snapped onto its outline.
  void placing();
  void ColliderActive();
  void Toload();
  // Leaving or restarting the train scene early gives the truck back.
  void ForReload();

  // The vehicle index in play in this scene.
  int vehicle() const { return chosen; }

 private:
  void AssembleStart();
  void nextsound();
  void advanceBar(int from, int to, int unclip);
  void finale();
  void boardVehicle();
  void backUp();
  void driveOff();
  void closeCurtain();
  void showPart(int index);

  float delay = 1;
  int chosen = 0;
  DebugStateEntry state_;
};

}  // namespace hh
