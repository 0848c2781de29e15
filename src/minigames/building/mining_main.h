#pragma once
// The mining scene: a rock phase (chip five groups of rocks with a shovel), played once per run
// of the app, then a mud phase (dig two spots with a second shovel).

#include <vector>

#include "platform/debug_state.h"
#include "platform/object.h"

namespace hh {

class OnRocks;
class ParticleSystem;
class loading;

class MiningMain : public Component {
 public:
  ObjectRef Shovel;
  // Named "shovel2".
  ObjectRef Shovel2;
  ObjectRef Rocks;
  ObjectRef mud1, mud2;
  ObjectRef mudindi1, mudindi2;
  // Named "dig1" and "dig2".
  ObjectRef dig1, dig2;
  std::vector<Ref<OnRocks>> indications;
  int counter = 0;
  Ref<ParticleSystem> parti1, parti11, parti2, parti22;
  ObjectRef minining;
  ObjectRef Digging;
  bool isCompleted = false;
  ObjectRef backimg;
  Ref<loading> load;
  std::vector<Ref<ParticleSystem>> parti;

  void start() override;

  void OnShovelDown();
  void OnShovelUp();
  void OnCompletion();
  void upsize();
  void OnDigging(int x);
  void ForPartiPlay();
  void Toload();

  // The controller of the running mining scene (on the main camera), or null.
  static MiningMain* current();

 private:
  void GameStart();
  void OnMudDigging();
  void OnMined();
  // The dig at spot x (1 or 2) has finished; the shovel goes home.
  void SpotDug(int x);

  DebugStateEntry state_;
};

// A group of rocks with its hint.
class OnRocks : public Component {
 public:
  ObjectRef indi;
  std::vector<ObjectRef> rocks;
  Ref<ParticleSystem> parti;
  int counter = 0;

  void OnIndi();
  void OnOff();
  void turnoff();
};

// One rock; its trigger collider is tagged "cross".
class rock : public Component {
 public:
  Ref<OnRocks> ro;
  void turnoff2();
};

// The rock shovel's contact trigger.
class MineCol : public Component {
 public:
  Ref<ParticleSystem> parti;
  void size(GameObject* t);
  void onContactBegin(Collider2D& other) override;
};

}  // namespace hh
