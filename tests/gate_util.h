#pragma once
// What a grown-up does at the parents' gate, for tests on the headless clock: hold the button
// for its three seconds, then type the sum's answer on the keypad.

#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless.h"
#include "engine/engine.h"
#include "platform/ui.h"
#include "popups/parents_gate.h"

namespace hh::test {

inline Vec2 uiCentre(const std::string& name) {
  GameObject* o = findObject(name);
  EXPECT_NE(o, nullptr) << name;
  return o ? o->getComponent<UIRect>()->screenRect().center() : Vec2{};
}

// A finger's press or release at a screen point, and the frame that routes it.
inline void touch(Engine& engine, HeadlessLoop& loop, PointerPhase phase, Vec2 at) {
  engine.pointerEvent(phase, at);
  loop.runFrames(1);
}

inline void tapUI(Engine& engine, HeadlessLoop& loop, const std::string& name) {
  const Vec2 at = uiCentre(name);
  touch(engine, loop, PointerPhase::Down, at);
  touch(engine, loop, PointerPhase::Up, at);
}

inline void passParentsGate(Engine& engine, HeadlessLoop& loop) {
  ParentsGate* g = ParentsGate::ensure();
  ASSERT_EQ(g->stage(), ParentsGate::Stage::Hold);
  const Vec2 at = uiCentre("GateHold");
  engine.pointerEvent(PointerPhase::Down, at);
  // Frames of 1/60 s of real time, however slow the game's clock runs.
  loop.runFrames(long(ParentsGate::kHoldSeconds * 60) + 6);
  engine.pointerEvent(PointerPhase::Up, at);
  loop.runFrames(1);
  ASSERT_EQ(g->stage(), ParentsGate::Stage::Task);
  for (char d : g->answer()) tapUI(engine, loop, std::string("GateKey") + d);
}

}  // namespace hh::test
