#pragma once
// Marks the truck selection scene; it holds no state and does nothing by itself.

#include "platform/object.h"

namespace hh {

class truckselection : public Component {};

}  // namespace hh
