#pragma once
// The loading curtain of a scene: a row of cover pieces that vanish one by one when the scene
// starts and come back one by one when its mini-game is over.

#include <vector>

#include "platform/object.h"

namespace hh {

// Seconds from the end of a screen's play (a mini-game won, a house or truck picked) until its
// curtain hands over to the next scene.
inline constexpr float kCurtainSeconds = 3;

class loading : public Component {
 public:
  std::vector<ObjectRef> items;
  int counter = 0;
  // Build index that the back operation loads.
  int customloader = 0;
  // This scene starts with its curtain open.
  bool IsNot = false;

  void start() override;

  void LoadEnabled();
  void LoadDisable();
  void ForBack();

  bool opened() const { return stop1; }
  bool closed() const { return stop2; }

 private:
  void ToChange();
  void ToChange2();
  void CheckScene();
  void waitingforSound2();

  bool started = false;
  bool stop1 = false;
  bool stop2 = false;
};

}  // namespace hh
