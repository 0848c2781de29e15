// The parents' gate against chance: random answers, a seeded child playing for an hour, the
// grown-up's way through, and the lock-out after wrong answers, played by presses on the
// headless 1/60 s clock.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "gate_util.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "popups/parents_gate.h"
#include "test_util.h"

namespace hh::test {
namespace {

class GateTest : public EngineTest {
 protected:
  GateTest() {
    Screen::setSize(1920, 1080);
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    gate = ParentsGate::ensure();
  }
  // The callbacks count into this fixture: a gate left open must not call them from the
  // engine's teardown.
  ~GateTest() override {
    if (ParentsGate::anyOpen()) ParentsGate::ensure()->Close();
  }

  void open() {
    gate->Open([this] { ++passes; }, [this] { ++refusals; });
    frames(1);
  }
  void press(Vec2 at) { touch(engine, loop, PointerPhase::Down, at); }
  void release(Vec2 at) { touch(engine, loop, PointerPhase::Up, at); }
  void tap(const std::string& name) { tapUI(engine, loop, name); }
  // Holds the gate's button until the task shows.
  void holdToTask() {
    const Vec2 at = uiCentre("GateHold");
    press(at);
    frames(long(ParentsGate::kHoldSeconds * 60) + 2);
    release(at);
    ASSERT_EQ(gate->stage(), ParentsGate::Stage::Task);
  }
  // A wrong first digit: closes the gate and counts as a wrong answer.
  void answerWrong() {
    open();
    ASSERT_EQ(gate->stage(), ParentsGate::Stage::Hold);
    holdToTask();
    tap("GateKey" + std::to_string((gate->answer()[0] - '0' + 1) % 10));
    ASSERT_FALSE(gate->isOpen());
  }
  // Where the clock's hand points, its tip from the face's centre.
  Vec2 handTip() { return findObject("Hand6")->getComponent<UIRect>()->anchoredPosition; }

  ParentsGate* gate = nullptr;
  int passes = 0, refusals = 0;
};

// Ten thousand answers typed at random on the keypad, each on a fresh task: a guess passes one
// time in ten thousand, so ten passes would already be ten times the expected count. The
// lock-out's keys are cleared from the store between answers here (it would stretch the test to
// weeks of game time); it has its own tests below.
TEST_F(GateTest, RandomAnswersPassAlmostNever) {
  std::mt19937 rng(20270104);
  int attempts = 0;
  for (; attempts < 10000; ++attempts) {
    for (const auto& [key, value] : engine.prefs().all())
      if (key.rfind("Gate", 0) == 0) engine.prefs().deleteKey(key);
    open();
    ASSERT_EQ(gate->stage(), ParentsGate::Stage::Hold);
    holdToTask();
    while (gate->isOpen()) tap("GateKey" + std::to_string(rng() % 10));
  }
  EXPECT_LE(passes, 10) << "in " << attempts << " random answers";
  std::printf("parents' gate: %d of %d random answers passed\n", passes, attempts);
  EXPECT_EQ(passes + refusals, attempts);
}

// A child at play: presses anywhere and on the gate's own buttons, long holds, random keys, and
// the gate opened again at once whenever it closes; an hour of game time on each of twenty seeds
// (one test per seed, so they run side by side).
class GateChildTest : public GateTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(GateChildTest, PlayingAnHourNeverPasses) {
  std::vector<std::string> targets = {"GateHold", "GateHold", "GateClose", "GateSpeak"};
  for (int d = 0; d < 10; ++d) targets.push_back("GateKey" + std::to_string(d));
  int tasks = 0, wrong = 0, lockedFrames = 0;
  std::mt19937 rng(GetParam());
  std::uniform_real_distribution<float> x(0, 1920), y(0, 1080);
  while (Time::unscaledTime() < 3600) {
    if (!gate->isOpen()) open();
    Vec2 at{x(rng), y(rng)};
    GameObject* t = findObject(targets[rng() % targets.size()]);
    if (rng() % 4 != 0 && t && t->activeInHierarchy())
      at = t->getComponent<UIRect>()->screenRect().center();
    // Taps, and now and then a long hold of up to seven seconds.
    const long held = rng() % 5 == 0 ? long(rng() % 360) + 60 : long(rng() % 12) + 1;
    const bool wasTask = gate->stage() == ParentsGate::Stage::Task;
    const bool wasLocked = gate->stage() == ParentsGate::Stage::Locked;
    const long after = long(rng() % 30) + 1;
    engine.pointerEvent(PointerPhase::Down, at);
    frames(held);
    engine.pointerEvent(PointerPhase::Up, at);
    frames(after);
    if (wasLocked) lockedFrames += int(held + after);
    if (gate->stage() == ParentsGate::Stage::Task && !wasTask) ++tasks;
    if (wasTask && !gate->isOpen() && t && t->name().rfind("GateKey", 0) == 0) ++wrong;
    ASSERT_EQ(passes, 0) << "after " << Time::unscaledTime() << " s";
  }
  std::printf(
      "parents' gate, child seed %u: %d tasks reached, %d wrong answers, about %.0f s at the clock "
      "face\n",
      GetParam(), tasks, wrong, lockedFrames / 60.0);
  // The child did reach the task, typed wrong answers and waited out lock-outs.
  EXPECT_GT(tasks, 0);
  EXPECT_GT(wrong, 0);
  EXPECT_GT(lockedFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(TwentySeeds, GateChildTest, ::testing::Range(uint32_t(1), uint32_t(21)));

TEST_F(GateTest, AGrownUpPassesInUnderTenSecondsOfGameTime) {
  const double from = Time::time();
  open();
  passParentsGate(engine, loop);
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(gate->isOpen());
  EXPECT_LT(Time::time() - from, 10.0);
  EXPECT_EQ(ParentsGate::lockedForSeconds(), 0);
}

// Three wrong answers lock the gate for a minute, with a clock face whose hand goes round; the
// next wrong answer waits twice as long, and so on up to ten minutes. A hold while it waits does
// nothing, and the gate moves on to its hold step by itself when the wait ends.
TEST_F(GateTest, WrongAnswersLockTheGateForLongerEachTime) {
  answerWrong();
  answerWrong();
  EXPECT_EQ(ParentsGate::lockedForSeconds(), 0) << "two wrong answers are no lock-out";
  answerWrong();
  EXPECT_NEAR(ParentsGate::lockedForSeconds(), 60, 0.1);

  open();
  ASSERT_EQ(gate->stage(), ParentsGate::Stage::Locked);
  EXPECT_TRUE(findObject("GateClock")->activeInHierarchy());
  EXPECT_FALSE(findObject("GateHold")) << "no hold while it waits";
  EXPECT_FALSE(findObject("GateKeys"));
  seconds(10.5);
  const Vec2 early = handTip();
  EXPECT_EQ(findObject("GateWait")->getComponent<UIText>()->text, "0:50");
  // A child's long press anywhere changes nothing.
  press({960, 540});
  seconds(15);
  release({960, 540});
  const Vec2 later = handTip();
  EXPECT_GT((later - early).length(), 50) << "the hand moves round the face";
  EXPECT_NEAR(std::atan2(later.x, later.y), 2 * kPi * 25.5 / 60, 0.05) << "a full turn a minute";
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Locked);
  seconds(34);
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Locked);
  EXPECT_EQ(findObject("GateWait")->getComponent<UIText>()->text, "0:01");
  seconds(1);
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Hold);
  EXPECT_FALSE(findObject("GateClock"));
  EXPECT_EQ(refusals, 3) << "waiting is no refusal";

  struct Step {
    double wait;
  };
  for (Step s : {Step{120}, Step{240}, Step{480}, Step{600}, Step{600}}) {
    SCOPED_TRACE(s.wait);
    if (gate->isOpen()) gate->Close();
    answerWrong();
    EXPECT_NEAR(ParentsGate::lockedForSeconds(), s.wait, 0.1);
    open();
    EXPECT_EQ(gate->stage(), ParentsGate::Stage::Locked);
    seconds(s.wait - 1);
    EXPECT_EQ(gate->stage(), ParentsGate::Stage::Locked);
    seconds(1.1);
    EXPECT_EQ(gate->stage(), ParentsGate::Stage::Hold);
  }
  gate->Close();

  // Five quiet minutes after a wait end the run: one wrong answer is then no lock-out.
  seconds(ParentsGate::kWrongWindowSeconds + 1);
  answerWrong();
  EXPECT_EQ(ParentsGate::lockedForSeconds(), 0);
  // Three wrong answers spread over more than five minutes are none either.
  seconds(200);
  answerWrong();
  seconds(200);
  answerWrong();
  EXPECT_EQ(ParentsGate::lockedForSeconds(), 0);
  // A pass forgets the wrong answers before it.
  answerWrong();
  EXPECT_GT(ParentsGate::lockedForSeconds(), 0) << "the last three came within five minutes";
  seconds(61);
  answerWrong();
  EXPECT_NEAR(ParentsGate::lockedForSeconds(), 120, 0.1);
  seconds(121);
  open();
  passParentsGate(engine, loop);
  EXPECT_EQ(passes, 1);
  answerWrong();
  answerWrong();
  EXPECT_EQ(ParentsGate::lockedForSeconds(), 0);
}

// The wait lives in the preference store: a gate made in another scene still waits (the next run
// of the game does too: GateDriverTest below).
TEST_F(GateTest, TheLockOutIsKeptInTheStore) {
  for (int i = 0; i < 3; ++i) answerWrong();
  seconds(20);
  destroy(gate->gameObject());
  frames(1);
  gate = ParentsGate::ensure();
  open();
  EXPECT_EQ(gate->stage(), ParentsGate::Stage::Locked);
  EXPECT_NEAR(ParentsGate::lockedForSeconds(), 40, 0.1);
  gate->Close();
}

}  // namespace
}  // namespace hh::test
