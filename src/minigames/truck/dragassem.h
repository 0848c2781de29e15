#pragma once
// A loose part of a vehicle in the assembly scene: the child drags it from the side bar onto its
// outline, where it snaps in place; dropped anywhere else it flies back to its slot.

#include "platform/object.h"

namespace hh {

class dragassem : public Component {
 public:
  bool placed = false;
  // The outline on the vehicle; it carries this part's own name.
  ObjectRef Shadow;
  // Scale on the side bar, read from the x scale when the part starts.
  float scale = 1;
  // Hidden when the part is pressed or placed.
  ObjectRef indi1;
  // Ghost of the part that glides onto the outline after a while of doing nothing.
  ObjectRef indi2;
  bool IsUp = false;
  float time2 = 0;
  float diff = 0;

  // First assembly ever: remembers the slot and starts the glide hint half a second from now.
  void SetPosition();

  void start() override;
  void update() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onContactBegin(Collider2D& other) override;

  // Where a drop that misses sends the part back to.
  Vec3 restPosition() const { return pos; }

 private:
  bool ignoring() const;
  void setLayer(const char* layer);
  void setCollider(bool on);

  [[maybe_unused]] Vec3 screenPoint;
  Vec3 offset;
  Vec3 pos;
};

}  // namespace hh
