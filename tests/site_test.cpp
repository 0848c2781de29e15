// The construction site on the headless clock: the finer timing of the loads, the house, the
// backgrounds and the voice lines (the whole site through the real executable is in
// site_driver_test.cpp).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "components/ambient.h"
#include "components/indication.h"
#include "core/game_manager.h"
#include "core/setting_popup.h"
#include "core/sound_manager.h"
#include "engine/audio.h"
#include "minigames/site/for_bgs.h"
#include "minigames/site/for_house.h"
#include "minigames/site/work_drag.h"
#include "minigames/site/working_main.h"
#include "platform/collider.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "recording_audio.h"
#include "scenes/build_list.h"
#include "scenes/common.h"
#include "scenes/site_scene.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Runs the real site scene in the test process, with touches sent as pointer events and sounds
// written to a list instead of being played. A test enters the scene with a truck, which also
// refreshes the pointer to the running site, and then reads the site's own objects between
// touches. The game manager's choices and counters outlive a scene load, so tests that repeat a
// job either reset it or build on what it has counted.
constexpr double kFrame = 1.0 / 60;

// ------------------------------------------------------------------ in-process

class SiteTest : public EngineTest {
 protected:
  // The list of clips is shared with the recording device, so tests can still read it after the
  // audio system has taken the device over.
  SiteTest() : clips(std::make_shared<std::vector<std::string>>()) {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(clips));
  }
  ~SiteTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }

  // A failed assertion leaves only this helper, not the test that called it, so a missing site may
  // show up as later failures too.
  void enter(int truck) {
    gm()->TruckChoosed = truck;
    engine.loadNow(5);
    // One frame has to run before the site is asked for, so that the scene's objects have started.
    frames(1);
    site = WorkingMain::current();
    ASSERT_NE(site, nullptr);
  }

  void finger(PointerPhase phase, Vec3 w) {
    // The engine takes screen points, so the world point goes through the camera. The frame after
    // it lets each event be handled before the next one comes.
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
  }
  void slide(Vec3 from, Vec3 to, int steps = 20) {
    // The path is cut into steps of one frame each, so that contact with something on the way is
    // noticed. The last step lands exactly on `to`. A Down must come first for this to be a drag.
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, lerp(from, to, float(i) / float(steps)));
  }
  void press() {
    // The button is taken from the site's own reference, so a press can also be tried where a
    // hidden button would be.
    GameObject* b = site->MainBtn.get();
    finger(PointerPhase::Down, b->position());
    finger(PointerPhase::Up, b->position());
  }
  bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }
  int count(const std::string& clip) { return int(std::count(clips->begin(), clips->end(), clip)); }
  WorkDrag* drag(const ObjectRef& o) { return o->getComponent<WorkDrag>(); }
  GameObject* truck() { return site->truck.get(); }
  // Truck 1 at the quarry, its sand draggable.
  void atQuarry() {
    enter(1);
    // The truck arrives at 5 s; the extra 0.05 s leaves time for the sand to be switched on.
    seconds(5.05);
    ASSERT_TRUE(site->sand->getComponent<Collider2D>()->enabled());
  }
  void load(const ObjectRef& o) {
    const Vec3 from = o->position();
    finger(PointerPhase::Down, from);
    // The target lies a little left of and above the truck's centre and is taken from where the
    // truck stands now, so the truck must have arrived.
    slide(from, truck()->position() + Vec3{-0.5f, 0.7f, 0});
    finger(PointerPhase::Up, truck()->position());
  }

  std::shared_ptr<std::vector<std::string>> clips;
  WorkingMain* site = nullptr;
};

TEST_F(SiteTest, TheSoilHeapShrinksAndSwellsAtAnEvenPace) {
  enter(0);
  GameObject* soil = site->Soil.get();
  ASSERT_TRUE(loop.runUntil([&] { return shown(site->MainBtn); }, 6));
  press();
  // The push: 0.75 over 3.5 s. Halfway, an even pace is halfway there.
  ASSERT_TRUE(loop.runUntil([&] { return shown(site->MaskSoil); }, 6));
  // The mask appears as the push starts, so this is the time from which the shrinking is measured.
  const double pushed = engine.time().time;
  // The small allowance keeps a rounding error in the summed frame times from costing one more
  // frame.
  loop.runUntil([&] { return engine.time().time - pushed >= 1.75 - 1e-6; }, 3);
  // The heap goes from 1 down to 0.75, so half of the 3.5 s gives 1 - 0.125 = 0.875.
  EXPECT_NEAR(soil->localScale().x, 0.875f, 0.005f);
  EXPECT_NEAR(soil->localScale().y, 0.875f, 0.005f);
  // Out through it: back to 1 over 2 s.
  ASSERT_TRUE(loop.runUntil([&] { return shown(site->MainBtn); }, 6));
  press();
  // press() has already run two frames by now, so the heap can be about 0.004 ahead of this clock;
  // the wider tolerance below leaves room for that.
  const double out = engine.time().time;
  loop.runUntil([&] { return engine.time().time - out >= 1 - 1e-6; }, 3);
  EXPECT_NEAR(soil->localScale().x, 0.875f, 0.01f);
}

TEST_F(SiteTest, TheMixerFindsTheRoadThatTruckTwoLaid) {
  enter(5);
  GameObject* road = site->mainRoad.get();
  // The road's own switch is on while its parent is still hidden, so the two checks of activity
  // must differ here.
  EXPECT_TRUE(road->activeSelf()) << "it shows once the site does";
  EXPECT_EQ(road->getComponent<SpriteRenderer>()->maskInteraction, MaskInteraction::None);
  EXPECT_FALSE(road->activeInHierarchy()) << "the quarry comes first";
}

TEST_F(SiteTest, CloudsDriftAcrossTheViewBelowTheBanner) {
  enter(0);
  GameObject* sky = findObject("Sky");
  ASSERT_TRUE(sky);
  auto* c = sky->getComponent<Clouds>();
  ASSERT_TRUE(c);
  // The banner covers the top 1.5 of the view's 10 units, around the site's camera.
  const float bannerBottom = site::kSiteCamera.y + 5 - kBannerHeight;
  int seen = 0;
  // Long enough for some thirty drifts at heights drawn at random.
  for (int step = 0; step < 800; ++step) {
    seconds(0.5);
    for (const ObjectRef& cloud : c->clouds) {
      GameObject* o = cloud.get();
      // Clouds further out than 9 units from the middle are skipped, since only those in view can
      // reach the banner.
      if (!o || !o->activeInHierarchy() || std::abs(o->position().x) > 9) continue;
      const SpriteInfo* art = Sprites::find(o->getComponent<SpriteRenderer>()->sprite);
      ASSERT_TRUE(art);
      // The centre plus half of the scaled picture height is the cloud's top edge, which has to
      // stay under the banner.
      EXPECT_LT(o->position().y + art->height * 0.5f * o->localScale().y, bannerBottom);
      ++seen;
    }
  }
  EXPECT_GT(seen, 0) << "a cloud crossed the view";
}

TEST_F(SiteTest, LoadLetGoBeforeTheTruckFliesBackAndSettlesAtScaleOne) {
  atQuarry();
  GameObject* sand = site->sand.get();
  // The local position is what the load returns to, while the drag itself works with the world
  // position below.
  const Vec3 home = sand->localPosition();
  const Vec3 from = sand->position();
  finger(PointerPhase::Down, from);
  EXPECT_EQ(sand->getComponent<SpriteRenderer>()->sortingLayer, "drag");
  EXPECT_FALSE(shown(site->indisand));
  EXPECT_TRUE(shown(drag(site->sand)->indi2)) << "the bed hint shows while it is held";
  slide(from, {-3, 2.5f, 0}, 10);
  EXPECT_NEAR(sand->position().x, -3, 1e-3) << "it follows the finger";
  finger(PointerPhase::Up, {-3, 2.5f, 0});
  // Compared exactly and without further waiting: the position is restored within the frame of the
  // release, and only the scale takes time to settle.
  EXPECT_EQ(sand->localPosition(), home) << "back at once";
  EXPECT_FALSE(drag(site->sand)->placed);
  EXPECT_EQ(sand->getComponent<SpriteRenderer>()->sortingLayer, "Default");
  EXPECT_TRUE(shown(site->indisand));
  EXPECT_FALSE(shown(drag(site->sand)->indi2));
  seconds(0.2);
  EXPECT_NEAR(sand->localScale().x, 1, 1e-4);
  EXPECT_TRUE(shown(site->sand));
  // A failed drop must not unlock the stones, which wait for the sand to be placed.
  EXPECT_FALSE(site->rocks->getComponent<Collider2D>()->enabled());
}

TEST_F(SiteTest, LoadTouchingTheTruckIsPlacedWhileHeldAndTheReleaseChangesNothing) {
  atQuarry();
  GameObject* sand = site->sand.get();
  const Vec3 from = sand->position();
  const Vec3 home = sand->localPosition();
  finger(PointerPhase::Down, from);
  slide(from, truck()->position() + Vec3{-0.5f, 0.7f, 0});
  // Contact is enough to place the load. The collider goes off with it, so the same load cannot be
  // picked up twice.
  ASSERT_TRUE(drag(site->sand)->placed) << "placed while the finger is down";
  EXPECT_FALSE(sand->getComponent<Collider2D>()->enabled());
  EXPECT_EQ(sand->getComponent<SpriteRenderer>()->sortingLayer, "Wroking");
  // The finger goes on moving after the placing; the load must neither follow it nor fly home when
  // it is lifted.
  finger(PointerPhase::Move, {-6, 2, 0});
  finger(PointerPhase::Up, {-6, 2, 0});
  EXPECT_TRUE(drag(site->sand)->placed);
  EXPECT_GT(distance(sand->position(), Vec3{-6, 2, 0}), 1) << "not following the finger";
  EXPECT_GT(distance(sand->localPosition(), home), 1) << "not sent back";
  // The load takes up to 1 s to settle in the truck; then it is hidden, and the stones and the
  // hint take their turn.
  seconds(1);
  EXPECT_FALSE(shown(site->sand));
  EXPECT_TRUE(site->rocks->getComponent<Collider2D>()->enabled());
  EXPECT_EQ(site->indisand->position(), (Vec3{6.3f, -1.3f, 0}));
  // Its glides now start over the stones, not where the sand lay.
  auto* pointer = site->indisand->getComponent<indication>();
  ASSERT_TRUE(pointer);
  // The wait for the next glide is limited to 400 frames, so a hint that never moves fails the
  // assertion below instead of hanging the test.
  for (int i = 0; i < 400 && !pointer->gliding(); ++i) frames(1);
  ASSERT_TRUE(pointer->gliding());
  EXPECT_GT(site->indisand->position().x, 5.5f);
}

TEST_F(SiteTest, HouseModeOutlineBlinksWhileHeldAndTakesThePiece) {
  // The piece and its outline are built by hand without the site, so a camera is needed for
  // finger() to convert its points.
  createObject("Main Camera")->addComponent<Camera>();
  GameObject* outline = createObject("Door");
  outline->setPosition({3, 0, 0});
  auto* look = outline->addComponent<SpriteRenderer>();
  look->tint = {1, 1, 1, 0};
  auto* spot = outline->addComponent<BoxCollider2D>();
  spot->size = {1.2f, 1.2f};
  spot->isTrigger = true;
  GameObject* piece = createObject("Piece");
  piece->setPosition({-3, 0, 0});
  piece->addComponent<SpriteRenderer>();
  piece->addComponent<BoxCollider2D>()->size = {1.2f, 1.2f};
  auto* d = piece->addComponent<WorkDrag>();
  d->IsHouse = true;
  d->ToCollide = spot;
  // One frame lets the new components start before they are touched.
  frames(1);

  // Held: the outline blinks towards half alpha; let go away from it: it fades out and stays.
  finger(PointerPhase::Down, {-3, 0, 0});
  seconds(0.25);
  const float mid = look->tint.a;
  EXPECT_GT(mid, 0.1f);
  EXPECT_LT(mid, 0.5f);
  slide({-3, 0, 0}, {-1, 2, 0}, 5);
  finger(PointerPhase::Up, {-1, 2, 0});
  EXPECT_EQ(piece->position(), (Vec3{-3, 0, 0})) << "back at once";
  seconds(0.25);
  EXPECT_NEAR(look->tint.a, 0, 1e-4);
  // A further second shows that the blink has really stopped and was not just caught at its lowest
  // point.
  seconds(1);
  EXPECT_NEAR(look->tint.a, 0, 1e-4) << "no more blinking";

  // Dropped on its outline: it glides onto it in 0.5 s and the finger no longer moves it.
  finger(PointerPhase::Down, {-3, 0, 0});
  // Both boxes are 1.2 wide, so they overlap once the centres are less than 1.2 apart, past x =
  // 1.8. With steps of about 0.46 the eleventh reaches 2.04, so the piece is placed before the
  // finger is lifted.
  slide({-3, 0, 0}, {2.5f, 0, 0}, 12);
  ASSERT_TRUE(d->placed);
  finger(PointerPhase::Up, {2.5f, 0, 0});
  seconds(0.5);
  EXPECT_LT(distance(piece->position(), outline->position()), 1e-4f);
  EXPECT_NEAR(look->tint.a, 0, 1e-4);
  EXPECT_FALSE(piece->getComponent<Collider2D>()->enabled());
}

TEST_F(SiteTest, SandIsTippedBeforeTheStonesWhateverTheTiming) {
  // The waits are spent before each press, to show that the order of the loads does not depend on
  // how long the child hesitates.
  for (double wait : {0.0, 0.7, 12.0}) {
    SCOPED_TRACE("wait " + std::to_string(wait));
    GameManager::ResetForTests();
    atQuarry();
    load(site->sand);
    seconds(1.1);
    load(site->rocks);
    // The stones' jump takes about 1 s, and then the truck needs 10 s to leave the quarry and come
    // in at the site.
    seconds(1.1 + 10);
    ASSERT_TRUE(shown(site->MainBtn));
    seconds(wait);
    press();
    seconds(3.05);
    EXPECT_TRUE(shown(site->sandroad));
    EXPECT_FALSE(shown(site->rocksroad));
    // The load hangs on the tipping body, so it turns along with it.
    EXPECT_EQ(site->sandtruck->parent(), site->truck2back.get());
    EXPECT_FALSE(site->rocksNext());
    // A press while the truck is away does nothing.
    press();
    EXPECT_EQ(gm()->work, 3);
    // 7.5 s of tipping and 4 s of driving bring the truck back, with a little to spare.
    seconds(7.5 + 4.2 + wait);
    ASSERT_TRUE(shown(site->MainBtn));
    press();
    seconds(3.05);
    EXPECT_TRUE(shown(site->rocksroad));
    EXPECT_EQ(site->rocktruck->parent(), site->truck2back.get());
  }
}

TEST_F(SiteTest, HouseOfNPiecesTakesNPressesAndStartsTheFinaleOnce) {
  for (int h : {0, 3, 7}) {
    SCOPED_TRACE("house " + std::to_string(h + 1));
    GameManager::ResetForTests();
    // The house must be chosen before the scene loads; h counts from 0 and is also the index of
    // its outline.
    gm()->HouseChoosed = h;
    enter(5);
    // The mixer's job is the machines' own; the house truck comes when it has left.
    site->OnTruck5();
    frames(1);
    auto* fh = site->truckhouse->child(1)->getComponent<ForHouse>();
    const int n = fh->targetCount();
    ASSERT_GE(n, 5);
    GameObject* outline = site->ShadowHosues->child(h);
    EXPECT_TRUE(outline->activeSelf());
    seconds(4);
    EXPECT_FLOAT_EQ(site->truckhouse->position().x, -5);
    ASSERT_TRUE(shown(site->MainBtn));
    // Presses on the pieces are counted from 12, which the check after the loop relies on.
    gm()->work = 12;
    for (int k = 1; k <= n; ++k) {
      press();
      EXPECT_FALSE(shown(site->MainBtn));
      seconds(1);
      EXPECT_EQ(fh->placedCount(), k);
      // A piece that has landed turns its own outline fully opaque, in the order of the outline's
      // children.
      EXPECT_EQ(outline->child(k - 1)->getComponent<SpriteRenderer>()->tint, (Color{1, 1, 1, 1}));
      EXPECT_EQ(shown(site->MainBtn), k < n);
    }
    EXPECT_EQ(gm()->work, 12 + n);
    EXPECT_EQ(site->houseCalls(), 1);
    // One press too many must neither place a piece nor start the finale again.
    press();
    seconds(2);
    EXPECT_EQ(fh->placedCount(), n);
    EXPECT_EQ(site->houseCalls(), 1);
    // Finale: the house truck leaves, the train crosses, halts 3 s and goes.
    seconds(2 + 5);
    // The house truck has used 2 of its 4 s during the wait above; the other 2 s and the train's 5
    // s bring the train to its stop.
    EXPECT_FLOAT_EQ(site->train->position().x, 2.15f);
    EXPECT_TRUE(site->train->child(1)->activeSelf());
    seconds(3 + 3 + 1.5);
    EXPECT_EQ(gm()->loading, 12);
  }
}

TEST_F(SiteTest, RainComesExactlyAtEveryThirdSetUp) {
  for (int visit = 1; visit <= 9; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    gm()->BG = visit % 3;
    // Trucks 0 and 2 start at the site itself, so entering is enough to set it up and count the
    // visit. The count is not reset in between: it rains on visits 3, 6 and 9.
    enter(visit % 2 ? 0 : 2);
    EXPECT_EQ(gm()->ForRain, visit);
    EXPECT_EQ(site->backgrounds->Rain->activeSelf(), visit % 3 == 0);
    GameObject* bg = site->backgrounds->Bgs[size_t(visit % 3)].get();
    EXPECT_TRUE(bg->activeSelf());
    // The two must differ, so exactly one of the background's variants is on.
    EXPECT_NE(bg->child(0)->activeSelf(), bg->child(1)->activeSelf()) << "one variant";
  }
  // Jobs that start at the quarry set the site up only when they get there.
  enter(1);
  EXPECT_EQ(gm()->ForRain, 9);
}

TEST_F(SiteTest, VoiceLinesPlayOncePerDevice) {
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    // The list is emptied before entering, because sounds may play from the first frame on.
    clips->clear();
    enter(0);
    SoundManager* sm = SoundManager::instance.get();
    seconds(4.05);
    press();
    seconds(8.05);
    // Two clips give three plays on the first visit. The second visit must stay silent because the
    // stored flags checked below survive the new scene load.
    const int voices = count(sm->Work) + count(sm->RemoveSand);
    EXPECT_EQ(voices, visit == 1 ? 3 : 0);
    EXPECT_GT(count(sm->truckgo), 0) << "the engine still sounds";
  }
  EXPECT_EQ(Prefs::getInt("Sounds11"), 1);
  EXPECT_EQ(Prefs::getInt("Sounds14"), 1);
  EXPECT_EQ(Prefs::getInt("Sounds20"), 1);
}

TEST_F(SiteTest, AdPopupCloseGoesToTheWashAndLeavesTheAlternation) {
  // The count starts at 2 so that a change in either direction would show; unlike a finished job,
  // closing the popup must not raise it.
  gm()->Rust = 2;
  enter(0);
  site->Adpopup->setActive(true);
  site->AdPopupClose();
  EXPECT_FALSE(site->Adpopup->activeSelf());
  EXPECT_EQ(gm()->loading, 6);
  EXPECT_EQ(gm()->Rust, 2);
  // A finished job sets this to 1, but leaving through the popup does not.
  EXPECT_EQ(gm()->working, 0);
  seconds(3.2);
  EXPECT_EQ(Scenes::activeIndex(), 6);
}

}  // namespace
}  // namespace hh::test
