#pragma once
// The truck wash: the dirty truck is foamed, brushed and rinsed, one tool per phase, and then its
// driver jumps in and it drives off. In the rust scene the same controller only shows the truck
// and runs the drive-off when the repaint is done.

#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"

namespace hh {

class ParticleSystem;
class loading;

class Washing : public Component {
 public:
  Ref<ParticleSystem> win1;
  Ref<ParticleSystem> bubbles, bubbles2;
  ObjectRef character1;
  // Only truck index 3 gets these at the drive-off.
  ObjectRef Rails;
  ObjectRef foamer;
  ObjectRef sprayer;
  ObjectRef Brusher;
  ObjectRef indirt;
  ObjectRef indilt;
  ObjectRef inditrucks;
  ObjectRef inditrucks2;
  ObjectRef indibrush;
  ObjectRef indispray;
  // Its parent is the group that comes and goes.
  ObjectRef indifoam;
  // Per truck index; the wash areas are the children of each truck's first child.
  std::vector<ObjectRef> Trucks;
  std::vector<ObjectRef> DirtLAyers;
  std::vector<ObjectRef> CleanLayer;
  std::vector<ObjectRef> MovingTrucks;
  Ref<hh::loading> loading;
  int target = 0;
  // Per truck index, where the driver stops beside the truck.
  std::vector<float> ForX;
  // Per truck index, where the driver lands in the cab.
  std::vector<Vec3> JumPos;
  bool isrust = false;

  void start() override;

  void OnFoaming();
  void OnBrushing();
  void OnSpraying();
  void Toload();
  void RustComplete();

  void WashStart();
  void indifoamoff();
  void Afterfoam();
  void Afterbrush();
  void Afterspray();

  GameObject* chosenTruck() const { return truck.get(); }
  GameObject* dirtLayer() const { return dirt.get(); }
  GameObject* movingLook() const { return truck2.get(); }
  bool phaseEnding() const { return IsDone; }
  bool foamEnded() const { return first; }
  bool brushEnded() const { return second; }
  bool sprayEnded() const { return third; }

 private:
  void forEachArea(void (*fn)(GameObject*));
  void reportBubbles(GameObject* tool);
  void lowerDirt();
  void Depart();
  void DriverLanded();
  void DriveOff();
  void Progress();

  ObjectRef truck, dirt, clean, truck2;
  DebugStateEntry state_;
  bool IsDone = false;
  bool first = false, second = false, third = false;
};

}  // namespace hh
