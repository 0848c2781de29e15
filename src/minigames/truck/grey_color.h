#pragma once
// A grey primer patch: its alpha is the primer left. The paint gun held on it paints it over,
// and the last patch of the truck ends the painting.

#include "platform/object.h"

namespace hh {

class GreyColor : public Component {
 public:
  ObjectRef paintGun;
  // Grey patches on the shown truck.
  int paintIteams = 0;

  void onContactStay(Collider2D& other) override;

 private:
  bool painting(Collider2D& other) const;
};

}  // namespace hh
