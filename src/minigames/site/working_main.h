#pragma once
// The construction site: one job per truck. The scene first lays the site out as the earlier
// jobs left it, then brings the truck in; the child advances the job with the main work button
// (and in jobs 1 and 5 by dragging loads onto the truck).

#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace hh {

class ForBgs;
class ParticleSystem;
class loading;

class WorkingMain : public Component {
 public:
  Ref<ForBgs> backgrounds;
  // The truck object of each truck index 0 to 5.
  std::vector<ObjectRef> trucks;
  // Site objects drawn unmasked by the site layout; at least six.
  std::vector<ObjectRef> items;
  ObjectRef truck;
  ObjectRef MainBtn;
  ObjectRef BG1, BG2, planks;
  // Children 0 to 3 are shown by the layouts for trucks 4 and 5.
  ObjectRef Rails;
  // Child 0 carries a sprite.
  ObjectRef Digged;
  // Child 0 running look, child 1 halted look.
  ObjectRef train;
  // Child 0 resting look, child 1 the house load (ForHouse), child 2 driving look.
  ObjectRef truckhouse;
  // One outline per house, by HouseChoosed.
  ObjectRef ShadowHosues;
  ObjectRef indimain;
  ObjectRef working;
  ObjectRef Trucks2;
  ObjectRef mainRoad;
  Ref<hh::loading> loading;
  Ref<ParticleSystem> win1, win2;
  Ref<ParticleSystem> mud1, mud2;
  ObjectRef MaskSoil;
  ObjectRef Soil;
  ObjectRef trucksand;
  Ref<ParticleSystem> dirtparti;
  ObjectRef sand;
  ObjectRef rocks;
  ObjectRef inditruck;
  ObjectRef indisand;
  ObjectRef sandtruck;
  ObjectRef rocktruck;
  ObjectRef ladder;
  ObjectRef truck2back;
  ObjectRef truck2back2;
  ObjectRef smoke;
  ObjectRef jack2;
  // Children 0 and 1 carry sprites.
  ObjectRef sandroad;
  ObjectRef rocksroad;
  Ref<ParticleSystem> sandparti, rockparti;
  ObjectRef Adpopup;

  void start() override;

  void MainWorkingBtn();
  void OnSand();
  void OnStone();
  void OnCement();
  void OnTruck5();
  void OnHouse();
  void SceneLoadNext();
  void AdPopupClose();
  void Toload();

  // The controller of the running site scene (on the main camera), or null.
  static WorkingMain* current();

  // The next tipping drops the stones.
  bool rocksNext() const { return IsRocks; }
  // How often the house has started the finale.
  int houseCalls() const { return houseCalls_; }

 private:
  void start2();
  void GameStarted(int x);
  void GameStarted2(int x);
  void ToActive();
  void ForTruck1();
  void TruckMove1();
  void TruckMove2();
  void ForTruck2();
  void DroppingSand();
  void SceneLoadNext2();

  // A linear drive of `o` to world x; `then` runs when it arrives.
  Tween drive(const ObjectRef& o, float x, float seconds, void (WorkingMain::*then)() = nullptr);
  // A pause written as a drive to where `o` already is.
  Tween hold(const ObjectRef& o, float seconds, void (WorkingMain::*then)());

  // The steps that follow one another inside a phase.
  void truck1Arrived();
  void truck1BackedOff();
  void truck1Push();
  void truck1Pushed();
  void truck1Left();
  void truck2AtQuarry();
  void truck2LeaveQuarry();
  void truck2LeftQuarry();
  void truck2ToSite();
  void truck2AtSite();
  void tip();
  void tipDriveOff();
  void tipDrivenOff();
  void sandTipped();
  void stonesTipped();
  void truck2Back();
  void truck5LeaveQuarry();
  void truck5LeftQuarry();
  void truck5ToSite();
  void truck5AtSite();
  void houseTruckArrived();
  void houseTruckLeft();
  void trainHalted();
  void trainLeaves();

  bool IsRocks = false;
  // Presses that started a phase, and finales started by the house (driver state).
  int presses_ = 0;
  int houseCalls_ = 0;
  // The cement has landed on truck 5; the house truck has been sent in.
  bool cementIn_ = false;
  bool houseTruckIn_ = false;
  DebugStateEntry state_;
};

}  // namespace hh
