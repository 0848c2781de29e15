#pragma once
// The fuel station: the chosen truck drives in, the child puts the nozzle in its tank and taps
// the pump three times, and the truck drives off to the next scene.

#include <vector>

#include "platform/object.h"

namespace hh {

class ParticleSystem;
class loading;

class ForFuel : public Component {
 public:
  Ref<ParticleSystem> win1, win2;
  // Where each truck parks at the pump, by truck index.
  std::vector<float> TruckPosx;
  // One truck per index; the chosen one is switched on at start.
  std::vector<ObjectRef> Trucks;
  // Per truck, the hint over its tank.
  std::vector<ObjectRef> TankIndi;
  // Per truck, the spot the gliding fuel hint flies to.
  std::vector<ObjectRef> Tankindidumy;
  ObjectRef pump;
  ObjectRef pumpbtn;
  ObjectRef needle;
  ObjectRef filler;
  // Only truck index 3 gets these.
  ObjectRef rails;
  // The gliding fuel hint; its parent comes and goes with it.
  ObjectRef FuelIndi;
  ObjectRef indibtn;
  ObjectRef inditank;
  ObjectRef indifiller;
  ObjectRef animitem1, animitem2;
  Ref<hh::loading> loading;

  void start() override;

  void OnCollision();
  void Pump_Press();
  void Toload();
  void FuelStart();
  void PumpStop();
  void OnCollision2();

  GameObject* chosenTruck() const { return truck.get(); }
  int pumpRuns() const { return counter; }

 private:
  void Arrived();
  void DriveOff();
  void DrivenOff();

  ObjectRef truck;
  int counter = 0;
};

}  // namespace hh
