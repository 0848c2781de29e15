#pragma once
// A load the child drags onto a truck at the quarry ("sand", "stones", "Cement"), or, in house
// mode, an object placed onto a blinking outline.

#include <string>

#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class Collider2D;

class WorkDrag : public Component {
 public:
  bool placed = false;
  // Sorting layer on release: "Wroking" when set, "Default" otherwise.
  bool IsPick = false;
  bool IsHouse = false;
  // The target: a contact counts when the touched collider's object has this object's name.
  Ref<Collider2D> ToCollide;
  // Hint shown while the load rests; hint shown while it is held (normal mode).
  ObjectRef indi1, indi2;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onContactBegin(Collider2D& other) override;

 private:
  GameObject* target() const;
  // Sorting layer of the load's own sprite; a negative order keeps the order.
  void setLayer(const std::string& layer, int order = -1);

  Vec3 screenPoint;
  Vec3 offset;
  Vec3 pos;
  bool IsUp = false;
  float time2 = 0;
};

}  // namespace hh
