#pragma once
// The wood-cutting scene: the child drags a saw onto the start marker of a cut line, the saw runs
// along the line by itself while a trace grows behind it, and each part whose lines are all cut
// jumps aside. When every part of the bird house is out, the game goes on to the house assembly.

#include <vector>

#include "platform/debug_state.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class ParticleSystem;
class SpriteRenderer;
class loading;
class mainpart;

class CutMain : public Component {
 public:
  // One per bird house; the chosen one is switched on at the start.
  std::vector<ObjectRef> BirdHouse;
  Ref<hh::loading> load;
  std::vector<Ref<ParticleSystem>> parti;

  void start() override;

  void OnHouseComplete();
  void Toload();

  // The bird house on show.
  int chosen() const { return chosen_; }

 private:
  void ForPartiPlay();

  int chosen_ = 0;
  bool complete_ = false;
  DebugStateEntry state_;
};

// The saw animation of one bird house and the count of its finished parts.
class CuttingAnim : public Component {
 public:
  // Runs along a line; hidden except while cutting. Shares its parent with the line nodes.
  ObjectRef saw;
  // The draggable saw (SawDrag).
  ObjectRef sawdrag;
  int Parts = 0;
  int cuttingCounter = 0;

  // Runs the saw from `startnode` to `endnode` in `time` seconds.
  void startCut(GameObject* startnode, GameObject* endnode, float time);
  // One part is finished.
  void OnCompletion();
};

// A board part with its cut lines.
class mainpart : public Component {
 public:
  ObjectRef lines;
  // The cut-out part; starts hidden. Not a child of this object, which goes away when cut.
  ObjectRef main;
  // Shown with the finished part: the scrap left on the bench.
  ObjectRef mask;
  int count = 0;
  int counter = 0;
  Ref<CuttingAnim> cut;

  // One line of this part is cut.
  void OnCompletion();
};

// The start marker of one cut line: a sprite with a trigger collider tagged "cross".
class SawCol : public Component {
 public:
  Ref<CuttingAnim> cut;
  Ref<mainpart> main;
  // The cut trace; its width grows from the marker as the saw runs.
  Ref<SpriteRenderer> line;
  // The end node of the line.
  ObjectRef next;
  bool IsUp = false;
  float LineLength = 0;

  void update() override;

  void OnColision();

  // The cut's length, which is also its duration in seconds.
  float length() const { return diff; }

 private:
  void AddTime();
  void setTraceWidth(float w);

  float time = 0;
  float diff = 0;
};

// The draggable saw.
class SawDrag : public Component {
 public:
  bool IsPlaced = false;
  ObjectRef indi;

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onContactBegin(Collider2D& other) override;

  // Brings the saw back after a cut.
  void OnEnabled();

  // Where the saw rests between cuts.
  Vec3 restPosition() const { return pos; }

 private:
  Vec3 offset;
  float scale = 1;
  Vec3 pos;
};

}  // namespace hh
