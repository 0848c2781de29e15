#pragma once
// The bird-house scene: the child drags the sawn parts onto their slots on the house; once all
// are in, the house is swapped for its unpainted look and painted spot by spot with the paint gun.
// Then the next bird house is chosen for the next visit and the game goes on to the site.

#include <vector>

#include "platform/debug_state.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hh {

class Collider2D;
class ParticleSystem;
class loading;

class HouseAssemble : public Component {
 public:
  // Per bird house: parts to assemble, the house with its slots, its painting look and the
  // object whose children are its paint spots.
  std::vector<int> Parts;
  std::vector<ObjectRef> House;
  std::vector<ObjectRef> HousePaint;
  std::vector<ObjectRef> PartsPaint;
  // A paintdrag that carries the forpaintcol trigger; hidden until the painting.
  ObjectRef paintgun;
  int counter = 0;
  int target = 0;
  Ref<hh::loading> load;
  std::vector<Ref<ParticleSystem>> parti;

  void start() override;

  // A part has settled in its slot.
  void OnAssemble();
  // A spot has been painted.
  void OnPaint();
  void ForPartiPlay();
  void Toload();

  int chosen() const { return chosen_; }
  bool painting() const { return painting_; }

 private:
  void OnMined();

  int chosen_ = 0;
  bool painting_ = false;
  bool painted_ = false;
  DebugStateEntry state_;
};

// A loose part of the bird house.
class HouseAssembleDtag : public Component {
 public:
  bool IsPlaced = false;
  // The part's own slot; the slot's object has an animation controller that runs while held.
  Ref<Collider2D> ToCollide;
  // The part's hint (optional).
  ObjectRef indi;

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onContactBegin(Collider2D& other) override;

  float restScale() const { return scale; }

 private:
  void setLayer(const char* layer);
  void setCollider(bool on);

  Vec3 offset;
  Vec3 pos;
  float scale = 1;
};

// The paint gun's contact trigger: paints each spot it touches once.
class forpaintcol : public Component {
 public:
  void onContactBegin(Collider2D& other) override;
};

}  // namespace hh
