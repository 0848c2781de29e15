// The scene kit and the shared scene components on the headless clock: vehicle layouts from the
// art manifest, the self-running hint pointer, drifting clouds, background traffic and the rope.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "components/ambient.h"
#include "components/indication.h"
#include "components/rope_bridge.h"
#include "components/truck_control.h"
#include "core/game_manager.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "scenes/common.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Runs the shared scene components frame by frame and checks where things are and when they
// change, in game time. The tests set up a target, a road or a pair of rope ends, run until a
// condition holds and compare the elapsed time with a range, since waits and drifts vary from run
// to run. GameManager and the sprite catalog are shared: the fixture resets the first and loads
// the second before a scene object is built, because vehicles take their parts and wheels from the
// manifest. ForPause on the GameManager and the global time scale are separate ways of stopping
// things, and the tests tell them apart.
class KitTest : public EngineTest {
 protected:
  KitTest() {
    GameManager::ResetForTests();
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
  }
  // A test may end with ForPause still set, so the state is cleared again for whatever runs next.
  ~KitTest() override { GameManager::ResetForTests(); }
  // Runs frames until `done` holds; the game time it held at, or -1.
  double timeWhen(const std::function<bool()>& done, double maxSeconds) {
    // The time limit makes a condition that doesn't come true end in -1, which the callers assert
    // against, instead of running on without end.
    return loop.runUntil(done, maxSeconds) ? Time::time() : -1;
  }
};

// Events land on frame edges, so the time checks allow a frame or two of slack in this unit.
constexpr double kFrame = 1.0 / 60;

// ---- the art manifest's layouts ----

TEST_F(KitTest, ManifestGivesEveryVehicleItsPartsWheelsAndAnchors) {
  // The figures in this test are data from the art manifest, so moving a part, wheel or anchor
  // there means updating them here.
  const VehicleLayout* t1 = Sprites::vehicle("trucks/truck1");
  ASSERT_NE(t1, nullptr);
  std::vector<std::string> parts;
  for (const VehiclePart& p : t1->parts) parts.push_back(p.sprite);
  EXPECT_EQ(parts, (std::vector<std::string>{"trucks/truck1_chassis", "trucks/truck1_bed",
                                             "trucks/truck1_cab", "trucks/truck1_fenders"}))
      << "back to front";
  EXPECT_EQ(t1->parts.front().outline, "trucks/truck1_chassis_outline");
  ASSERT_NE(t1->part("cab"), nullptr);
  EXPECT_EQ(t1->part("cab")->at, (Vec2{1.59f, 0.27f}));
  // "trucks/truck1_cab" does end in "ab", so a plain suffix comparison would wrongly find it.
  EXPECT_EQ(t1->part("ab"), nullptr) << "a whole name after the underscore";
  EXPECT_EQ(t1->wheel, "trucks/truck1_wheel");
  ASSERT_EQ(t1->wheels.size(), 3u);
  EXPECT_EQ(t1->wheels.front(), (Vec2{-1.42f, -0.67f}));

  const VehicleLayout* wagon = Sprites::vehicle("train/train_wagon");
  ASSERT_NE(wagon, nullptr);
  EXPECT_TRUE(wagon->parts.empty()) << "one sprite, no loose parts";
  EXPECT_EQ(wagon->wheels.size(), 2u);
  // An unknown id gives null, so callers have to check before they use a layout.
  EXPECT_EQ(Sprites::vehicle("trucks/truck9"), nullptr);

  EXPECT_EQ(Sprites::anchor("ui/hand_hint", "tip"), (Vec2{-0.45f, 0.7f}));
  EXPECT_EQ(Sprites::anchor("trucks/truck5", "tank"), (Vec2{-0.14f, -0.05f}));
  Log::setEcho(false);
  LogCapture log;
  // A missing anchor yields the origin and one log line, so the caller carries on with a usable
  // point.
  EXPECT_EQ(Sprites::anchor("trucks/truck5", "horn"), (Vec2{0, 0}));
  Log::setEcho(true);
  EXPECT_EQ(log.lines().size(), 1u) << "a missing anchor is a data error";
}

// The manifest is written by hand with four faults: the door has no x, one wheel position is the
// number 7, the bike has neither radius nor positions, and the lamp is text instead of a point.
TEST_F(KitTest, BadLayoutEntriesAreSkippedAndCounted) {
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("hh_kit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sprites");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the manifest is read.
  std::ofstream(dir / "sprites/manifest.json") << R"({
    "sprites": {"t/body": {"width": 4, "height": 2}},
    "parts": {"t/car": {"t/car_roof": {"x": 0, "y": 1, "z": 1}, "t/car_base": {"x": 0, "y": -1},
                        "t/car_door": {"y": 0}}},
    "wheels": {"t/car": {"sprite": "t/wheel", "radius": 0.5, "at": [{"x": -1, "y": -1}, 7]},
               "t/bike": {"sprite": "t/wheel"}},
    "anchors": {"t/car": {"horn": {"x": 1, "y": 0}, "lamp": "bright"}}
  })";
  Log::setEcho(false);
  LogCapture log;
  // Bad entries do not fail the load; what is valid around them is kept.
  EXPECT_TRUE(Sprites::loadManifest(dir.string()));
  Log::setEcho(true);
  // Cleaned up before the first fatal assertion, which could otherwise leave the directory behind.
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(log.contains("skipped 4 bad entries")) << "a part, a wheel, a vehicle, an anchor";
  const VehicleLayout* car = Sprites::vehicle("t/car");
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->parts.size(), 2u);
  EXPECT_EQ(car->parts[0].sprite, "t/car_base") << "no z draws first";
  // The manifest names no outline here; the name is derived from the part's sprite.
  EXPECT_EQ(car->parts[0].outline, "t/car_base_outline");
  EXPECT_EQ(car->wheels.size(), 1u);
  // A vehicle whose entry is rejected is absent, not present with empty wheels.
  EXPECT_EQ(Sprites::vehicle("t/bike"), nullptr);
  EXPECT_EQ(Sprites::anchor("t/car", "horn"), (Vec2{1, 0}));
}

// Every vehicle built from its layout stands its drawn wheels on the ground and turns them.
TEST_F(KitTest, BuiltVehiclesStandOnTheirWheelsAndDriveThem) {
  const char* layouts[] = {"trucks/truck1",      "trucks/truck2",    "trucks/truck3",
                           "trucks/truck4",      "trucks/truck5",    "trucks/truck6",
                           "train/train_engine", "train/train_wagon"};
  for (const char* id : layouts) {
    SCOPED_TRACE(id);
    // standingY turns the ground height, -2, into the height of the vehicle's origin for this
    // layout, so vehicles of different wheel sizes can share one ground line.
    Vehicle v = buildVehicle({.layout = id,
                              .name = "V",
                              .position = {3, standingY(id, -2), 0},
                              .looks = {{.name = "Park", .sprite = vehicleLook(id, false)},
                                        {.name = "Drive", .sprite = vehicleLook(id, true)}}});
    ASSERT_NE(v.layout, nullptr);
    ASSERT_EQ(v.wheels.size(), v.layout->wheels.size());
    ASSERT_NE(v.control, nullptr);
    EXPECT_EQ(v.object->child(0)->name(), "Park") << "the looks come first";
    for (size_t i = 0; i < v.wheels.size(); ++i) {
      GameObject* w = v.wheels[i];
      EXPECT_EQ(w->name(), "Wheel" + std::to_string(i + 1));
      EXPECT_EQ(v.control->Tyres[i].get(), w);
      // Uses the drawn bounds of the wheel sprite, so a radius that doesn't match the art shows as
      // a gap or an overlap with the ground.
      EXPECT_NEAR(w->getComponent<SpriteRenderer>()->worldBounds().minY, -2, 1e-4);
      // Wheel offsets in the layout are relative to the vehicle, which stands at x = 3.
      EXPECT_NEAR(w->position().x, 3 + v.layout->wheels[i].x, 1e-5);
    }
    v.control->AnimationControlTyre2(true, 1);
    for (GameObject* w : v.wheels)
      EXPECT_EQ(w->getComponent<Animator>()->currentState(), "tyreforward");
    // The next layout is built at the same place, so the old vehicle goes first.
    destroy(v.object);
    frames(1);
  }
}

// ---- the hint pointer ----

class HintTest : public KitTest {
 protected:
  // The target is set before the first frame runs; after that frame the hint has taken the
  // pointer's place as its rest position.
  HintTest() {
    target = createObject("Target");
    target->setPosition({6, 2, 0});
    pointer = createObject("Pointer");
    pointer->setPosition(kRest);
    pointer->setLocalScale({0.5f, 0.5f, 1});
    hint = pointer->addComponent<indication>();
    hint->indipos = target;
    frames(1);
  }
  // Runs until the next glide starts; the seconds it took.
  double untilGlide(double maxSeconds = 10) {
    // Measures from the moment of the call, so a caller partway through a wait gets just the
    // remainder.
    const double from = Time::time();
    const double at = timeWhen([&] { return hint->gliding(); }, maxSeconds);
    return at < 0 ? -1 : at - from;
  }
  // The target at (6, 2) is about 8.54 units away, so a one-second glide covers about 0.142 per
  // frame. That is where the 0.16 tolerance on positions comes from.
  static constexpr Vec3 kRest{-2, -1, 0};
  GameObject* target = nullptr;
  GameObject* pointer = nullptr;
  indication* hint = nullptr;
};

TEST_F(HintTest, WaitsFourSecondsGlidesOneAndWaitsAgainOffScreen) {
  EXPECT_EQ(hint->initialpos, kRest);
  EXPECT_NEAR(untilGlide(), 4, 2 * kFrame);
  seconds(0.5);
  // Within a frame's travel of halfway.
  EXPECT_NEAR(distance(pointer->position(), lerp(kRest, target->position(), 0.5f)), 0, 0.16f)
      << "a linear glide from where it started";
  // Together with the half second above this makes 1.1 s, just past the end of the one-second
  // glide.
  seconds(0.6);
  EXPECT_FALSE(hint->gliding());
  EXPECT_EQ(pointer->position(), indication::kAway);
  EXPECT_FLOAT_EQ(pointer->localScale().x, 1) << "grown to full size";
  EXPECT_FALSE(Tweens::isTweening(pointer));
  // Up to 0.1 s of the new wait has already gone by, which the wider tolerance allows for.
  EXPECT_NEAR(untilGlide(), 4, 0.1) << "one glide every 5 s";
  EXPECT_LT(distance(pointer->position(), kRest), 0.16f) << "each glide starts at its rest";
}

// Two seconds of waiting, then 7.5 s paused: the counter keeps its 2 s, so 2 more remain after the
// pause. A pause set during the glide does not stop it.
TEST_F(HintTest, PauseHoldsTheWaitButNotAGlide) {
  seconds(2);
  GameManager::Instance()->ForPause = true;
  seconds(7.5);
  EXPECT_FALSE(hint->gliding());
  EXPECT_NEAR(hint->waited(), 2, 2 * kFrame);
  GameManager::Instance()->ForPause = false;
  EXPECT_NEAR(untilGlide(), 2, 2 * kFrame);
  GameManager::Instance()->ForPause = true;
  seconds(1.1);
  EXPECT_EQ(pointer->position(), indication::kAway) << "a glide already running finishes";
  EXPECT_FALSE(hint->gliding());
}

TEST_F(HintTest, HidingMidGlideParksItAndShowingWaitsAFullFourSeconds) {
  ASSERT_GT(untilGlide(), 0);
  // Less than the glide's one second, so the pointer is hidden while still on its way.
  seconds(0.4);
  pointer->setActive(false);
  frames(1);
  EXPECT_EQ(pointer->position(), indication::kAway);
  EXPECT_FALSE(Tweens::isTweening(pointer));
  // Time spent hidden doesn't count towards the wait, and neither do the two seconds or more
  // waited before: the counter is back at 0.
  seconds(3);
  pointer->setActive(true);
  EXPECT_FALSE(hint->gliding());
  EXPECT_FLOAT_EQ(hint->waited(), 0);
  // Stops 0.1 s short of the full wait, which is what the last check then measures.
  seconds(3.9);
  EXPECT_EQ(pointer->position(), indication::kAway) << "still waiting, off screen";
  EXPECT_NEAR(untilGlide(), 0.1, 2 * kFrame);
}

TEST_F(HintTest, GlidesToWhereTheTargetIsWhenTheGlideStarts) {
  seconds(2);
  target->setPosition({-6, 3, 0});
  ASSERT_GT(untilGlide(), 0);
  // The position at the start of the glide is kept, because the target is moved again straight
  // away.
  const Vec3 aimed = target->position();
  target->setPosition({8, -4, 0});
  seconds(0.5);
  EXPECT_NEAR(distance(pointer->position(), lerp(kRest, aimed, 0.5f)), 0, 0.16f)
      << "a move during the wait is followed, a move during the glide is not";
}

// The pointer is detached from its parent when it starts but keeps its world position: parent (1,
// 1) plus local (0.5, 0) is (1.5, 1). Moving or hiding the part afterwards must not affect it.
TEST_F(HintTest, LeavesItsParentBehind) {
  GameObject* part = createObject("Part");
  part->setPosition({1, 1, 0});
  GameObject* p = createObject("Pointer2", part);
  p->setLocalPosition({0.5f, 0, 0});
  auto* h = p->addComponent<indication>();
  h->indipos = target;
  frames(1);
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(h->initialpos, (Vec3{1.5f, 1, 0}));
  part->setPosition({5, 5, 0});
  part->setActive(false);
  EXPECT_TRUE(p->activeInHierarchy());
  EXPECT_EQ(p->position(), (Vec3{1.5f, 1, 0}));
}

// ---- clouds ----

struct CloudCase {
  const char* name;
  bool single;
  // The path's ends and height band are in the clouds' local space; the seconds bound the drift
  // itself, without the wait before it.
  float fromX, toX, minY, maxY, minSeconds, maxSeconds;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const CloudCase& c, std::ostream* os) {
  *os << c.name;
}

// The single cloud has the longer path, 43 units against 29, and a longer drift to match.
const CloudCase kCloudCases[] = {
    {"Ordinary", false, -15, 14, 3.6f, 4.6f, 8, 11},
    {"Single", true, -22, 21, 4, 4.3f, 13, 16},
};

class CloudsTest : public KitTest, public ::testing::WithParamInterface<CloudCase> {};

// Follows three drifts in a row: a wait of 2 to 3 s, a cloud placed at the start, 0.2 s of
// standing still, then the drift to the far end.
TEST_P(CloudsTest, OneCloudAtATimeAfterTwoToThreeSecondsOfSky) {
  const CloudCase& c = GetParam();
  Clouds* clouds = addClouds({.position = {0, 0, 0}, .single = c.single});
  ASSERT_EQ(clouds->clouds.size(), c.single ? 1u : 4u);
  double waitStart = 0;
  for (int drift = 0; drift < 3; ++drift) {
    SCOPED_TRACE(drift);
    // A drift starts by placing one cloud at the start of its path.
    GameObject* moving = nullptr;
    // Checked after each frame, so the time found is at most about a frame late.
    const double placed = timeWhen(
        [&] {
          for (auto& r : clouds->clouds)
            if (std::abs(r->localPosition().x - c.fromX) < 1e-4f) moving = r.get();
          return moving != nullptr;
        },
        5);
    ASSERT_GT(placed, 0);
    EXPECT_GE(placed - waitStart, 2 - kFrame);
    EXPECT_LE(placed - waitStart, 3 + 2 * kFrame);
    const float y = moving->localPosition().y;
    EXPECT_GE(y, c.minY);
    EXPECT_LE(y, c.maxY);
    // Stops two frames before the cloud sets off, so rounding to frames can't make it move early.
    seconds(0.2 - 2 * kFrame);
    EXPECT_FLOAT_EQ(moving->localPosition().x, c.fromX) << "0.2 s before it sets off";
    const double arrived = timeWhen([&] { return moving->localPosition().x >= c.toX - 1e-3f; }, 20);
    ASSERT_GT(arrived, 0);
    EXPECT_GE(arrived - placed - 0.2, c.minSeconds - 2 * kFrame);
    EXPECT_LE(arrived - placed - 0.2, c.maxSeconds + 2 * kFrame);
    for (auto& r : clouds->clouds)
      if (r.get() != moving) {
        // Being off the starting point is what marks a cloud as not chosen for this drift.
        EXPECT_NE(r->localPosition().x, c.fromX) << "the others wait";
      }
    frames(1);
    EXPECT_FALSE(clouds->IsMoving);
    // The extra frame has just been run, so the new wait is counted from one frame earlier.
    waitStart = Time::time() - kFrame;
    // Moves the clouds away from both ends of the path, so the search for the start position in
    // the next round can find just a newly placed one.
    for (auto& r : clouds->clouds) r->setLocalPosition({-30, 4, 0});
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CloudsTest, ::testing::ValuesIn(kCloudCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ForPause stops the wait between drifts, so time stays 0 over ten seconds, while a drift under
// way is held by the time scale.
TEST_F(KitTest, PauseHoldsTheSkyAndTimeScaleZeroHoldsADrift) {
  Clouds* clouds = addClouds({.position = {0, 0, 0}});
  GameManager::Instance()->ForPause = true;
  seconds(10);
  EXPECT_FALSE(clouds->IsMoving);
  EXPECT_FLOAT_EQ(clouds->time, 0);
  GameManager::Instance()->ForPause = false;
  // Four seconds leave room for the longest wait of 3 s and the short delay after it.
  ASSERT_TRUE(loop.runUntil([&] { return clouds->StilMoving; }, 4));
  seconds(3);
  GameObject* moving = nullptr;
  // After three seconds of drifting the moving cloud is the one to the right of the start at x =
  // -15.
  for (auto& r : clouds->clouds)
    if (r->localPosition().x > -15) moving = r.get();
  ASSERT_NE(moving, nullptr);
  Time::setTimeScale(0);
  const float x = moving->localPosition().x;
  seconds(5);
  EXPECT_FLOAT_EQ(moving->localPosition().x, x);
  Time::setTimeScale(1);
  seconds(1);
  EXPECT_GT(moving->localPosition().x, x);
}

// ---- background traffic ----

TEST_F(KitTest, EverySpawnSendsOneCarOfEachLaneAndEachGoesTwelveSecondsLater) {
  spawner* traffic = addTraffic({.position = {0, -1, 0}});
  GameObject* road = traffic->gameObject();
  std::vector<std::string> templates;
  for (auto& car : traffic->cars) templates.push_back(car->name());

  struct Seen {
    std::string from;
    // -1 stands for "not seen yet", and gone keeps it for cars still on the road at the end.
    double born = -1, gone = -1;
  };
  std::map<uint64_t, Seen> cars;  // by object handle
  std::vector<double> spawns;
  // 45 seconds of frames, about 2700. Even with the longest gap of 7 s that is room for six
  // spawns, so asking for five is not tight.
  for (long f = 0; f < long(45 / kFrame); ++f) {
    frames(1);
    const double now = Time::time();
    std::map<uint64_t, bool> alive;
    for (GameObject* o : road->children()) {
      if (!o->name().ends_with("(Clone)")) continue;
      // Index in the upper 32 bits and generation in the lower. An index may be used again after a
      // car is destroyed, and the generation keeps the new car apart from the old one.
      const uint64_t key = uint64_t(o->handle().index) << 32 | o->handle().gen;
      alive[key] = true;
      if (cars.count(key)) continue;
      // Cuts the 7 characters of "(Clone)" to get the name of the template.
      cars[key] = {o->name().substr(0, o->name().size() - 7), now};
      // Exact comparison works because cars found in the same frame share one value of now.
      if (spawns.empty() || spawns.back() != now) spawns.push_back(now);
      EXPECT_TRUE(o->activeSelf());
      // The small distance is the car's travel in the frame that spawned it.
      EXPECT_LT(distance(o->localPosition(), road->findChild(cars[key].from)->localPosition()),
                0.1f)
          << "sets off from its template's place";
    }
    for (auto& [key, seen] : cars)
      if (seen.gone < 0 && !alive.count(key)) seen.gone = now;
  }
  ASSERT_GE(spawns.size(), 5u);
  EXPECT_GE(spawns[0], 4 - kFrame);
  EXPECT_LE(spawns[0], 7 + 2 * kFrame);
  for (size_t i = 1; i < spawns.size(); ++i) {
    EXPECT_GE(spawns[i] - spawns[i - 1], 4 - kFrame);
    EXPECT_LE(spawns[i] - spawns[i - 1], 7 + kFrame);
  }
  // Groups the cars by birth frame, so the size of a group tells how many one spawn sent out.
  std::map<double, std::vector<std::string>> bySpawn;
  for (auto& [key, seen] : cars) {
    bySpawn[seen.born].push_back(seen.from);
    if (seen.gone > 0) {
      EXPECT_NEAR(seen.gone - seen.born, ForCars::kLife, 2 * kFrame) << seen.from;
    } else {
      // With a life of 12 s, a car still there at the end must have been born after about 33 s.
      EXPECT_GT(seen.born, 45 - ForCars::kLife - 2 * kFrame) << "only the last ones remain";
    }
  }
  for (auto& [born, from] : bySpawn) {
    ASSERT_EQ(from.size(), 2u) << "at " << born;
    int back = 0;
    // The first two templates form one lane and the rest the other, so a count of 1 in a pair
    // means one car from each.
    for (const std::string& t : from) back += t == templates[0] || t == templates[1];
    EXPECT_EQ(back, 1) << "one of " << from[0] << " and " << from[1] << " from each lane";
  }
  for (auto& car : traffic->cars) {
    ASSERT_TRUE(car) << "templates stay";
    // Templates stay inactive as models to clone from; the clones themselves were checked to be
    // active above.
    EXPECT_FALSE(car->activeSelf());
  }
}

// ---- the rope ----

class RopeTest : public KitTest {
 protected:
  // Records the ends in start and end, so a test can move them later. Both are assigned before the
  // first frame, when the rope starts to use them.
  RopeBridge* rope(Vec3 from, Vec3 to) {
    start = createObject("Start");
    start->setPosition(from);
    end = createObject("End");
    end->setPosition(to);
    GameObject* o = createObject("Rope");
    o->addComponent<LineRenderer>();
    auto* r = o->addComponent<RopeBridge>();
    r->StartPoint = start;
    r->EndPoint = end;
    frames(1);
    return r;
  }
  static std::vector<Vec2> points(const RopeBridge* r) {
    std::vector<Vec2> out;
    for (const RopeSegment& s : r->ropeSegments) out.push_back(s.posNow);
    return out;
  }
  // The largest move of a single segment between two snapshots; b must have at least as many
  // points as a.
  static float longestStep(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    float m = 0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, (a[i] - b[i]).length());
    return m;
  }
  GameObject* start = nullptr;
  GameObject* end = nullptr;
};

TEST_F(RopeTest, HangsStraightAndStillBetweenPointsItsLengthApartOnAVerticalLine) {
  // The chain's own rest length, and the slightly longer span of one link per segment.
  for (int links : {34, 35}) {
    SCOPED_TRACE(links);
    // 35 segments are joined by 34 links of 0.25, a rest length of 8.5, which puts the end at y =
    // -4.5. With 35 links the span is 8.75 and the rope is stretched slightly.
    RopeBridge* r = rope({1, 4, 0}, {1, 4 - 0.25f * float(links), 0});
    ASSERT_EQ(r->ropeSegments.size(), 35u);
    seconds(2);
    const std::vector<Vec2> before = points(r);
    // A tenth of a second is enough for remaining jitter to show up as movement between the two
    // snapshots.
    frames(6);
    EXPECT_LT(longestStep(before, points(r)), 1e-4f) << "still";
    for (Vec2 p : points(r)) EXPECT_NEAR(p.x, 1, 1e-5) << "straight";
    for (size_t i = 1; i < before.size(); ++i) EXPECT_LT(before[i].y, before[i - 1].y);
    const auto* line = r->gameObject()->getComponent<LineRenderer>();
    ASSERT_EQ(line->points.size(), 35u);
    EXPECT_EQ(line->points.back(), Vec3(points(r).back()));
    EXPECT_FLOAT_EQ(line->startWidth, 1);
    // The helper makes a new rope and two new ends for each pass, so all three are removed.
    destroy(r->gameObject());
    destroy(start);
    destroy(end);
    frames(1);
  }
}

TEST_F(RopeTest, SagsBetweenCloserPointsAndFollowsAMovedEnd) {
  // The ends are 4 apart and the chain is 8.5 long, so the slack has to hang down.
  RopeBridge* r = rope({-2, 3, 0}, {2, 3, 0});
  seconds(4);
  std::vector<Vec2> p = points(r);
  EXPECT_LT(p[p.size() / 2].y, 3 - 2) << "sags well below its ends";
  // The first segment is held to its point tightly, while the last is allowed a small gap.
  EXPECT_NEAR(p.front().x, -2, 1e-5);
  EXPECT_NEAR(p.back().x, 2, 0.05f);

  const float middle = p[p.size() / 2].x;
  // The new span is about 6.08, still shorter than the chain, so the links can keep their length.
  end->setPosition({4, 2, 0});
  frames(2);
  p = points(r);
  EXPECT_NEAR(p.back().x, 4, 0.05f) << "the last segment goes with the end at once";
  EXPECT_NEAR(p.back().y, 2, 0.05f);
  seconds(3);
  p = points(r);
  EXPECT_GT(p[p.size() / 2].x, middle + 0.5f) << "the rest follows over the next steps";
  for (size_t i = 1; i < p.size(); ++i)
    EXPECT_NEAR((p[i] - p[i - 1]).length(), r->ropeSegLen, 0.05f) << "links keep their length";
}

}  // namespace
}  // namespace hh::test
