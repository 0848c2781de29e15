#pragma once
// One hint at a time: of the hints a scene lists, in order of what the child should do first,
// only the first one that is up is drawn. The others keep their state and show when their turn
// comes, so scene code can raise and drop hints as it always did.

#include <vector>

#include "platform/object.h"

namespace hh {

class HintGate : public Component {
 public:
  // Most urgent first.
  std::vector<ObjectRef> hints;

  void lateUpdate() override;
};

}  // namespace hh
