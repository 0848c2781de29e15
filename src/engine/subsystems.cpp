#include "engine/subsystems.h"

namespace hh {

void installBuiltInSubsystems(Engine& e) {
  if (auto s = makePhysicsSystem()) e.addSubsystem(std::move(s));
  if (auto s = makeInputSystem()) e.addSubsystem(std::move(s));
  if (auto s = makeAudioSystem()) e.addSubsystem(std::move(s));
}

}  // namespace hh
