#pragma once
// The balloon celebration: vehicles carry balloons across the screen and the child pops them
// until the target is reached; then the game goes on to the scene already chosen.

#include <string>
#include <vector>

#include "components/truck_control.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class ParticleSystem;
class SpriteRenderer;
class UIText;
class loading;

// A balloon tied to a vehicle. It watches the raw pointer itself, so one tap pops every balloon
// under it.
class forballoons : public Component {
 public:
  // Which look it was given: an index into CutScene::balloons and particolor.
  int index = 0;

  void update() override;
};

class CutScene : public BalloonSprites {
 public:
  // Balloon sprite ids, one per colour.
  std::vector<std::string> balloons;
  Ref<ParticleSystem> popparti;
  // Parts of the burst that take the popped balloon's colour.
  std::vector<Ref<ParticleSystem>> partichild;
  // Burst colour per balloon look, in the order of `balloons`.
  std::vector<Color> particolor;
  std::vector<ObjectRef> Bgs;
  // Shown with background 1.
  ObjectRef Rain;
  ObjectRef images;
  // Pops needed, indexed by GameManager::mini.
  std::vector<int> targets;
  Ref<UIText> target;
  Ref<UIText> current;
  int count = 0;
  bool IsDone = false;
  Ref<ParticleSystem> win;
  Ref<hh::loading> loading;

  void start() override;

  // Gives `obj` a random balloon sprite and records which in `item`.
  void SetSprite(SpriteRenderer* obj, forballoons* item);
  // The same for a vehicle's balloon: its sprite renderer and its forballoons.
  void SetSprite(GameObject* balloon) override;
  void Onpop(GameObject* obj, Vec3 pos, int index);
  void ForBackgrounds();

  // Pops needed at the current GameManager::mini (0 when the table has no entry).
  int targetCount() const;

 private:
  void ChangeColor(int temp);
  void LevelCompleted();
  void LoadNext();
  void LoadNext2();
};

}  // namespace hh
