// The truck wash and the rust scene on the headless clock, played with a finger through the
// engine's input: the foam gun, brush and sprayer swept over the truck, the five-second grace of
// each phase, the grinder and paint gun held on the patches, and the progress step at the end.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/audio.h"
#include "minigames/truck/fuel_drag.h"
#include "minigames/truck/grey_color.h"
#include "minigames/truck/rust_drag.h"
#include "minigames/truck/rust_main.h"
#include "minigames/truck/rust_remove.h"
#include "minigames/truck/washcol.h"
#include "minigames/truck/washing.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "recording_audio.h"
#include "scenes/build_list.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Low enough that a tool moving along it touches no patch.
constexpr float kBelowTruck = -2.75f;

// Fixture that plays whole scenes with one simulated finger. A test calls enter() first, which
// loads the scene and fills `wash`, then presses a tool, slides it and releases it. The finger's
// position carries over in `at`, so slideTo() goes on from wherever the last event left it.
// Pointers from areas() and patches() belong to the loaded scene and must be fetched again after
// the next enter().
class WashTest : public EngineTest {
 protected:
  WiredServices services;
  // The game manager is a singleton, so it is reset before anything else to keep the choices of an
  // earlier test out of this one.
  WashTest() : sounds(std::make_shared<std::vector<std::string>>()) {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(sounds));
  }
  // Reset again on the way out, so that a chosen truck or a pause flag set here does not reach the
  // next test.
  ~WashTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }

  // Truck and house are set before the load, so the scene starts with the choice already made. The
  // assertion returns from this helper alone; the calling test would run on with a null `wash`.
  void enter(int scene, int truck, int house) {
    gm()->TruckChoosed = truck;
    gm()->HouseChoosed = house;
    engine.loadNow(scene);
    frames(1);
    wash = findObject("Main Camera")->getComponent<Washing>();
    ASSERT_NE(wash, nullptr);
  }

  // ---- the finger ----
  void finger(PointerPhase phase, Vec3 w) {
    // The engine takes screen coordinates, so the world point goes through the camera. One frame
    // runs per event, which gives the game a chance to react to each position separately.
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
    at = w;
    // Called after the frame, so it sees the effect of this event. Waiting with runUntil() or
    // seconds() does not call it; a test that needs it there calls it by hand.
    if (watch) watch();
  }
  void press(Vec3 w) { finger(PointerPhase::Down, w); }
  // Lifts at the last position, so the release itself adds no movement.
  void release() { finger(PointerPhase::Up, at); }
  void slideTo(Vec3 to, int steps = 30) {
    // A copy is needed because finger() overwrites `at` on each step; interpolating from the live
    // value would bend the even spacing.
    const Vec3 from = at;
    // Starts at 1 because the finger is already at `from`, and ends at exactly 1.0 of the way.
    // With 30 steps, a sweep of 7 units moves about 0.23 units per frame.
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, lerp(from, to, float(i) / float(steps)));
  }
  // Moves the finger so that the tool's part at `part` (from the tool's centre) reaches `target`,
  // for a finger that pressed the tool at `grip`.
  static Vec3 fingerFor(Vec3 target, Vec3 part, Vec3 grip) { return target - part + grip; }

  // ---- the wash ----
  GameObject* tool(const char* name) { return findObject(name); }
  // Where a finger holds a tool, from the tool's centre: the middle of the tool's collider.
  Vec3 grip(const char* name) { return Vec3(tool(name)->getComponent<Collider2D>()->offset); }
  // Where a tool works, from the tool's centre: the middle of its part's contact.
  Vec3 contact(const char* name, const char* part) {
    // Adding the part's local position and its collider offset holds as long as neither the tool
    // nor the part is rotated or scaled.
    GameObject* p = tool(name)->findChild(part);
    const Collider2D* c = p->getComponent<Collider2D>();
    return p->localPosition() + Vec3(c->offset);
  }
  // The tests take an enabled collider as the sign that a tool can be grabbed.
  bool usable(GameObject* t) { return t->getComponent<Collider2D>()->enabled(); }
  void waitUsable(const char* name) {
    GameObject* t = tool(name);
    ASSERT_NE(t, nullptr);
    // Waits up to 15 seconds of game time. A failure ends this helper but not its caller.
    ASSERT_TRUE(loop.runUntil([&] { return usable(t); }, 15)) << name << " never became usable";
  }
  // Relies on the area group being the truck's first child. The order is that of the children, and
  // the tests count on it: index 0 is the left-hand area and index 2 the right-hand one.
  std::vector<Washcol*> areas() {
    std::vector<Washcol*> out;
    GameObject* group = wash->chosenTruck()->child(0);
    for (GameObject* a : group->children()) out.push_back(a->getComponent<Washcol>());
    return out;
  }
  // The truck's middle height, where all areas are.
  float areaY() { return areas().front()->gameObject()->position().y; }
  float areaX(int i) { return areas()[size_t(i)]->gameObject()->position().x; }

  // The foam jet sweeps across the whole truck and back, twice.
  void foamAll() {
    waitUsable("Foamer");
    GameObject* gun = tool("Foamer");
    const Vec3 hold = grip("Foamer"), jet = contact("Foamer", "Forcolfoam");
    press(gun->position() + hold);
    const float y = areaY();
    // Example for fingerFor(): with the jet 1 unit left of the tool's centre and the grip 0.5
    // right of it, a target of x = 4 puts the finger at 4 + 1 + 0.5 = 5.5. The centre is then at 5
    // and the jet at 4.
    for (float x : {4.0f, -3.0f, 4.0f, -3.0f}) slideTo(fingerFor({x, y, 0}, jet, hold));
    release();
  }
  // The brush head scrubs from the left end of the truck to the right end and back.
  void brushAll() {
    waitUsable("Brush");
    GameObject* brush = tool("Brush");
    const Vec3 hold = grip("Brush"), head = contact("Brush", "Brushcol");
    press(brush->position() + hold);
    // The first slide only brings the head to the left end. The pass to the right then halves the
    // foam from 1 to 0.5, and the pass back gives each area its second contact, which marks it as
    // brushed and leaves the level at 0.5.
    for (float x : {-3.5f, 3.5f, -3.5f}) slideTo(fingerFor({x, 0, 0}, head, hold));
    release();
  }
  // Starts at the right end, the side where the sprayer waits. The two crossings that follow give
  // each area two contacts: the first takes the level from 0.5 to -0.1, the second marks the area
  // as clean.
  void sprayAll() {
    waitUsable("Sprayer");
    GameObject* spray = tool("Sprayer");
    const Vec3 hold = grip("Sprayer"), jet = contact("Sprayer", "Spraycol");
    press(spray->position() + hold);
    for (float x : {3.5f, -3.5f, 3.5f}) slideTo(fingerFor({x, 0, 0}, jet, hold));
    release();
  }
  // Notes the game time of the first frame of finger work after which `done` holds.
  void noteWhen(std::function<bool()> done, double* when) {
    *when = -1;
    // The lambda keeps the caller's pointer, so the caller must clear `watch` before that variable
    // goes out of scope. The value -1 means "not yet"; once a time is stored, later frames leave
    // it alone.
    watch = [this, done, when] {
      if (*when < 0 && done()) *when = Time::time();
    };
  }

  // Waits for the scene to be left, not for a certain one to arrive, so callers check the new
  // index themselves. Returns false when the time runs out.
  bool waitForScene(int from, double maxSeconds = 40) {
    return loop.runUntil([&] { return Scenes::activeIndex() != from; }, maxSeconds);
  }

  int played(const std::string& clip) {
    return int(std::count(sounds->begin(), sounds->end(), clip));
  }

  // ---- the rust scene ----
  RustMain* rust() { return findObject("Main Camera")->getComponent<RustMain>(); }
  template <class T>
  std::vector<T*> patches() {
    // Rust and paint patches share one group, so children without a T are skipped. Finished
    // patches remain in the list; done() tells them apart.
    std::vector<T*> out;
    for (GameObject* p : wash->chosenTruck()->findChild("Patches")->children())
      if (auto* c = p->getComponent<T>()) out.push_back(c);
    return out;
  }
  // The wear of a patch is read from its sprite: 1 is untouched, 0 is worn away.
  static float alpha(Component* patch) {
    return patch->gameObject()->getComponent<SpriteRenderer>()->tint.a;
  }
  // A finished patch is known by its disabled collider, not by its alpha, which reaches 0 a step
  // earlier on a rust patch.
  static bool done(Component* patch) {
    return !patch->gameObject()->getComponent<Collider2D>()->enabled();
  }
  // Adding 0.5 before the cut rounds to the nearest step: a quotient of 50.9999 counts as 51
  // rather than 50.
  long fixedSteps() { return long(engine.time().fixedTime / engine.time().fixedDelta + 0.5); }

  // With the tool pressed at `grip`, brings its working part under the patch from below.
  void approach(Component* patch, Vec3 part, Vec3 grip) {
    // Goes sideways below the truck first and then straight up, so the tool does not brush over
    // neighbouring patches on the way. The tool must already be held.
    const Vec3 p = patch->gameObject()->position();
    slideTo(fingerFor({p.x, kBelowTruck, 0}, part, grip), 20);
    slideTo(fingerFor(p, part, grip), 20);
  }
  void leaveDown(Component* patch, Vec3 part, Vec3 grip) {
    // Leaves straight down, which puts the tool at the height where the next approach() can move
    // sideways without touching a patch.
    const Vec3 p = patch->gameObject()->position();
    slideTo(fingerFor({p.x, kBelowTruck, 0}, part, grip), 20);
  }
  // Holds the tool on every patch in turn until it is gone.
  template <class T>
  void workAll(const char* toolName, Vec3 part, Vec3 grip) {
    GameObject* t = tool(toolName);
    ASSERT_TRUE(loop.runUntil([&] { return usable(t); }, 5)) << toolName;
    press(t->position() + grip);
    for (T* patch : patches<T>()) {
      // A patch that is already gone needs no visit; the tool may have worn it down while busy
      // with a neighbour.
      if (done(patch)) continue;
      approach(patch, part, grip);
      // The finger sends no events here. The held tool stays on the patch and keeps working while
      // time passes.
      ASSERT_TRUE(loop.runUntil([&] { return done(patch); }, 3)) << patch->gameObject()->name();
      leaveDown(patch, part, grip);
    }
    release();
  }
  // What the object `name` draws lies whole in the view.
  void wholeInView(const char* name) {
    GameObject* o = findObject(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    const Rect view = Camera::main()->viewRect();
    const Rect b = o->getComponent<SpriteRenderer>()->worldBounds();
    EXPECT_TRUE(b.minX >= view.minX && b.maxX <= view.maxX && b.minY >= view.minY &&
                b.maxY <= view.maxY)
        << name << " is cut by the screen's edge";
  }
  void grindAll() {
    workAll<RustRemove>("Grinder", contact("Grinder", "RustMachine"), grip("Grinder"));
  }
  void paintAll() {
    workAll<GreyColor>("PaintGun", contact("PaintGun", "PaintMachine"), grip("PaintGun"));
  }

  // The recording device holds the same list, so clips it notes show up here, and clear() empties
  // it for both.
  std::shared_ptr<std::vector<std::string>> sounds;
  // Valid for the scene loaded by the last enter(); do not use it once that scene has been left.
  Washing* wash = nullptr;
  Vec3 at;
  // Runs after every frame of finger work.
  std::function<void()> watch;
};

// What the end of a truck leaves behind, for every truck of a house.
struct ProgressCase {
  // Both count from 0, while the pref keys count from 1: truck 1 of house 2 leads to
  // "Truck3unlockedhouse3".
  int truck, house;
  bool balloonArmed;  // minigame already set by an earlier truck
  int nextTruck, loading;
  bool adCounter;
  const char* truckKey;  // the next truck's unlock, or null
  const char* houseKey;  // the next house's unlock, or null
  // True when the balloon scene comes first and the scene in `loading` has to wait until after it.
  bool balloon;
};

// The rows cover each truck once and the last truck twice. Truck 2 starts with the balloon armed,
// to show that an even truck, which arms nothing itself, still passes through the balloon scene.
// Truck 5 wraps round to truck 0 and opens the next house, except in house 7, which has no house
// after it.
const ProgressCase kProgress[] = {
    {0, 0, false, 1, 3, false, "Truck2unlockedhouse1", nullptr, false},
    {1, 2, false, 2, 3, false, "Truck3unlockedhouse3", nullptr, true},
    {2, 2, true, 3, 3, false, "Truck4unlockedhouse3", nullptr, true},
    {3, 2, false, 4, 3, true, "Truck5unlockedhouse3", nullptr, true},
    {4, 3, false, 5, 3, false, "Truck6unlockedhouse4", nullptr, false},
    {5, 1, false, 0, 1, true, nullptr, "house3unlocked", true},
    {5, 7, false, 0, 1, true, nullptr, nullptr, true},
};

void expectProgress(const ProgressCase& c, int scene) {
  GameManager* gm = GameManager::Instance();
  EXPECT_EQ(gm->TruckChoosed, c.nextTruck);
  EXPECT_EQ(gm->loading, c.loading) << "the scene after the balloons, or the next one";
  // Only trucks 1, 3 and 5 arm the balloon game and record themselves in `mini`. For the others
  // the flag must stay as the case set it, and `mini` is left unchecked.
  const bool odd = c.truck == 1 || c.truck == 3 || c.truck == 5;
  EXPECT_EQ(gm->minigame, c.balloonArmed || odd);
  if (odd) {
    EXPECT_EQ(gm->mini, c.truck);
  }
  const std::string counter = "House" + std::to_string(c.house + 1) + "AdCounter";
  EXPECT_EQ(Prefs::getInt(counter), c.adCounter ? 5 : 0) << counter;
  if (c.truckKey) {
    EXPECT_EQ(Prefs::getInt(c.truckKey), 1) << c.truckKey;
  }
  if (c.houseKey) {
    EXPECT_EQ(Prefs::getInt(c.houseKey), 1) << c.houseKey;
  }
  // House index 7 plus 2 would give 9, so this catches an unlock that runs past the eighth house.
  EXPECT_FALSE(Prefs::hasKey("house9unlocked"));
  if (c.truck == 5) {
    for (int h = 1; h <= 8; ++h) {
      const std::string key = "house" + std::to_string(h) + "unlocked";
      // Finishing house index 1 must unlock key 3 and no other. For house index 7 the sum is 9,
      // which matches no h, so all eight keys must read 0.
      EXPECT_EQ(Prefs::getInt(key), h == c.house + 2 ? 1 : 0) << key;
    }
  }
  EXPECT_EQ(Scenes::activeIndex(), c.balloon ? 8 : c.loading) << "left scene " << scene;
  if (c.balloon) {
    EXPECT_EQ(Scenes::activeName(), "7.BalloonCutscene2");
  }
}

TEST_F(WashTest, WholeWashFromFirstFoamToTheProgressKeys) {
  for (const ProgressCase& c : kProgress) {
    SCOPED_TRACE("truck " + std::to_string(c.truck) + ", house " + std::to_string(c.house));
    GameManager::ResetForTests();
    // Fresh prefs for each case: keys written by an earlier row would break the checks that expect
    // 0.
    engine.setPrefs(std::make_unique<MemoryPrefs>());
    gm()->minigame = c.balloonArmed;
    enter(6, c.truck, c.house);
    ASSERT_EQ(wash->target, 3);
    for (Washcol* a : areas()) EXPECT_FLOAT_EQ(a->level(), 0) << "no foam at the start";

    foamAll();
    // At least 1 rather than exactly 1, because foam is not clamped and can overshoot, for
    // instance to 1.2.
    for (Washcol* a : areas()) EXPECT_GE(a->level(), 1.0f);
    ASSERT_TRUE(wash->foamEnded()) << "an area was foamed fully";
    brushAll();
    for (Washcol* a : areas()) {
      // Read straight after brushing, because the end of the phase clears this flag again.
      EXPECT_TRUE(a->Isbrushing);
      EXPECT_FLOAT_EQ(a->level(), 0.5f);
    }
    sprayAll();
    for (Washcol* a : areas()) EXPECT_TRUE(a->IsCleaning);

    GameObject* rails = wash->Rails.get();
    GameObject* truck = wash->chosenTruck();
    GameObject* driver = findObject("Driver");
    ASSERT_TRUE(loop.runUntil([&] { return !driver->activeSelf(); }, 12)) << "the driver got in";
    EXPECT_EQ(rails->activeSelf(), c.truck == 3) << "rails for truck index 3 only";
    EXPECT_TRUE(wash->movingLook()->activeSelf());
    EXPECT_FALSE(wash->dirtLayer()->activeSelf());
    ASSERT_TRUE(loop.runUntil([&] { return truck->position().x >= 22; }, 6)) << "drove off";
    // One more frame lets the game react to the truck's position. The progress is then read before
    // the scene changes, which shows that the write does not wait for the next scene.
    frames(1);
    EXPECT_EQ(gm()->TruckChoosed, c.nextTruck) << "progress is written when the truck is gone";
    ASSERT_TRUE(waitForScene(6, 4));
    expectProgress(c, 6);
  }
}

TEST_F(WashTest, EachPhaseEndsFiveSecondsAfterItsFirstFinishedArea) {
  enter(6, 2, 0);
  // Foam only the right-hand area: the jet comes in from the right twice.
  waitUsable("Foamer");
  GameObject* gun = tool("Foamer");
  const Vec3 hold = grip("Foamer"), jet = contact("Foamer", "Forcolfoam");
  press(gun->position() + hold);
  const float y = areaY();
  Washcol* right = areas()[2];
  double foamed = -1;
  noteWhen([&] { return wash->foamEnded(); }, &foamed);
  // Each move to 4.8 takes the jet clear of the area, so each return to 2.15 is a new contact.
  for (float x : {4.8f, 2.15f, 4.8f, 2.15f}) slideTo(fingerFor({x, y, 0}, jet, hold), 15);
  release();
  // Must be cleared here: the callback holds a pointer to `foamed` and would go on running during
  // the later phases.
  watch = nullptr;
  ASSERT_GT(foamed, 0);
  ASSERT_TRUE(right->IsSpraying);
  EXPECT_FALSE(areas()[0]->IsSpraying);
  EXPECT_FALSE(areas()[1]->IsSpraying);
  // The frames played since the first finished area already used up part of the grace. If it was
  // noted at 20.0 and the finger lifted at 20.5, this waits 4.3 s and stops at 24.8; the 0.3 s
  // further down lead to 25.1, just past the end.
  seconds(4.8 - (Time::time() - foamed));
  EXPECT_FLOAT_EQ(areas()[0]->level(), 0) << "still bare just before the grace ends";
  EXPECT_FALSE(gun->getComponent<FuelDrag>()->placed);
  seconds(0.3);
  // Two of these areas were never touched by the jet, so their foam can only come from the end of
  // the phase.
  for (Washcol* a : areas()) {
    EXPECT_FLOAT_EQ(a->level(), 1) << "the whole truck is foamed 5 s later";
    EXPECT_TRUE(a->IsSpraying);
    EXPECT_TRUE(a->gameObject()->getComponent<Collider2D>()->isTrigger);
    EXPECT_EQ(a->gameObject()->layer(), 8);
  }
  EXPECT_TRUE(gun->getComponent<FuelDrag>()->placed);
  EXPECT_TRUE(wash->phaseEnding());

  // Brush only the left-hand area: there and back twice; the first pass halves the foam.
  waitUsable("Brush");
  GameObject* brush = tool("Brush");
  EXPECT_NEAR(brush->position().x, -8, 1e-3);
  const Vec3 brushHold = grip("Brush"), head = contact("Brush", "Brushcol");
  press(brush->position() + brushHold);
  Washcol* left = areas()[0];
  slideTo(fingerFor({-3.5f, 0, 0}, head, brushHold), 15);
  slideTo(fingerFor({areaX(0), 0, 0}, head, brushHold), 15);
  // The finger rests for two frames so that the contact is dealt with before the level is read.
  frames(2);
  EXPECT_FLOAT_EQ(left->level(), 0.5f) << "one brush contact halves the foam";
  EXPECT_FALSE(left->Isbrushing);
  double brushed = -1;
  noteWhen([&] { return wash->brushEnded(); }, &brushed);
  slideTo(fingerFor({-3.5f, 0, 0}, head, brushHold), 15);
  slideTo(fingerFor({areaX(0), 0, 0}, head, brushHold), 15);
  release();
  watch = nullptr;
  ASSERT_GT(brushed, 0);
  ASSERT_TRUE(left->Isbrushing);
  EXPECT_FLOAT_EQ(areas()[2]->level(), 1);
  seconds(4.8 - (Time::time() - brushed));
  EXPECT_FLOAT_EQ(areas()[2]->level(), 1);
  seconds(0.3);
  for (Washcol* a : areas()) {
    EXPECT_FLOAT_EQ(a->level(), 0.5f);
    EXPECT_FALSE(a->Isbrushing) << "the phase end clears it again";
  }
  EXPECT_TRUE(brush->getComponent<FuelDrag>()->placed);

  // Rinse only the right-hand area: the first contact leaves -0.1, the second finishes it.
  waitUsable("Sprayer");
  GameObject* spray = tool("Sprayer");
  EXPECT_NEAR(spray->position().x, 8, 1e-3);
  const Vec3 sprayHold = grip("Sprayer"), water = contact("Sprayer", "Spraycol");
  press(spray->position() + sprayHold);
  slideTo(fingerFor({3.5f, 0, 0}, water, sprayHold), 15);
  slideTo(fingerFor({areaX(2), 0, 0}, water, sprayHold), 15);
  frames(2);
  // The first contact takes 0.6 off the 0.5 left by the brush.
  EXPECT_NEAR(right->level(), -0.1f, 1e-5) << "not clamped";
  double rinsed = -1;
  noteWhen([&] { return wash->sprayEnded(); }, &rinsed);
  slideTo(fingerFor({3.5f, 0, 0}, water, sprayHold), 15);
  slideTo(fingerFor({areaX(2), 0, 0}, water, sprayHold), 15);
  release();
  watch = nullptr;
  ASSERT_GT(rinsed, 0);
  ASSERT_TRUE(right->IsCleaning);
  seconds(4.8 - (Time::time() - rinsed));
  EXPECT_FLOAT_EQ(areas()[0]->level(), 0.5f);
  EXPECT_TRUE(wash->dirtLayer()->activeSelf());
  seconds(0.3);
  // The end of the phase sets the level to 0 on untouched areas and also on the one that had gone
  // below zero.
  for (Washcol* a : areas()) EXPECT_FLOAT_EQ(a->level(), 0);
  EXPECT_FALSE(wash->dirtLayer()->activeSelf());
  EXPECT_TRUE(spray->getComponent<FuelDrag>()->placed);
}

TEST_F(WashTest, FoamParticlesFoamAnAreaInThreeHits) {
  enter(6, 4, 0);
  waitUsable("Foamer");
  GameObject* gun = tool("Foamer");
  const Vec3 hold = grip("Foamer"), jet = contact("Foamer", "Forcolfoam");
  press(gun->position() + hold);
  Washcol* right = areas()[2];
  // The jet's contact box stops just short of the area; only the foam flying on reaches it.
  std::vector<float> levels{right->level()};
  // Records each new level while the area is unfinished. The third hit adds no entry: it finds
  // 1.2, finishes the area and leaves the level alone, so the list ends as 0, 0.6, 1.2.
  watch = [&] {
    if (!right->IsSpraying && right->level() != levels.back()) levels.push_back(right->level());
  };
  slideTo(fingerFor({2.825f, areaY(), 0}, jet, hold), 20);
  ASSERT_TRUE(loop.runUntil(
      [&] {
        // No finger events happen during this wait, so the recorder has to be called by hand.
        watch();
        return right->IsSpraying;
      },
      2));
  watch = nullptr;
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_FLOAT_EQ(levels[1], 0.6f);
  EXPECT_FLOAT_EQ(levels[2], 1.2f) << "not clamped";
  EXPECT_FLOAT_EQ(right->level(), 1.2f);
  EXPECT_EQ(right->gameObject()->layer(), 8) << "the foam moves a finished area to layer 8";
  EXPECT_TRUE(wash->foamEnded());
  GameObject* splash = findObject("FoamSplash");
  ASSERT_NE(splash, nullptr);
  EXPECT_NEAR(distance(splash->position(), right->gameObject()->position()), 0, 1e-3);
  EXPECT_FLOAT_EQ(areas()[1]->level(), 0);

  // The jet itself: a first contact fills a bare area at once.
  slideTo(fingerFor({areaX(1) + 0.6f, areaY(), 0}, jet, hold), 20);
  EXPECT_GE(areas()[1]->level(), 1);
  release();
  EXPECT_FLOAT_EQ(areas()[0]->level(), 0);
}

TEST_F(WashTest, VoiceLinesOnlyOnTheFirstWashEver) {
  const char* lines[] = {"voice_wash1", "voice_wash2", "voice_wash3", "voice_wash4"};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first wash" : "second wash");
    // Resets the game manager but keeps the prefs, so the keys stored by the first run are what
    // silences the second.
    GameManager::ResetForTests();
    sounds->clear();
    enter(6, 0, 0);
    foamAll();
    brushAll();
    sprayAll();
    for (const char* l : lines) EXPECT_EQ(played(l), run == 0 ? 1 : 0) << l;
    ASSERT_TRUE(waitForScene(6));
    EXPECT_EQ(Scenes::activeIndex(), 3);
  }
  for (const char* key : {"Sounds27", "Sounds28", "Sounds29", "Sounds30"})
    EXPECT_EQ(Prefs::getInt(key), 1);
}

TEST_F(WashTest, RustPatchTakesFiftyOneStepsOfGrinding) {
  enter(12, 0, 0);
  EXPECT_EQ(wash->target, 0) << "the rust scene prepares no wash areas";
  EXPECT_EQ(findObject("Foamer"), nullptr);
  ASSERT_EQ(patches<RustRemove>().size(), 3u);
  ASSERT_EQ(patches<GreyColor>().size(), 2u);
  for (RustRemove* r : patches<RustRemove>()) EXPECT_EQ(r->rustItems, 3);
  for (GreyColor* g : patches<GreyColor>()) EXPECT_EQ(g->paintIteams, 2);

  GameObject* grinder = tool("Grinder");
  const Vec3 hold = grip("Grinder"), wheel = contact("Grinder", "RustMachine");
  ASSERT_TRUE(loop.runUntil([&] { return usable(grinder); }, 1));
  EXPECT_NEAR(grinder->position().x, 6.2f, 1e-3);
  press(grinder->position() + hold);
  RustRemove* patch = patches<RustRemove>()[2];
  long first = -1;
  // Marks the step at which the alpha first drops below 1. That step is the starting point and is
  // not counted in the 51.
  watch = [&] {
    if (first < 0 && alpha(patch) < 1) first = fixedSteps();
  };
  approach(patch, wheel, hold);
  watch = nullptr;
  ASSERT_GE(first, 0);
  float last = alpha(patch);
  loop.runUntil(
      [&] {
        if (done(patch)) return true;
        // EXPECT is required here, since a fatal ASSERT cannot be used in a lambda that returns a
        // value.
        EXPECT_LE(alpha(patch), last) << "only ever falls";
        last = alpha(patch);
        return false;
      },
      3);
  // The result of the wait above is ignored, so this is where a timeout shows.
  ASSERT_TRUE(done(patch));
  // Counting from 0.98 after the first step, 49 more steps come to about 0, the 50th goes past it
  // and the 51st finishes the patch.
  EXPECT_EQ(fixedSteps() - first, 51) << "0.02 per step down past 0, then one more";
  EXPECT_FLOAT_EQ(alpha(patch), 0);
  EXPECT_EQ(rust()->rustTempCounter, 1);
}

TEST_F(WashTest, LiftedToolKeepsThePatchAndFliesBackToWhereItWasPicked) {
  enter(12, 3, 0);
  GameObject* grinder = tool("Grinder");
  const Vec3 hold = grip("Grinder"), wheel = contact("Grinder", "RustMachine");
  ASSERT_TRUE(loop.runUntil([&] { return usable(grinder); }, 1));
  const Vec3 rest = grinder->position();
  auto layer = [&] { return grinder->getComponent<SpriteRenderer>()->sortingLayer; };
  const std::string restLayer = layer();
  press(rest + hold);
  EXPECT_EQ(layer(), "drag") << "a held tool draws above the rest";
  RustRemove* patch = patches<RustRemove>()[0];
  approach(patch, wheel, hold);
  seconds(0.4);
  leaveDown(patch, wheel, hold);
  // Read after the tool has left, because the patch goes on wearing while the wheel slides off it.
  const float worn = alpha(patch);
  // The two bounds make sure the patch is worn but unfinished; otherwise the later checks on
  // keeping and resuming would prove nothing.
  EXPECT_LT(worn, 0.9f);
  EXPECT_GT(worn, 0.2f);
  release();
  EXPECT_FALSE(usable(grinder)) << "not grabbable while it flies back";
  // A press while it flies back takes nothing.
  press(grinder->position() + hold);
  slideTo(at + Vec3{-2, 1, 0}, 5);
  release();
  seconds(0.25);
  EXPECT_NEAR(distance(grinder->position(), rest), 0, 1e-3) << "back where it was picked up";
  EXPECT_EQ(layer(), restLayer);
  EXPECT_TRUE(usable(grinder));
  EXPECT_TRUE(findObject("GrinderHint") != nullptr);
  EXPECT_FLOAT_EQ(alpha(patch), worn) << "lifting the tool keeps what was ground off";

  // While the game is paused the grinder stays put.
  gm()->ForPause = true;
  // The same press that picked the grinder up before must do nothing while the game is paused.
  press(rest + hold);
  slideTo(at + Vec3{-3, 2, 0}, 5);
  release();
  EXPECT_NEAR(distance(grinder->position(), rest), 0, 1e-3);
  gm()->ForPause = false;

  // Grinding again goes on from what is left.
  press(rest + hold);
  long again = -1;
  watch = [&] {
    if (again < 0 && alpha(patch) < worn) again = fixedSteps();
  };
  approach(patch, wheel, hold);
  watch = nullptr;
  ASSERT_GE(again, 0);
  ASSERT_TRUE(loop.runUntil([&] { return done(patch); }, 3));
  // With 0.5 left this expects 25 steps. The tolerance of 1 covers the first step, which is not
  // counted, the rounding near 0 and the closing step.
  EXPECT_NEAR(double(fixedSteps() - again), std::ceil(worn / 0.02f), 1);
  release();
}

TEST_F(WashTest, RustSceneEndsWithTheSameProgressStep) {
  for (const ProgressCase& c : kProgress) {
    SCOPED_TRACE("truck " + std::to_string(c.truck) + ", house " + std::to_string(c.house));
    GameManager::ResetForTests();
    engine.setPrefs(std::make_unique<MemoryPrefs>());
    gm()->minigame = c.balloonArmed;
    enter(12, c.truck, c.house);
    RustMain* r = rust();
    const size_t rustCount = patches<RustRemove>().size();
    ASSERT_EQ(size_t(patches<RustRemove>().front()->rustItems), rustCount);
    ASSERT_EQ(size_t(patches<GreyColor>().front()->paintIteams), patches<GreyColor>().size());

    GameObject* grinder = tool("Grinder");
    const Vec3 hold = grip("Grinder"), wheel = contact("Grinder", "RustMachine");
    ASSERT_TRUE(loop.runUntil([&] { return usable(grinder); }, 1));
    for (const char* name : {"Grinder", "GrinderHint/Hand"}) wholeInView(name);
    press(grinder->position() + hold);
    // Written out instead of using workAll(), which moves the tool away after each patch. Here the
    // finger has to stay on the last one.
    for (RustRemove* p : patches<RustRemove>()) {
      approach(p, wheel, hold);
      ASSERT_TRUE(loop.runUntil([&] { return done(p); }, 3));
      if (r->rustTempCounter < int(rustCount)) leaveDown(p, wheel, hold);
    }
    // The last patch ends the phase at once, though the finger is still down.
    EXPECT_TRUE(grinder->getComponent<RustDrag>()->placed);
    // Its dust and sparks stop with it: what is left of them is gone within their lifetime, so
    // no brown puffs stay on the truck.
    for (const char* fx : {"Dust", "Sparks"}) {
      auto* ps = findObject(fx)->getComponent<ParticleSystem>();
      EXPECT_FALSE(ps->isEmitting()) << fx;
    }
    const Vec3 held = grinder->position();
    // The finger still moves, but a placed tool no longer follows it and ends at its own exit
    // point.
    slideTo(at + Vec3{-1, 0, 0}, 5);
    release();
    seconds(1);
    EXPECT_NEAR(distance(grinder->position(), {15, -4, 0}), 0, 1e-3) << "slid off from " << held.x;
    for (const char* fx : {"Dust", "Sparks"})
      EXPECT_EQ(findObject(fx)->getComponent<ParticleSystem>()->particleCount(), 0) << fx;
    // The paint gun has come in, and it and its hand wait whole in the view.
    ASSERT_TRUE(loop.runUntil([&] { return usable(tool("PaintGun")); }, 2));
    seconds(0.1);
    for (const char* name : {"PaintGun", "PaintGunHint/Hand"}) wholeInView(name);

    paintAll();
    EXPECT_EQ(r->paintTempCounter, int(patches<GreyColor>().size()));
    EXPECT_TRUE(tool("PaintGun")->getComponent<RustDrag>()->placed);
    ASSERT_TRUE(waitForScene(12, 20));
    // The same table as for the wash, so both scenes must leave identical progress. The 12 only
    // appears in the failure message.
    expectProgress(c, 12);
  }
}

}  // namespace
}  // namespace hh::test
