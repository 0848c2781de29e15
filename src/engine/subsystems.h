#pragma once
// The engine's built-in subsystems, created with every engine in this order: physics (contacts
// at each fixed step), input (pointer routing before update), audio (voices after late update).

#include <memory>

#include "engine/engine.h"

namespace hh {

std::unique_ptr<Subsystem> makePhysicsSystem();
std::unique_ptr<Subsystem> makeInputSystem();
std::unique_ptr<Subsystem> makeAudioSystem();

void installBuiltInSubsystems(Engine& e);

}  // namespace hh
