#pragma once
// Makes a vehicle look alive while scene code drives it: wheels turn forward or backward and
// squash slightly, like a running engine; in the balloon celebration it also dresses balloons.

#include <vector>

#include "platform/object.h"

namespace hh {

// The scene controller that dresses a vehicle's balloons: the balloon celebration's CutScene.
// Declared here so that the shared vehicle component depends on no scene.
class BalloonSprites : public Component {
 public:
  // Gives `balloon` a sprite and records on it which one.
  virtual void SetSprite(GameObject* balloon) = 0;
};

class TruckControl : public Component {
 public:
  std::vector<ObjectRef> Tyres;
  std::vector<ObjectRef> Tyres2;
  bool IsPop = false;
  // The scene's CutScene.
  Ref<BalloonSprites> cuts;
  std::vector<ObjectRef> balloons;

  void start() override;

  // x = 1 forward, -1 backward; other values switch the controllers on without a state.
  void AnimationControlTyre2(bool Active, int x);
  void AnimationControlTyre3(bool Active, int x);
  void ForScale();
  void AnimationControlTyre(bool Active);
  void balloonsStop();

 private:
  static void drive(const std::vector<ObjectRef>& wheels, bool active, int x);
  static void shake(const std::vector<ObjectRef>& wheels);
};

}  // namespace hh
