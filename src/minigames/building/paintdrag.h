#pragma once
// The draggable tool of the mining scene (both shovels) and the bird-house painting (the paint
// gun): follows the finger while held and glides back to where it was pressed.

#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class paintdrag : public Component {
 public:
  // While set the tool ignores the finger and the mud shovel does not dig.
  bool IsPlaced = false;
  // A mining shovel: reports press and release to the mining controller.
  bool isshovel = false;
  // Hidden at each press (optional).
  ObjectRef indi;

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onContactBegin(Collider2D& other) override;

 private:
  Vec3 offset;
  Vec3 pos;
  float scale = 1;
};

}  // namespace hh
