#pragma once
// The load of the house truck: each press sends the next piece of the chosen house onto its
// outline; after the last piece the site's finale starts.

#include <vector>

#include "platform/object.h"

namespace hh {

class ParticleSystem;

class ForHouse : public Component {
 public:
  // Per house: its pieces as children, in building order.
  std::vector<ObjectRef> Houses;
  // Per house: one outline child per piece, in the same order.
  std::vector<ObjectRef> ShadowHouses;
  ObjectRef indi;
  // The main work button.
  ObjectRef btn;
  Ref<ParticleSystem> clouds;

  void start() override;
  void HouseStart();

  int placedCount() const { return counter; }
  int targetCount() const { return target; }

 private:
  int counter = 0;
  int target = 0;
  ObjectRef house;
  ObjectRef shadow;
};

}  // namespace hh
