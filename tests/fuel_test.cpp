// The fuel station played as a child plays it, on the headless clock: the truck drives in, the
// nozzle is dragged into its tank, the pump button is tapped three times and the truck drives off
// to the next scene.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/loading.h"
#include "core/sound_manager.h"
#include "engine/audio.h"
#include "minigames/truck/capcolission.h"
#include "minigames/truck/for_fuel.h"
#include "minigames/truck/fuel_drag.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "recording_audio.h"
#include "scenes/build_list.h"
#include "scenes/common.h"
#include "test_util.h"

namespace hh::test {
namespace {

// A held tool sits at `y` unless that would put its drawing under the banner strip; then its
// top rests on the strip's edge.
void expectHeldBelowBanner(const GameObject& o, float y) {
  // The search starts at the object's own origin, so the reach below is never negative, even for
  // an object with no sprite set.
  float top = o.position().y;
  for (const SpriteRenderer* r : o.getComponentsInChildren<SpriteRenderer>())
    if (!r->sprite.empty()) top = std::max(top, r->worldBounds().maxY);
  // The drawing moves as one with the object, so its reach above the origin is the same at any
  // height. That lets the reach measured where the tool is now foretell its top at `y`: with a
  // reach of 1.5, a tool wanted at 7 would need the strip's edge at 8.5 or higher, and otherwise
  // must hang lower.
  const float reach = top - o.position().y;
  if (y + reach <= Screen::safeTopY())
    EXPECT_NEAR(o.position().y, y, 1e-4);
  else
    EXPECT_NEAR(top, Screen::safeTopY(), 1e-3) << "kept out of the banner strip";
}

// Tests compare the nozzle with this point exactly, not within a tolerance, so a release has to
// put the nozzle back on the very same coordinates.
constexpr Vec3 kNozzleHome{7.4f, 5.26f, 0};

// Fixture that runs the real fuel scene. `enter` has to come first in each test, and again for
// each visit, because `fuel`, `nozzle` and `drag` are plain pointers into the scene it loaded
// last.
class FuelTest : public EngineTest {
 protected:
  WiredServices services;
  // The list of clip names is shared between the fixture and the recording device handed to the
  // audio system, so the tests can read and clear what the device writes.
  FuelTest() : clips(std::make_shared<std::vector<std::string>>()) {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(clips));
  }
  // The game state is one global instance, so it is reset after a test as well as before it;
  // otherwise the chosen truck or a pause would leak into the next one.
  ~FuelTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }

  // Truck and train are set before the load because the scene picks its truck from them as it
  // starts. A failed ASSERT here leaves only this method, not the test that called it.
  void enter(int truck, bool train) {
    gm()->TruckChoosed = truck;
    gm()->ForTrain = train;
    engine.loadNow(4);
    frames(1);
    fuel = findObject("Main Camera")->getComponent<ForFuel>();
    ASSERT_NE(fuel, nullptr);
    nozzle = fuel->filler.get();
    ASSERT_NE(nozzle, nullptr);
    drag = nozzle->getComponent<FuelDrag>();
    ASSERT_NE(drag, nullptr);
  }

  // One finger event where the world point `w` is on screen, then one frame.
  void finger(PointerPhase phase, Vec3 w) {
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
  }
  void press(Vec3 w) { finger(PointerPhase::Down, w); }
  void release(Vec3 w) { finger(PointerPhase::Up, w); }
  // The finger slides from `from` to `to` in one step per frame.
  void slide(Vec3 from, Vec3 to, int steps = 20) {
    // Counting from 1 skips the starting point, where the finger already is, and makes the last
    // step land exactly on `to`. With 20 steps each frame covers a twentieth of the way, so the
    // tool passes over what lies between.
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, lerp(from, to, float(i) / float(steps)));
  }
  // Aims at the object's position without asking whether it shows, which lets the pump test tap a
  // button that is hidden.
  void tap(GameObject* o) {
    press(o->position());
    release(o->position());
  }

  GameObject* truck() { return fuel->chosenTruck(); }
  GameObject* cap() { return truck()->findChild("Cap"); }
  Capcolission* capTrigger() { return cap()->getComponent<Capcolission>(); }
  bool nozzleEnabled() { return nozzle->getComponent<Collider2D>()->enabled(); }
  std::string nozzleLayer() { return nozzle->getComponent<SpriteRenderer>()->sortingLayer; }
  // An empty reference counts as hidden, and so does an object that is active itself but sits
  // under an inactive parent.
  bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }
  // Searches everything recorded since `clips` was last cleared, so a test that asks about one run
  // or one visit clears the list first.
  bool played(const std::string& clip) {
    return std::find(clips->begin(), clips->end(), clip) != clips->end();
  }
  float needleAngle() { return fuel->needle->rotation(); }
  bool animating(const ObjectRef& o) { return o->getComponent<Animator>()->enabled(); }

  // Frame by frame for a second the truck moves the same step, `distance` over `seconds`: it
  // keeps one speed, without speeding up or slowing down.
  void expectOneSpeed(float distance, double seconds) {
    // The clock runs 60 frames a second: 18 units over 3 s is 180 frames of 0.1 each. Each frame
    // is measured against the first position, not the one before, so small errors add up and show.
    // The truck must already be rolling when this is called.
    const float step = distance / float(seconds * 60);
    const float x0 = truck()->position().x;
    for (int f = 1; f <= 60; ++f) {
      frames(1);
      ASSERT_NEAR(truck()->position().x - x0, step * float(f), 1e-3) << "frame " << f;
    }
  }

  // Waits for the truck to park at the pump (2.6 s wait, 3 s drive).
  void waitForTruck() { seconds(5.7); }
  // Drags the nozzle from its hook onto the tank cap and holds it there for a moment.
  void fillerIntoTank() {
    // The finger lifts last, a few frames after reaching the cap, because a release before the
    // nozzle has been taken by the tank sends it back to its hook.
    const Vec3 from = nozzle->position();
    press(from);
    slide(from, cap()->position());
    frames(3);
    release(cap()->position());
  }

  std::shared_ptr<std::vector<std::string>> clips;
  ForFuel* fuel = nullptr;
  GameObject* nozzle = nullptr;
  FuelDrag* drag = nullptr;
};

// One visit: the truck's index, whether the train is chosen, and the scene that must follow.
struct Round {
  int truck;
  bool train;
  int next;
};

TEST_F(FuelTest, DriveInFillUpDriveOffAndHandOver) {
  // Truck 1 comes twice: alone it goes on to scene 11, with the train to scene 7. Truck 5 with the
  // train goes to 7 too, so the train decides before the truck does.
  const Round rounds[] = {{0, false, 5}, {1, false, 11}, {3, false, 5}, {5, true, 7}, {1, true, 7}};
  for (const Round& r : rounds) {
    SCOPED_TRACE("truck " + std::to_string(r.truck) + (r.train ? " with the train" : ""));
    // Without a reset the last round's `loading` would still be set; two rounds in a row expect 7,
    // and the second could pass on the first one's value.
    GameManager::ResetForTests();
    enter(r.truck, r.train);
    LogCapture log;

    // Scene start: only the chosen truck, waiting out of view; rails only for truck 3.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fuel->Trucks[size_t(i)]->activeSelf(), i == r.truck);
    EXPECT_EQ(findObject("Rails") != nullptr, r.truck == 3);
    EXPECT_FALSE(shown(fuel->FuelIndi));
    EXPECT_FALSE(nozzleEnabled()) << "the nozzle waits for the truck";
    EXPECT_EQ(drag->indi2.get(), fuel->TankIndi[size_t(r.truck)].get());
    const float startX = truck()->position().x;

    // The nozzle cannot be picked up before the truck is there.
    seconds(1.4);
    press(nozzle->position());
    slide(nozzle->position(), {2, 3, 0}, 6);
    release({2, 3, 0});
    EXPECT_EQ(nozzle->position(), kNozzleHome);
    // The 1.4 s, the eight pointer frames (a press, six moves, a release) and this second come to
    // about 2.55 s, just short of the 2.6 s wait.
    seconds(1.0);
    EXPECT_FLOAT_EQ(truck()->position().x, startX) << "still waiting at 2.5 s";

    // Drive-in: the driving look, wheels turning, engine sound, at one speed all the way.
    const float parkX = fuel->TruckPosx[size_t(r.truck)];
    // This takes the clock past 2.6 s, so the truck has been rolling for about a quarter of a
    // second and the speed check starts in the middle of the drive.
    seconds(0.3);
    EXPECT_GT(truck()->position().x, startX);
    EXPECT_TRUE(truck()->child(1)->activeSelf());
    EXPECT_FALSE(truck()->child(0)->activeSelf());
    EXPECT_TRUE(animating(truck()->findChild("Wheel1")));
    EXPECT_EQ(SoundManager::instance->loopSource->clip, SoundManager::instance->truckgo);
    expectOneSpeed(parkX - startX, 3);

    // Arrival at the truck's parking place after 3 s.
    seconds(2.0);
    // The clock stands near 5.85 s and the drive ended at 5.6 s, so the truck must be on its
    // parking place and no longer on the way there.
    EXPECT_FLOAT_EQ(truck()->position().x, fuel->TruckPosx[size_t(r.truck)]);
    EXPECT_TRUE(truck()->child(0)->activeSelf());
    EXPECT_FALSE(truck()->child(1)->activeSelf());
    EXPECT_FALSE(animating(truck()->findChild("Wheel1")));
    EXPECT_FALSE(SoundManager::instance->loopSource->isPlaying());
    EXPECT_TRUE(nozzleEnabled());
    EXPECT_TRUE(shown(fuel->indifiller));
    EXPECT_TRUE(shown(fuel->FuelIndi)) << "the fuel hint glides to the tank";
    // The glide is over within this time. Its hint and the hint's parent are then both switched
    // off, yet the position of the hidden hint can still be read to see where it ended.
    seconds(2.1);
    EXPECT_FALSE(shown(fuel->FuelIndi));
    EXPECT_FALSE(fuel->FuelIndi->parent()->activeSelf());
    EXPECT_LT(distance(fuel->FuelIndi->position(), fuel->Tankindidumy[size_t(r.truck)]->position()),
              1e-4f);

    // The child drags the nozzle onto the tank cap; it settles in by itself.
    const Vec3 from = nozzle->position();
    press(from);
    EXPECT_EQ(nozzleLayer(), "drag");
    EXPECT_FALSE(shown(fuel->indifiller));
    EXPECT_TRUE(shown(fuel->inditank)) << "the tank hint shows on the press";
    slide(from, cap()->position());
    EXPECT_TRUE(drag->placed);
    EXPECT_FALSE(nozzleEnabled());
    EXPECT_FALSE(cap()->getComponent<Collider2D>()->enabled());
    EXPECT_FALSE(shown(fuel->inditank));
    // The tank took the nozzle while the finger was still down, so this release must not send it
    // home; a second later it rests at the trigger's `pos`.
    release(cap()->position());
    seconds(1.1);
    EXPECT_LT(distance(nozzle->position(), capTrigger()->pos), 1e-4f);
    EXPECT_NEAR(nozzle->rotation(), 10, 1e-3);
    EXPECT_EQ(nozzleLayer(), "Default");
    EXPECT_TRUE(played(SoundManager::instance->nozzle));
    EXPECT_TRUE(shown(fuel->pumpbtn)) << "the pump button comes 1 s after the nozzle is in";
    EXPECT_TRUE(shown(fuel->indibtn));

    // Three taps on the pump button.
    for (int run = 1; run <= 3; ++run) {
      tap(fuel->pumpbtn);
      EXPECT_FALSE(shown(fuel->pumpbtn));
      // A run lasts one second. The small surplus makes sure it has ended and that the button is
      // back for the next tap.
      seconds(1.05);
      EXPECT_EQ(fuel->pumpRuns(), run);
    }
    EXPECT_TRUE(log.contains("compeleted"));
    EXPECT_FALSE(shown(fuel->pumpbtn));

    // The nozzle jumps home, the truck starts its engine, waits 1 s and drives off.
    EXPECT_TRUE(truck()->child(1)->activeSelf());
    EXPECT_TRUE(played(SoundManager::instance->truckstart));
    EXPECT_FLOAT_EQ(truck()->position().x, fuel->TruckPosx[size_t(r.truck)]);
    // The truck's own 1 s wait began when the third run ended, a few frames before this point.
    // After one more second it has therefore only just started to move.
    seconds(1.0);
    EXPECT_EQ(nozzle->position(), kNozzleHome);
    EXPECT_TRUE(fuel->win1->isPlaying());
    EXPECT_TRUE(fuel->win2->isPlaying());
    EXPECT_TRUE(played(SoundManager::instance->t1));
    EXPECT_GT(truck()->position().x, fuel->TruckPosx[size_t(r.truck)]) << "driving off";
    // The way out takes 3 s from any parking place to x = 22, so the speed depends on where the
    // truck stood: from x = 4 it would be 18 units, 0.1 a frame.
    expectOneSpeed(22 - parkX, 3);
    seconds(2.05);
    EXPECT_FLOAT_EQ(truck()->position().x, 22);
    EXPECT_EQ(gm()->loading, r.next);
    EXPECT_TRUE(played(SoundManager::instance->loading));
    // `loading` is set when the truck reaches x = 22, a few frames ago. After 2.8 s the old scene
    // must still run, and 0.3 s later the 3 s curtain is over.
    seconds(2.8);
    EXPECT_EQ(Scenes::activeIndex(), 4) << "the curtain takes 3 s";
    seconds(0.3);
    EXPECT_EQ(Scenes::activeIndex(), r.next);
  }
}

TEST_F(FuelTest, PumpButtonGivesThreeOneSecondRuns) {
  enter(2, false);
  waitForTruck();
  // The nozzle is taken as soon as the truck has parked, while the fuel hint is still gliding; the
  // drag does not have to wait for the hint.
  fillerIntoTank();
  seconds(1.1);
  ASSERT_TRUE(shown(fuel->pumpbtn));
  GameObject* button = fuel->pumpbtn.get();
  const Vec3 at = button->position();

  // The needle's angle falls as the tank fills and ends at -70, which is why climbing towards full
  // is checked as a smaller angle.
  float angle = needleAngle();
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Cleared before the tap, so the count of "pump" below belongs to this run alone.
    clips->clear();
    tap(button);
    EXPECT_TRUE(animating(fuel->needle));
    EXPECT_TRUE(animating(fuel->animitem1));
    EXPECT_TRUE(animating(fuel->animitem2));
    EXPECT_EQ(fuel->pump->getComponent<Animator>()->currentState(), "fuelpump");
    EXPECT_FALSE(shown(fuel->indibtn));
    EXPECT_TRUE(played(SoundManager::instance->fuelpump));
    // The pump and the machine are one clip: started once, not doubled 6 dB louder.
    EXPECT_EQ(std::count(clips->begin(), clips->end(), "pump"), 1);
    // Taps on the hidden button go nowhere.
    tap(button);
    // The place noted while the button showed is pressed too, so the check does not depend on
    // where the hidden button is now.
    press(at);
    release(at);
    seconds(0.5);
    EXPECT_LT(needleAngle(), angle) << "the needle climbs towards full";
    angle = needleAngle();
    seconds(0.55);
    EXPECT_EQ(fuel->pumpRuns(), run);
    EXPECT_FALSE(animating(fuel->animitem1));
    EXPECT_FALSE(animating(fuel->animitem2));
    EXPECT_EQ(shown(fuel->pumpbtn), run < 3);
    EXPECT_EQ(shown(fuel->indibtn), run < 3);
    // After runs 1 and 2 the needle's animator is off and the angle must not change at all during
    // the next half second. After run 3 it stays on, and that half second brings the needle to its
    // end.
    EXPECT_EQ(animating(fuel->needle), run == 3) << "the needle rests between runs";
    angle = needleAngle();
    seconds(0.5);
    if (run < 3) {
      EXPECT_FLOAT_EQ(needleAngle(), angle);
    } else {
      EXPECT_NEAR(needleAngle(), -70, 1e-3) << "full";
    }
  }
  // Were these taps taken, the count would pass 3; the 2 s leave time for a whole further run to
  // show up.
  for (int i = 0; i < 3; ++i) tap(button);
  seconds(2);
  EXPECT_EQ(fuel->pumpRuns(), 3) << "the button stays away once the tank is full";
}

TEST_F(FuelTest, NozzleStaysInsideItsReachAndSnapsBack) {
  enter(0, false);
  waitForTruck();
  seconds(2.1);
  // `to` is where the finger goes, `held` where the nozzle must stay meanwhile.
  struct Case {
    Vec3 to;
    Vec3 held;
  };
  // The reach is x from -3 to 7 and y from 1 to 7, each axis limited by itself: (-8, 2) is held at
  // (-3, 2) and (12, 9) at (7, 7). The last two cases lie inside or on the corner and stay as they
  // are. The hook at x = 7.4 is outside this reach, so going home must not pass through the
  // limits.
  const Case cases[] = {
      {{-8, 2, 0}, {-3, 2, 0}},    {{12, 9, 0}, {7, 7, 0}}, {{0, -1.4f, 0}, {0, 1, 0}},
      {{-6, 8.3f, 0}, {-3, 7, 0}}, {{1, 4, 0}, {1, 4, 0}},  {{7, 1, 0}, {7, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("to " + std::to_string(c.to.x) + ", " + std::to_string(c.to.y));
    // The path climbs to y = 6.5, crosses at that height and only then heads for the goal. The
    // nozzle must not touch the cap on its way: the tank would take it, and no later case could
    // drag it.
    press(kNozzleHome);
    slide(kNozzleHome, {kNozzleHome.x, 6.5f, 0}, 4);
    slide({kNozzleHome.x, 6.5f, 0}, {c.to.x, 6.5f, 0}, 8);
    slide({c.to.x, 6.5f, 0}, c.to, 8);
    EXPECT_NEAR(nozzle->position().x, c.held.x, 1e-4);
    expectHeldBelowBanner(*nozzle, c.held.y);
    EXPECT_EQ(nozzle->position().z, 0);
    release(c.to);
    EXPECT_EQ(nozzle->position(), kNozzleHome) << "back on its hook at once";
    EXPECT_EQ(nozzleLayer(), "brush");
    EXPECT_FALSE(drag->placed);
    // Longer than both hint timers, 2 s and 3 s, so each case starts with none left running from
    // the one before.
    seconds(3.2);
  }
}

TEST_F(FuelTest, NozzleHintsComeBackOnTheirOwnTimers) {
  enter(4, false);
  waitForTruck();
  seconds(2.1);
  ASSERT_TRUE(shown(fuel->indifiller));
  press(kNozzleHome);
  EXPECT_FALSE(shown(fuel->indifiller));
  EXPECT_TRUE(shown(fuel->inditank));
  slide(kNozzleHome, {0, 5, 0}, 10);
  release({0, 5, 0});
  EXPECT_FALSE(shown(fuel->indifiller));
  // The slide and release took 11 frames, so this ends about 1.7 s after the press, inside the
  // tank hint's 2 s. The next 0.4 s passes that limit.
  seconds(1.5);
  EXPECT_TRUE(shown(fuel->inditank)) << "the tank hint stays 2 s after the press";
  seconds(0.4);
  EXPECT_FALSE(shown(fuel->inditank));
  // Now 2.8 s have gone since the release, and 3.1 s after the next step, which brackets the 3 s
  // return of the nozzle hint.
  seconds(0.9);
  EXPECT_FALSE(shown(fuel->indifiller));
  seconds(0.3);
  EXPECT_TRUE(shown(fuel->indifiller)) << "the nozzle hint returns 3 s after the release";

  // A second press inside the 2 s leaves the tank hint on its first timer.
  press(kNozzleHome);
  release(kNozzleHome);
  seconds(1.0);
  press(kNozzleHome);
  release(kNozzleHome);
  // The first press is now about 2.2 s old and the second only 1.1 s. Had the second press
  // restarted the timer, the hint would still show.
  seconds(1.1);
  EXPECT_FALSE(shown(fuel->inditank));

  // While the game is paused the nozzle ignores the finger and the hints stand still.
  seconds(3.1);
  ASSERT_TRUE(shown(fuel->indifiller));
  press(kNozzleHome);
  release(kNozzleHome);
  // The pause comes right after a press and release, with both timers barely begun. The 5 s that
  // follow would be enough to end both if they still counted.
  gm()->ForPause = true;
  seconds(5);
  EXPECT_TRUE(shown(fuel->inditank));
  EXPECT_FALSE(shown(fuel->indifiller));
  press(kNozzleHome);
  slide(kNozzleHome, {1, 3, 0}, 6);
  release({1, 3, 0});
  EXPECT_EQ(nozzle->position(), kNozzleHome);
  gm()->ForPause = false;
  // The timers go on with what they had left: the tank hint goes within 2.1 s of play and the
  // nozzle hint is back by 3.1 s. The ignored drag during the pause must not have started them
  // anew.
  seconds(2.1);
  EXPECT_FALSE(shown(fuel->inditank));
  seconds(1.0);
  EXPECT_TRUE(shown(fuel->indifiller));
}

TEST_F(FuelTest, OnlyTheNozzleOpensTheTank) {
  enter(3, false);
  waitForTruck();
  seconds(2.1);
  // Another tool dragged over the cap does nothing.
  GameObject* other = createObject("Stranger");
  // It starts away from the cap and is moved onto it two frames later, so the cap sees a real
  // arrival. With a collider of its own, it is refused for what it is and not for lack of contact.
  other->setPosition({-3, 6, 0});
  other->addComponent<BoxCollider2D>()->size = {1.2f, 1.2f};
  frames(2);
  other->setPosition(cap()->position());
  frames(3);
  EXPECT_FALSE(drag->placed);
  EXPECT_TRUE(cap()->getComponent<Collider2D>()->enabled());
  EXPECT_FALSE(shown(fuel->pumpbtn));
  // Removed, with a frame to let it go, so that only the nozzle can open the tank in the next
  // step.
  destroy(other);
  frames(1);

  fillerIntoTank();
  EXPECT_TRUE(drag->placed);
  // Once in, the nozzle cannot be pulled out.
  seconds(1.2);
  // By now the nozzle has finished settling, so this is its resting place and can be compared
  // exactly after the attempt to pull it out.
  const Vec3 in = nozzle->position();
  press(in);
  slide(in, {0, 5, 0}, 6);
  release({0, 5, 0});
  EXPECT_EQ(nozzle->position(), in);
}

// Both visits run in one test with no reset of the stored settings between them, since those mark
// the lines as already spoken. The play itself must be the same both times.
TEST_F(FuelTest, VoiceLinesOnlyOnTheFirstVisit) {
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    clips->clear();
    enter(0, false);
    SoundManager* sm = SoundManager::instance.get();
    waitForTruck();
    EXPECT_EQ(played(sm->Fuel1), visit == 1);
    EXPECT_EQ(played(sm->Fuel2), visit == 1);
    seconds(2.1);
    fillerIntoTank();
    EXPECT_EQ(played(sm->Fuel3), visit == 1);
    seconds(1.1);
    EXPECT_TRUE(shown(fuel->pumpbtn)) << "the rest runs the same";
    EXPECT_EQ(Prefs::getInt("Sounds4"), 1);
    EXPECT_EQ(Prefs::getInt("Sounds5"), 1);
    EXPECT_EQ(Prefs::getInt("Sounds6"), 1);
  }
}

// The same drag tool as the wash scene uses it: foam gun, brush, sprayer and handle, each a
// top-level object under a camera at the origin.
class WashToolTest : public EngineTest {
 protected:
  // Builds by hand the little that the tool needs: a camera, a sound manager with its three
  // sources, and the hints. No scene is loaded, so a test can make any tool and place it freely.
  WashToolTest() {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    createObject("Main Camera")->addComponent<Camera>();
    GameObject* so = createObject("SoundManager");
    sm = so->addComponent<SoundManager>();
    sm->effectSource = createObject("effectSource", so)->addComponent<AudioSource>();
    sm->effectSource2 = createObject("effectSource2", so)->addComponent<AudioSource>();
    AudioSource* looping = createObject("loopSource", so)->addComponent<AudioSource>();
    looping->loop = true;
    sm->loopSource = looping;
    configureClips(*sm);
    indi1 = createObject("ToolHint");
    indi2 = createObject("TargetHint");
    // Hidden at the start, so that a test can tell when the tool shows it.
    indi2->setActive(false);
    // The gliding hint gets a parent of its own because a press switches off the parent as well,
    // and that must not take anything else with it.
    GameObject* holder = createObject("GlideHolder");
    glide = createObject("Glide", holder);
    frames(1);
  }
  ~WashToolTest() override { GameManager::ResetForTests(); }

  // A tool with five children (1 the spray look, 3 and 5 particle systems) and an animator.
  FuelDrag* tool(const std::string& name, Vec3 at) {
    GameObject* o = createObject(name);
    o->setPosition(at);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sortingLayer = "brush";
    o->addComponent<BoxCollider2D>()->size = {1.4f, 1.4f};
    // The tests reach the parts by index, so their order matters: 0 and 1 start hidden as the
    // working looks, 3 and 5 carry particles, 2 and 4 are plain sprites.
    for (int i = 0; i < 6; ++i) {
      GameObject* c = createObject("Part" + std::to_string(i), o);
      c->addComponent<SpriteRenderer>();
      if (i == 3 || i == 5) {
        auto* ps = c->addComponent<ParticleSystem>();
        // Kept from starting by itself, so any emission a test sees was started by the tool.
        ps->playOnAwake = false;
      }
      if (i == 0 || i == 1) c->setActive(false);
    }
    o->addComponent<Animator>()->setEnabled(false);
    auto* d = o->addComponent<FuelDrag>();
    d->indi1 = indi1;
    d->indi2 = indi2;
    d->fuelindi = glide;
    // The hints are in place before this frame runs. Callers set `isfoam`, `isfuel` or `IsHandle`
    // only afterwards, so the tool has to look at those flags when it is used and not just once at
    // its start.
    frames(1);
    return d;
  }

  void finger(PointerPhase phase, Vec3 w) {
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
  }
  void slide(Vec3 from, Vec3 to, int steps = 10) {
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, lerp(from, to, float(i) / float(steps)));
  }
  std::vector<std::string> layers(GameObject* o) {
    std::vector<std::string> out;
    for (auto* r : o->getComponentsInChildren<SpriteRenderer>()) out.push_back(r->sortingLayer);
    return out;
  }
  bool particles(GameObject* o, int i) {
    return o->child(i)->getComponent<ParticleSystem>()->isEmitting();
  }

  SoundManager* sm = nullptr;
  ObjectRef indi1, indi2, glide;
};

TEST_F(WashToolTest, EachToolKeepsToItsOwnArea) {
  struct Case {
    const char* name;
    bool foam, fuel, handle;
    Vec3 to, held;
  };
  // Limits differ by tool and hold on each axis separately. The foam gun sent to (-7, -6) stops at
  // (-5, -4.5), while (2, -1) is left alone. Brush and sprayer move along y = 0 only, so (3, -4)
  // becomes (3, 0).
  const Case cases[] = {
      {"FoamGun", true, false, false, {-7, -6, 0}, {-5, -4.5f, 0}},
      {"FoamGun", true, false, false, {9.5f, 4.6f, 0}, {9, 3.7f, 0}},
      {"FoamGun", true, false, false, {2, -1, 0}, {2, -1, 0}},
      {"Brush", false, false, false, {-9.5f, 4, 0}, {-8, 0, 0}},
      {"Brush", false, false, false, {3, -4, 0}, {3, 0, 0}},
      {"Sprayer", false, false, false, {9.5f, 2.5f, 0}, {8.5f, 0, 0}},
      {"Handle", false, false, true, {-5, 0, 0}, {-3, 1, 0}},
      {"Handle", false, false, true, {8.5f, 4.8f, 0}, {7, 4.8f, 0}},
      {"Nozzle", false, true, false, {4, 0.2f, 0}, {4, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.to.x) + ", " +
                 std::to_string(c.to.y));
    // This point is off the line y = 0 that brush and sprayer keep to while held, so the release
    // must restore the stored place rather than the last allowed one.
    const Vec3 home{1, 2, 0};
    FuelDrag* d = tool(c.name, home);
    d->isfoam = c.foam;
    d->isfuel = c.fuel;
    d->IsHandle = c.handle;
    GameObject* o = d->gameObject();
    finger(PointerPhase::Down, home);
    slide(home, c.to);
    EXPECT_NEAR(o->position().x, c.held.x, 1e-4);
    expectHeldBelowBanner(*o, c.held.y);
    finger(PointerPhase::Up, c.to);
    EXPECT_EQ(o->position(), home);
    // The next tool starts at the same place, so the old one has to be gone first or the press
    // could pick it up instead.
    destroy(o);
    frames(1);
  }
}

TEST_F(WashToolTest, FoamGunSpraysOnlyWhileHeld) {
  FuelDrag* d = tool("FoamGun", {0, 0, 0});
  d->isfoam = true;
  GameObject* o = d->gameObject();
  finger(PointerPhase::Down, {0, 0, 0});
  // Everything shown at the press goes to "drag"; the spray look appears after that.
  EXPECT_EQ(o->getComponent<SpriteRenderer>()->sortingLayer, "drag");
  for (int i : {2, 3, 4, 5})
    EXPECT_EQ(o->child(i)->getComponent<SpriteRenderer>()->sortingLayer, "drag") << "child " << i;
  EXPECT_EQ(o->child(1)->getComponent<SpriteRenderer>()->sortingLayer, "Default");
  EXPECT_TRUE(o->child(1)->activeSelf());
  EXPECT_TRUE(particles(o, 3));
  EXPECT_TRUE(particles(o, 5));
  EXPECT_EQ(sm->loopSource->clip, sm->foamer);
  EXPECT_TRUE(sm->loopSource->isPlaying());
  slide({0, 0, 0}, {2, 1, 0});
  finger(PointerPhase::Up, {2, 1, 0});
  // The tool was built on the "brush" layer, so the release really sets Default here and does not
  // just restore what was there before.
  for (const std::string& l : layers(o)) EXPECT_EQ(l, "Default") << "foam tools rest on Default";
  EXPECT_FALSE(o->child(1)->activeSelf());
  EXPECT_FALSE(particles(o, 3));
  EXPECT_FALSE(particles(o, 5));
  EXPECT_FALSE(sm->loopSource->isPlaying());
}

TEST_F(WashToolTest, BrushAndSprayerShowTheirWorkingLook) {
  struct Case {
    const char* name;
    bool animates;
  };
  // Both tools are built alike and no flag is set, so only the name tells the tool to animate as a
  // brush or to stay still as a sprayer.
  for (const Case& c : {Case{"Brush", true}, Case{"Sprayer", false}}) {
    SCOPED_TRACE(c.name);
    FuelDrag* d = tool(c.name, {-2, 0, 0});
    GameObject* o = d->gameObject();
    Animator* a = o->getComponent<Animator>();
    finger(PointerPhase::Down, {-2, 0, 0});
    EXPECT_TRUE(o->child(0)->activeSelf());
    EXPECT_EQ(a->enabled(), c.animates);
    EXPECT_EQ(sm->loopSource->clip, c.animates ? sm->washer : sm->sprayer);
    EXPECT_EQ(o->getComponent<SpriteRenderer>()->sortingLayer, "drag");
    slide({-2, 0, 0}, {1, 3, 0});
    EXPECT_NEAR(o->position().x, 1, 1e-4);
    EXPECT_EQ(o->position().y, 0) << "along y = 0 whatever the finger's height";
    finger(PointerPhase::Up, {1, 3, 0});
    EXPECT_FALSE(o->child(0)->activeSelf());
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(sm->loopSource->isPlaying());
    EXPECT_EQ(o->getComponent<SpriteRenderer>()->sortingLayer, "brush");
    destroy(o);
    frames(1);
  }
}

TEST_F(WashToolTest, HandleSwitchesHintsByPressAndRelease) {
  // The name matches none of the other tools here; the handle's behaviour has to come from the
  // `IsHandle` flag alone.
  FuelDrag* d = tool("Lever", {0, 2, 0});
  d->IsHandle = true;
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    finger(PointerPhase::Down, {0, 2, 0});
    EXPECT_TRUE(indi2->activeSelf()) << "on every press";
    EXPECT_FALSE(indi1->activeSelf());
    EXPECT_FALSE(glide->activeSelf());
    EXPECT_FALSE(glide->parent()->activeSelf());
    // Longer than the 2 s after which the other modes hide the target hint, so a timer running
    // here would be noticed.
    seconds(2.5);
    EXPECT_TRUE(indi2->activeSelf()) << "no timers in handle mode";
    finger(PointerPhase::Up, {0, 2, 0});
    EXPECT_TRUE(indi1->activeSelf()) << "at once";
    EXPECT_FALSE(indi2->activeSelf());
  }
}

TEST_F(WashToolTest, SetIndiShowsBothHintsAndTheTargetHintGoes) {
  FuelDrag* d = tool("FoamGun", {0, 0, 0});
  d->isfoam = true;
  // Hidden first, so that its showing afterwards is the work of `SetIndi`.
  indi1->setActive(false);
  d->SetIndi();
  EXPECT_TRUE(indi1->activeSelf());
  EXPECT_TRUE(indi2->activeSelf());
  // 1.9 s is just inside the hint's 2 s and the next 0.2 s goes past them. The counter then has to
  // be back at 0, ready for another round.
  seconds(1.9);
  EXPECT_TRUE(indi2->activeSelf());
  seconds(0.2);
  EXPECT_FALSE(indi2->activeSelf());
  EXPECT_EQ(d->time, 0);
  EXPECT_TRUE(indi1->activeSelf());

  // A placed tool ignores the finger and its timers stop.
  d->SetIndi();
  // Set after `SetIndi` has started the timer, so the 3 s wait below shows that a placed tool
  // stops counting and leaves the hint on.
  d->placed = true;
  finger(PointerPhase::Down, {0, 0, 0});
  slide({0, 0, 0}, {3, 1, 0});
  finger(PointerPhase::Up, {3, 1, 0});
  // The extra parentheses keep the macro from taking the commas inside the braces as separate
  // arguments.
  EXPECT_EQ(d->gameObject()->position(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(d->gameObject()->child(1)->activeSelf());
  seconds(3);
  EXPECT_TRUE(indi2->activeSelf());
}

}  // namespace
}  // namespace hh::test
