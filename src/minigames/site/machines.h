#pragma once
// The machines of the construction site, one per job of trucks 2 to 5. Each sits on its truck
// object next to the truck's TruckControl; child 0 is the standing look, child 1 the driving
// look (trucks 3, 4 and 5).

#include <vector>

#include "platform/object.h"

namespace hh {

class Animator;
class ParticleSystem;

// Truck 2: drives in; the first press backs it up and masks the site, the second sends it off.
class Truck6Working : public Component {
 public:
  ObjectRef mainButton;
  ObjectRef maskRef;
  bool offScreenBool = false;
  bool EnterScreenbool = false;
  std::vector<ObjectRef> items;
  Ref<ParticleSystem> mud;

  void EnterScreen();
  void OffScreenLeft();
  void OffScreenRight();

  // The job has been handed back to the site (SceneLoadNext called).
  bool jobDone() const { return done_; }

 private:
  bool done_ = false;
};

// Truck 3: the rail layer; lays three rails, the first on arrival.
class Truck3Working : public Component {
 public:
  ObjectRef machine1, machine2;
  ObjectRef rail1, rail2, rail3, roadrail1, roadrail2, roaraol3;
  ObjectRef pully1, pully2;
  ObjectRef string1, string2;
  ObjectRef Mainbtn;
  ObjectRef smoke;
  std::vector<ObjectRef> Rails;
  std::vector<ObjectRef> RoadRails;
  std::vector<ObjectRef> Railsanim;

  void TruckStart();
  void TruckWorking();

  int railsLaid() const { return counter; }
  bool jobDone() const { return done_; }

 private:
  // One step of laying the rail in hand; each starts when the previous tween completes.
  void liftRail();
  void carryRail();
  void dropRail();
  void railLaid();
  void carriersBack();
  void driveOn();

  int counter = 0;
  bool done_ = false;
};

// Truck 4: the digger digs three times; a second truck brings the bars.
class Truck4Working : public Component {
 public:
  ObjectRef soil;
  ObjectRef MainBtn;
  ObjectRef truck2;
  ObjectRef sand;
  ObjectRef structure;
  ObjectRef sidedirt;
  Ref<Animator> truck;
  std::vector<ObjectRef> barscement;
  std::vector<ObjectRef> barstruck;
  Ref<ParticleSystem> parti;
  Ref<ParticleSystem> mud;

  void start() override;
  void TruckStart();
  void TruckWorking();
  void AddingMaterial();
  void SoilScale();
  void SecondTruck();
  void OnCompletion();

  int digs() const { return counter; }
  bool jobDone() const { return done_; }

 private:
  bool done_ = false;
  int counter = 0;
  bool IsUp = false;
  float time = 0;
  float scale = 0.33f;
  float a = 4;
};

// Truck 5: the cement mixer; waits at the quarry for the cement, pours the slab at the site.
class Truck5Working : public Component {
 public:
  ObjectRef indi;
  ObjectRef cement;
  ObjectRef mixer;
  ObjectRef stand;
  ObjectRef cementdrop;
  ObjectRef cementslab;
  ObjectRef bars;
  Ref<ParticleSystem> cementparti;
  Ref<ParticleSystem> clouds;

  void TruckStarted();
  void AddCement();

  // The mixer has left and the site's house truck has been called (OnTruck5).
  bool jobDone() const { return done_; }

 private:
  void pour();
  void swingBack();
  void leave();

  bool done_ = false;
};

}  // namespace hh
