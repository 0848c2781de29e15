#include "engine/subsystems.h"

namespace hh {

std::unique_ptr<Subsystem> makeAudioSystem() { return nullptr; }

}  // namespace hh
