// The construction machines of trucks 2 to 5 on the headless clock, on the bare road of the
// machines' demo scene: its stand-in for the site controller starts each job 2 s after the
// scene starts and hands the presses of the main work button (tapped through the automation
// driver) to the machine by the stage counter. Every phase is timed to a frame.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "components/rope_bridge.h"
#include "core/game_manager.h"
#include "minigames/site/machines.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "scenes/machines_demo.h"
#include "scenes/site_scene.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Times the four machines' jobs frame by frame inside the test process. A test enters the scene
// with a truck, keeps the start time, and then measures each event from that start or from the
// latest tap, so the expected values are running sums of phase lengths. Taps go through the
// driver's JSON interface, while state is read straight from the machine's component. The checks
// run in story order, because each wait also moves the clock on for the next one.
constexpr double kFrame = 1.0 / 60.0;

class MachinesTest : public EngineTest {
 protected:
  // The game manager is reset here and again in the destructor, so a truck chosen in one test
  // cannot reach the next.
  MachinesTest() : driver(engine) {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(machinesDemoBuildList());
  }
  ~MachinesTest() override { GameManager::ResetForTests(); }

  // Loads the site for `truck`; returns the scene's start time.
  double enter(int truck) {
    // The truck must be chosen before the load, since the scene shows and starts the machine for
    // this number.
    GameManager::Instance()->TruckChoosed = truck;
    engine.loadNow(0);
    // The fixture is looked up again after each load; pointers taken from an earlier scene should
    // not be used past this call.
    fixture = findObject("Main Camera")->getComponent<MachinesDemo>();
    return now();
  }
  double now() { return engine.time().time; }

  // Taps the main work button as a finger would; returns the time of the press.
  double tap() {
    // The time is read before the command is handled, so that phases are measured from the moment
    // of the press.
    const double at = now();
    const auto answer = nlohmann::json::parse(driver.handle(R"({"cmd":"tap","object":"MainBtn"})"));
    EXPECT_EQ(answer.value("pressed", ""), "MainBtn") << answer.dump();
    return at;
  }

  // Seconds from `from` until `done` first holds at the end of a frame; -1 if not within `max`.
  double until(double from, const std::function<bool()>& done, double max = 30) {
    // Time counts from `from`, not from the call, so several waits in a row can share one origin.
    // A frame runs before the first check, so a condition that already holds is reported one frame
    // late. `done` is called once a frame, which lets some tests use it to record positions.
    while (now() - from < max) {
      frames(1);
      if (done()) return now() - from;
    }
    return -1;
  }

  // The button counts as shown when it can be found by name, so this relies on a hidden button not
  // being found.
  bool buttonShown() { return findObject("MainBtn") != nullptr; }
  // An empty reference counts as not active.
  static bool active(const ObjectRef& o) { return o && o->activeInHierarchy(); }
  static bool near(float a, float b) { return std::abs(a - b) < 1e-3f; }
  // A rope drawn from its start point to its end point, to about a cable's width; returns how far
  // its lowest point hangs below the lower end.
  static float expectRope(const ObjectRef& rope) {
    auto* bridge = rope->getComponent<RopeBridge>();
    const std::vector<Vec3>& p = rope->getComponent<LineRenderer>()->points;
    EXPECT_GE(p.size(), 2u);
    if (!bridge || p.size() < 2) return 0;
    EXPECT_LT(distance(p.front(), bridge->StartPoint->position()), 0.08f);
    EXPECT_LT(distance(p.back(), bridge->EndPoint->position()), 0.08f);
    // Starting from the lower end keeps the result at zero or above: a straight rope gives 0, and
    // ends at 3 and 2 with a lowest point at 1.8 give 0.2.
    float lowest = std::min(p.front().y, p.back().y);
    for (const Vec3& q : p) lowest = std::min(lowest, q.y);
    return std::min(p.front().y, p.back().y) - lowest;
  }

  Driver driver;
  MachinesDemo* fixture = nullptr;
  LogCapture log;
};

// The tolerance is 1.5 frames, 0.025 s, so an event may fall one frame early or late but not two.
#define EXPECT_AT(measured, seconds) EXPECT_NEAR(measured, seconds, 1.5 * kFrame)

TEST_F(MachinesTest, Truck2EntersBacksUpUnderItsMaskAndLeavesOnTheSecondPress) {
  const double start = enter(2);
  GameObject* t = fixture->truck();
  auto* m = t->getComponent<Truck6Working>();
  // Leaving the parking place at x = -16 marks the start of the job, and the 3 s drive in follows.
  EXPECT_AT(until(start, [&] { return t->position().x != -16; }), 2.0);
  EXPECT_AT(until(start, [&] { return buttonShown(); }), 5.0);
  EXPECT_FLOAT_EQ(t->position().x, 5);
  EXPECT_TRUE(log.contains("Screen Entered"));
  EXPECT_EQ(Prefs::getInt("Sounds10"), 1);

  const double first = tap();
  EXPECT_AT(until(first, [&] { return active(m->maskRef); }), 2.0);
  // The items must be hidden where the mask covers them, or they would still show through it.
  for (const ObjectRef& item : m->items)
    EXPECT_EQ(item->getComponent<SpriteRenderer>()->maskInteraction,
              MaskInteraction::VisibleOutsideMask);
  EXPECT_FLOAT_EQ(t->position().x, -4.8f);
  // 2 s backing up to the mask, 0.2 s there and 3 s back into view make 5.2 s.
  EXPECT_AT(until(first, [&] { return buttonShown(); }), 2.0 + 0.2 + 3.0);
  EXPECT_FLOAT_EQ(t->position().x, 6) << "it waits with its whole body in view";
  EXPECT_FALSE(m->jobDone());

  const double second = tap();
  EXPECT_AT(until(second, [&] { return m->jobDone(); }), 4.0);
  EXPECT_FLOAT_EQ(t->position().x, 29);
  EXPECT_FALSE(buttonShown());
  EXPECT_TRUE(m->mud->isPlaying()) << "nothing stops the mud after the last phase";
  for (const char* line : {"Off Screen Left", "333", "Off Screen Right"})
    EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(MachinesTest, Truck3LaysTheFirstRailOnArrivalSoTwoPressesCompleteTheJob) {
  const double start = enter(3);
  GameObject* t = fixture->truck();
  auto* m = t->getComponent<Truck3Working>();
  // The carried rail must land where the laid rail appears.
  Vec3 carried;
  // Besides answering, this remembers where the carried rail was last seen. The carried rail may
  // be gone on the frame the laid one appears, so its position has to be noted on the frames
  // before.
  auto laid = [&](int i) {
    if (m->Rails[size_t(i)]->activeInHierarchy()) carried = m->Rails[size_t(i)]->position();
    return active(m->RoadRails[size_t(i)]);
  };
  const double arrive = 2 + 3;
  // Arrival at 5 s plus 2.7 s of work puts the first rail down at 7.7 s.
  EXPECT_AT(until(start, [&] { return laid(0); }), arrive + 0.5 + 0.7 + 1 + 0.5);
  ASSERT_TRUE(active(m->string1));
  EXPECT_LT(expectRope(m->string1), 0.05f) << "the hoist's cable hangs taut";
  EXPECT_LT(expectRope(m->string2), 0.05f);
  EXPECT_NEAR(carried.x, m->RoadRails[0]->position().x, 0.05);
  EXPECT_NEAR(carried.y, m->RoadRails[0]->position().y, 0.05);
  EXPECT_FALSE(active(m->Railsanim[0]));
  // A rail's work lasts 4.2 s in all and the drive to the next place 2 s, so the button comes at
  // 11.2 s.
  EXPECT_AT(until(start, [&] { return buttonShown(); }), arrive + 4.2 + 2);
  EXPECT_EQ(m->railsLaid(), 1);
  EXPECT_FLOAT_EQ(t->position().x, -0.5f);
  EXPECT_EQ(Prefs::getInt("Sounds24"), 1);
  EXPECT_EQ(Prefs::getInt("Sounds7"), 1);

  const double first = tap();
  // The same 2.7 s as for the first rail, now counted from the press because the truck already
  // stands in place.
  EXPECT_AT(until(first, [&] { return laid(1); }), 2.7);
  EXPECT_NEAR(carried.x, m->RoadRails[1]->position().x, 0.05);
  EXPECT_AT(until(first, [&] { return buttonShown(); }), 4.2 + 2);
  EXPECT_FLOAT_EQ(t->position().x, 5.72f);
  EXPECT_EQ(Prefs::getInt("Sounds8"), 1);

  const double second = tap();
  // After the last rail the truck drives off for 3 s instead of moving on for 2 s, so this takes
  // 7.2 s.
  EXPECT_AT(until(second, [&] { return m->jobDone(); }), 4.2 + 3);
  EXPECT_EQ(m->railsLaid(), 3);
  EXPECT_FLOAT_EQ(t->position().x, 20);
  EXPECT_FALSE(buttonShown());
  EXPECT_TRUE(log.contains("Completed"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(active(m->RoadRails[size_t(i)])) << i;
    EXPECT_FALSE(active(m->Rails[size_t(i)])) << i;
    EXPECT_FALSE(active(m->Railsanim[size_t(i)])) << i;
  }
  EXPECT_FALSE(active(m->string1));
  EXPECT_TRUE(active(t->child(0)));
  EXPECT_FALSE(active(t->child(1)));
  // The rails lie end to end.
  EXPECT_NEAR(m->RoadRails[1]->position().x - m->RoadRails[0]->position().x, site::kRailLength,
              0.05);
}

TEST_F(MachinesTest, Truck4DigsThriceThenTheSecondTruckComesUnpressedAndTheBarsJumpLastFirst) {
  const double start = enter(4);
  GameObject* t = fixture->truck();
  auto* m = t->getComponent<Truck4Working>();
  GameObject* soil = m->soil.get();
  const double arrive = 2 + 3;
  // The heap grows by 0.33 with each dig: 0.33, 0.66 and then 0.99. This dig reaches its size 2.2
  // s after the arrival.
  EXPECT_AT(until(start, [&] { return near(soil->localScale().x, 0.33f); }), arrive + 1.5 + 0.7);
  EXPECT_EQ(m->truck->currentState(), "worki");
  EXPECT_AT(until(start, [&] { return buttonShown(); }), arrive + 3);
  EXPECT_EQ(m->digs(), 1) << "the first dig needs no press";
  EXPECT_EQ(Prefs::getInt("Sounds9"), 1);

  double press = tap();
  EXPECT_AT(until(press, [&] { return buttonShown(); }), 3.0);
  EXPECT_EQ(m->digs(), 2);
  EXPECT_NEAR(soil->localScale().x, 0.66f, 1e-3);

  press = tap();
  GameObject* second = m->truck2.get();
  EXPECT_AT(until(press, [&] { return m->digs() == 3; }), 3.0);
  EXPECT_NEAR(soil->localScale().x, 0.99f, 1e-3);
  // The third dig ends at 3 s and the digger leaves its place at x = 1 one second later.
  EXPECT_AT(until(press, [&] { return t->position().x != 1; }), 3.0 + 1.0);
  EXPECT_TRUE(active(second));
  EXPECT_FALSE(buttonShown());
  // The second truck waits at x = 20 until 8 s after the press and arrives at 11 s, with no press
  // in between.
  EXPECT_AT(until(press, [&] { return second->position().x != 20; }), 4 + 4);
  EXPECT_AT(until(press, [&] { return buttonShown(); }), 4 + 4 + 3);
  EXPECT_FLOAT_EQ(second->position().x, -3);
  // The count of digs is back at 0 by the time the second truck has arrived.
  EXPECT_EQ(m->digs(), 0);
  EXPECT_TRUE(active(soil->child(0)));
  EXPECT_TRUE(active(second->child(1))) << "resting look";

  press = tap();
  const size_t n = m->barstruck.size();
  ASSERT_GE(n, 2u);
  std::vector<Vec3> home;
  // The resting places are taken before any frame runs, so that a jump can be told from the height
  // a bar started at.
  for (auto& b : m->barstruck) home.push_back(b->position());
  std::vector<double> started(n, -1), landed(n, -1);
  double leaves = -1;
  // Here until() serves as a recorder that looks at the bars after each frame. Its result is
  // dropped; the total time is read from the clock below.
  until(
      press,
      [&] {
        const double s = now() - press;
        for (size_t i = 0; i < n; ++i) {
          const Vec3 p = m->barstruck[i]->position();
          // The truck stands still until about 6 s and the last bar lands at 5.5 s, so a change of
          // height can only come from the bar's own jump.
          if (started[i] < 0 && std::abs(p.y - home[i].y) > 1e-4f) started[i] = s;
          const Vec3 goal = m->barscement[i]->position();
          if (landed[i] < 0 && std::abs(p.x - goal.x) < 1e-4f && std::abs(p.y - goal.y) < 1e-4f)
            landed[i] = s;
        }
        if (leaves < 0 && second->position().x != -3) leaves = s;
        return m->jobDone();
      },
      12);
  for (size_t i = 0; i < n; ++i) {
    // A bar with a higher index starts earlier: bar 0 at 4.0 s, bar 1 at 3.8 s, bar 2 at 3.6 s.
    // The first movement can be seen one frame after the start.
    const double delay = 4.0 - 0.2 * double(i);
    EXPECT_AT(started[i], delay + kFrame) << "bar " << i;
    EXPECT_AT(landed[i], delay + 1.5) << "bar " << i;
  }
  EXPECT_AT(landed[0], 5.5);
  EXPECT_AT(leaves, 6.0 + kFrame);
  EXPECT_AT(now() - press, 6 + 3);
  // The bars must have left the truck's hierarchy before it drives off, otherwise they would
  // travel with it.
  EXPECT_EQ(m->structure->parent(), nullptr) << "the bars stay when the truck leaves";
  for (size_t i = 0; i < n; ++i)
    EXPECT_NEAR(m->barstruck[i]->position().x, m->barscement[i]->position().x, 1e-4);
  EXPECT_FLOAT_EQ(second->position().x, -20);
  EXPECT_FALSE(buttonShown());
  EXPECT_TRUE(log.contains("completed"));
}

TEST_F(MachinesTest, Truck5WaitsForTheCementThenPoursTwoOneThreeOneOneSecondsAndDrivesOff) {
  const double start = enter(5);
  GameObject* t = fixture->truck();
  auto* m = t->getComponent<Truck5Working>();
  auto* cement = m->cement->getComponent<Collider2D>();
  // The cement can be touched only once the mixer has arrived, after the 2 s wait and the 3 s
  // drive.
  EXPECT_AT(until(start, [&] { return cement->enabled(); }), 2 + 3);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  EXPECT_TRUE(active(m->indi));
  EXPECT_TRUE(active(t->child(0)));
  EXPECT_FALSE(active(t->child(1)));
  EXPECT_EQ(Prefs::getInt("Sounds25"), 1);
  EXPECT_TRUE(active(m->bars));

  // This reports the cement as loaded, in place of dragging it; one frame then runs before the
  // button is tapped.
  fixture->cementLanded();
  frames(1);
  const double press = tap();
  GameObject* slab = m->cementslab.get();
  EXPECT_TRUE(m->mixer->getComponent<Animator>()->enabled()) << "the drum turns";
  EXPECT_AT(until(press, [&] { return m->cementparti->isPlaying(); }), 2 + 1);
  // The drum turns for the first 2 s and is then tilted for 1 s, so its animation is off by the
  // time the pour starts.
  EXPECT_FALSE(m->mixer->getComponent<Animator>()->enabled());
  EXPECT_TRUE(m->clouds->isPlaying());
  EXPECT_NEAR(m->mixer->localRotation(), -30, 1e-3);
  EXPECT_GT(expectRope(t->findChild("Hose")), 0.05f) << "the hose sags";
  EXPECT_NEAR(m->stand->localPosition().y, 1.52f, 1e-3);
  // The slab reaches its final height halfway through the 3 s pour, at 4.5 s.
  EXPECT_AT(until(press, [&] { return near(slab->position().y, site::kSlabY); }), 3 + 1.5);
  EXPECT_AT(until(press, [&] { return !active(m->bars); }), 3 + 3);
  EXPECT_NEAR(slab->localScale().x, 1, 1e-4);
  // Emission is checked rather than playing, since drops already in the air may outlive the end of
  // the pour.
  EXPECT_FALSE(m->cementparti->isEmitting());
  // The truck must already stand at exactly -2.5, or this would hold on the next frame and give
  // about 6 s. The pour ends at 6 s and two steps of 1 s follow before it drives off at 8 s.
  EXPECT_AT(until(press, [&] { return t->position().x != -2.5f; }), 3 + 3 + 1 + 1 + kFrame);
  EXPECT_NEAR(m->mixer->localRotation(), 0, 1e-3);
  EXPECT_NEAR(m->stand->localPosition().y, 0, 1e-3);
  EXPECT_TRUE(active(t->child(1))) << "driving look";
  EXPECT_AT(until(press, [&] { return m->jobDone(); }), 8 + 3);
  EXPECT_FLOAT_EQ(t->position().x, -25);
  // The slab stays in the pit when the mixer has gone.
  EXPECT_NEAR(slab->position().y, site::kSlabY, 1e-4);
}

TEST_F(MachinesTest, TheSettingsPanelHoldsAPourWhereItStands) {
  enter(5);
  GameObject* t = fixture->truck();
  auto* m = t->getComponent<Truck5Working>();
  seconds(5.5);
  fixture->cementLanded();
  frames(1);
  const double press = tap();
  // 2.5 s after the press is inside the tilt, which runs from 2 to 3 s, so the drum is caught
  // while moving.
  seconds(2.5);
  auto ui = [&](const char* button) {
    const auto a = nlohmann::json::parse(
        driver.handle(nlohmann::json{{"cmd", "tap"}, {"object", button}}.dump()));
    // Buttons of the panel are reported as pressedUI, not as pressed like the main work button.
    EXPECT_FALSE(a["pressedUI"].is_null()) << a.dump();
  };
  ui("SettingsButton");
  const float tilt = m->mixer->localRotation();
  const double opened = now();
  // 300 frames are 5 s at this frame rate, longer than the rest of the tilt and the start of the
  // pour would need.
  frames(300);
  EXPECT_FLOAT_EQ(m->mixer->localRotation(), tilt) << "held while the panel is open";
  EXPECT_FALSE(m->cementparti->isPlaying());
  ui("CloseButton");
  const double held = now() - opened;
  EXPECT_NEAR(held, 0, kFrame * 3) << "game time stands still while the panel is open";
  // The job still takes 11 s of game time; only the few frames that the taps may have used are
  // added.
  EXPECT_AT(until(press, [&] { return m->jobDone(); }), 8 + 3 + held);
}

TEST_F(MachinesTest, OnlyTheMachineOfTheChosenTruckIsShownAndTheRestWaitOffTheRoad) {
  for (int truck = 2; truck <= 5; ++truck) {
    enter(truck);
    frames(1);
    for (int i = 0; i < 4; ++i) {
      GameObject* o = fixture->trucks[size_t(i)];
      // The machines are stored from index 0 and the trucks count from 2, so truck 4 must show
      // index 2 and hide the other three.
      EXPECT_EQ(o->activeInHierarchy(), i == truck - 2) << truck << " " << i;
      EXPECT_LT(o->position().x, -11) << "out of view until the job starts";
    }
    EXPECT_EQ(active(findObject("PitBars")), truck == 5) << truck;
  }
}

}  // namespace
}  // namespace hh::test
