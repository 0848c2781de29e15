#include "engine/subsystems.h"

#include "engine/input.h"

namespace hh {

void installBuiltInSubsystems(Engine& e) {
  if (auto s = makePhysicsSystem()) e.addSubsystem(std::move(s));
  if (auto s = makeInputSystem()) e.addSubsystem(std::move(s));
  // Pointer events reach the game's input after any overlay has had its say.
  e.setPointerSink([](PointerPhase phase, Vec2 screen) {
    InputSystem* in = InputSystem::current();
    if (!in) return;
    switch (phase) {
      case PointerPhase::Down:
        in->pointerDown(screen);
        break;
      case PointerPhase::Move:
        in->pointerMove(screen);
        break;
      case PointerPhase::Up:
        in->pointerUp(screen);
        break;
    }
  });
  if (auto s = makeAudioSystem()) e.addSubsystem(std::move(s));
}

}  // namespace hh
