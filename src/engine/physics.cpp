#include "engine/subsystems.h"

namespace hh {

std::unique_ptr<Subsystem> makePhysicsSystem() { return nullptr; }

}  // namespace hh
