#include "engine/subsystems.h"

namespace hh {

std::unique_ptr<Subsystem> makeInputSystem() { return nullptr; }

}  // namespace hh
