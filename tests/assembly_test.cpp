// The truck and train assembly scenes on the headless clock, played with a finger through the
// engine's input: parts dragged from the side bar onto their outlines, drops that miss, the hints,
// the cheers, the finale and the hand-over to the next scene.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/truck_control.h"
#include "core/game_manager.h"
#include "core/loading.h"
#include "core/setting_popup.h"
#include "engine/audio.h"
#include "minigames/truck/assemble.h"
#include "minigames/truck/dragassem.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "scenes/build_list.h"
#include "test_util.h"

extern char** environ;

namespace hh::test {
namespace {

struct Sound {
  std::string clip;
  float volume;
};

// Remembers every clip that starts, with its volume: 1 on the first effects source, 0.5 on the
// second at the default volume step.
class RecordingDevice : public AudioDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<std::vector<Sound>> log) : log_(std::move(log)) {}
  int play(const AudioClipInfo& clip, float volume, bool) override {
    log_->push_back({clip.id, volume});
    return next_++;
  }
  void stop(int) override {}
  void setVolume(int, float) override {}

 private:
  std::shared_ptr<std::vector<Sound>> log_;
  int next_ = 1;
};

// Seconds from the scene start to the first hint and voice line.
constexpr double kAssembleStart = 2.6;

class AssemblyTest : public EngineTest {
 protected:
  WiredServices services;
  AssemblyTest() : sounds(std::make_shared<std::vector<Sound>>()) {
    GameManager::ResetForTests();
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    engine.setBuildList(gameBuildList());
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(sounds));
  }
  ~AssemblyTest() override { GameManager::ResetForTests(); }

  GameManager* gm() { return GameManager::Instance(); }

  void enter(int scene, int truck) {
    gm()->TruckChoosed = truck;
    engine.loadNow(scene);
    frames(1);
    game = findObject("Main Camera")->getComponent<assemble>();
    ASSERT_NE(game, nullptr);
    ASSERT_GE(game->target, 3);
  }

  void finger(PointerPhase phase, Vec3 w) {
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
  }
  void press(Vec3 w) { finger(PointerPhase::Down, w); }
  void release(Vec3 w) { finger(PointerPhase::Up, w); }
  // The finger slides from `from` to `to`, one step per frame.
  void slide(Vec3 from, Vec3 to, int steps = 30) {
    for (int i = 1; i <= steps; ++i)
      finger(PointerPhase::Move, lerp(from, to, float(i) / float(steps)));
  }
  // Picks up the part at `grip` (a point on it) and lets go where the grip has reached `to`.
  void dragPart(GameObject* part, Vec3 to, Vec3 grip = {}) {
    const Vec3 from = part->position() + grip;
    press(from);
    slide(from, to + grip);
    release(to + grip);
  }

  GameObject* part(int i) { return game->items[size_t(i)].get(); }
  dragassem* drag(int i) { return part(i)->getComponent<dragassem>(); }
  GameObject* outline(int i) { return drag(i)->Shadow.get(); }
  GameObject* ghost(int i) { return drag(i)->indi2.get(); }
  bool colliderOn(GameObject* o) { return o->getComponent<Collider2D>()->enabled(); }
  SpriteRenderer* look(GameObject* o) { return o->getComponent<SpriteRenderer>(); }
  Vec3 slot(int i) { return game->positions[size_t(i)]->position(); }
  bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }

  // Cheers heard so far: Celebrations clips on the first effects source.
  int cheers() {
    return int(std::count_if(sounds->begin(), sounds->end(), [](const Sound& s) {
      return s.clip.starts_with("cheer_") && s.volume == 1.0f;
    }));
  }
  int timesPlayed(const std::string& clip) {
    return int(std::count_if(sounds->begin(), sounds->end(),
                             [&](const Sound& s) { return s.clip == clip; }));
  }

  // Drags the current part onto its outline once the bar has let it go, and waits for the snap.
  void placeNext() {
    seconds(0.6);
    const int i = game->counter;
    ASSERT_TRUE(colliderOn(part(i))) << "part " << i << " is not draggable yet";
    dragPart(part(i), outline(i)->position());
    seconds(0.15);
    ASSERT_TRUE(drag(i)->placed) << part(i)->name();
  }
  void placeAll() {
    while (game->counter < game->target) {
      const int before = game->counter;
      placeNext();
      if (HasFatalFailure()) return;
      ASSERT_EQ(game->counter, before + 1);
    }
  }
  // Run, jump, back up, drive off, and the curtain's 3 s.
  void waitForHandOver(int from) {
    loop.runUntil([&] { return Scenes::activeIndex() != from; }, 20);
  }

  std::shared_ptr<std::vector<Sound>> sounds;
  assemble* game = nullptr;
};

TEST_F(AssemblyTest, TruckZeroFromTheFirstDragToTheCurtain) {
  enter(3, 0);
  const int target = game->target;
  ASSERT_GE(target, 9) << "truck 0 has parts enough for two cheers";
  // Only the first part can be picked up; the ones below the bar are clipped by its mask.
  for (int i = 0; i < target; ++i) {
    EXPECT_EQ(colliderOn(part(i)), i == 0) << i;
    EXPECT_EQ(look(part(i))->maskInteraction,
              i < 3 ? MaskInteraction::None : MaskInteraction::VisibleInsideMask)
        << i;
    EXPECT_EQ(outline(i)->name(), part(i)->name());
    if (i < 3) {
      EXPECT_NEAR(distance(part(i)->position(), slot(i)), 0, 1e-4) << i;
    }
  }
  EXPECT_EQ(game->SideBar->parent(), nullptr) << "the bar is set free of the camera";
  EXPECT_EQ(look(game->indi.get())->sprite, look(part(0))->sprite);
  EXPECT_EQ(Prefs::getInt("firstassem"), 0);

  // The first assembly ever: no hand, the part's ghost glides half a second after the start.
  seconds(kAssembleStart + 0.05);
  EXPECT_EQ(Prefs::getInt("firstassem"), 1);
  EXPECT_EQ(Prefs::getInt("Sounds2"), 1);
  EXPECT_EQ(timesPlayed("voice_assembly1"), 1);
  EXPECT_EQ(Prefs::getInt("Sounds3"), 0);
  EXPECT_FALSE(shown(game->indihand));
  seconds(0.4);
  EXPECT_FALSE(shown(ghost(0)));
  seconds(0.2);
  EXPECT_TRUE(shown(ghost(0)));
  seconds(0.5);
  EXPECT_GT(ghost(0)->position().x, slot(0).x + 0.5) << "gliding toward the outline";
  seconds(2.0);
  EXPECT_EQ(Prefs::getInt("Sounds3"), 1);
  EXPECT_EQ(timesPlayed("voice_assembly2"), 1);

  // Picked up off-centre, it keeps the grip while it follows the finger, and draws on "drag".
  GameObject* chassis = part(0);
  const Vec3 grip{0.4f, 0.1f, 0};
  const Vec3 start = chassis->position();
  press(start + grip);
  EXPECT_FALSE(shown(ghost(0))) << "a press stops the glide";
  EXPECT_EQ(look(chassis)->sortingLayer, "drag");
  const Vec3 air{-1, 2.2f, 0};
  slide(start + grip, air + grip);
  EXPECT_NEAR(distance(chassis->position(), air), 0, 1e-3);
  EXPECT_EQ(chassis->position().z, 0);
  seconds(1);
  EXPECT_GT(chassis->localScale().x, drag(0)->scale + 0.3f) << "growing to its size on the truck";

  // Dropped in the air it flies back in 0.35 s at bar size, its collider off on the way.
  release(air + grip);
  EXPECT_FALSE(colliderOn(chassis));
  seconds(0.3);
  EXPECT_FALSE(colliderOn(chassis));
  EXPECT_GT(distance(chassis->position(), start), 0.1f);
  seconds(0.06);
  EXPECT_NEAR(distance(chassis->position(), start), 0, 1e-3);
  EXPECT_NEAR(chassis->localScale().x, drag(0)->scale, 1e-3);
  EXPECT_TRUE(colliderOn(chassis));
  EXPECT_EQ(look(chassis)->sortingLayer, "Default");
  EXPECT_EQ(game->counter, 0);
  // Left alone again, the glide comes back 3 s after the drop.
  seconds(2.5);
  EXPECT_FALSE(shown(ghost(0)));
  seconds(0.3);
  EXPECT_TRUE(shown(ghost(0)));

  // Touching its outline while still held, it snaps; the release after that changes nothing.
  press(start);
  slide(start, outline(0)->position());
  seconds(0.05);
  EXPECT_TRUE(drag(0)->placed) << "snapped while held";
  EXPECT_FALSE(colliderOn(chassis));
  EXPECT_FALSE(colliderOn(outline(0)));
  EXPECT_EQ(timesPlayed("snap"), 1);
  seconds(0.12);
  EXPECT_FALSE(outline(0)->activeSelf());
  EXPECT_NEAR(distance(chassis->position(), outline(0)->position()), 0, 1e-3);
  release(start);
  seconds(0.4);
  EXPECT_NEAR(distance(chassis->position(), outline(0)->position()), 0, 1e-3);
  EXPECT_EQ(look(chassis)->sortingLayer, "Default");
  EXPECT_EQ(look(chassis)->sortingOrder, look(outline(0))->sortingOrder);
  EXPECT_EQ(game->counter, 1);
  // The bar moved up: parts 1 to 3 in the slots, part 3 no longer clipped, part 1 draggable.
  for (int s = 0; s < 3; ++s) EXPECT_NEAR(distance(part(1 + s)->position(), slot(s)), 0, 1e-3);
  EXPECT_EQ(look(part(3))->maskInteraction, MaskInteraction::None);
  EXPECT_EQ(look(part(4))->maskInteraction, MaskInteraction::VisibleInsideMask);
  EXPECT_TRUE(colliderOn(part(1)));
  EXPECT_TRUE(shown(game->indihand));
  EXPECT_EQ(look(game->indi.get())->sprite, look(part(1))->sprite);

  // Cheers after the fourth and eighth snaps; the last snap has the finale's own.
  std::vector<int> heard = {0};
  while (game->counter < target - 1) {
    placeNext();
    ASSERT_FALSE(HasFatalFailure());
    heard.push_back(cheers());
    // A part dropped on another part's outline goes back.
    if (game->counter == 7) {
      // Two parts left: slots 0 and 1.
      seconds(0.6);
      EXPECT_NEAR(distance(part(8)->position(), slot(1)), 0, 1e-3);
      GameObject* p = part(7);
      const Vec3 home = p->position();
      const Vec3 wrong = outline(8)->position();
      const Vec3 above{wrong.x, 4, 0};
      press(home);
      slide(home, above);
      slide(above, wrong);
      release(wrong);
      seconds(0.4);
      EXPECT_FALSE(drag(7)->placed) << "another part's outline";
      EXPECT_NEAR(distance(p->position(), home), 0, 1e-3);
    }
  }
  EXPECT_EQ(heard, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2})) << "after snaps 1 to 8";
  EXPECT_EQ(Prefs::getInt("Isplayed"), 0);
  placeNext();
  EXPECT_EQ(cheers(), 3);
  EXPECT_FALSE(shown(game->backpanel));
  EXPECT_FALSE(shown(game->indi)) << "the preview goes with the panel";
  EXPECT_TRUE(shown(game->character));

  // The character boards, the truck backs up to 0 and drives off to the right.
  GameObject* truck = game->truck.get();
  loop.runUntil([&] { return !shown(game->character); }, 5);
  EXPECT_NEAR(game->character->position().x, game->JumpPos[0].x, 1e-3);
  EXPECT_TRUE(truck->child(0)->activeSelf());
  EXPECT_FALSE(shown(game->ListItems[0]));
  EXPECT_EQ(timesPlayed("jump"), 1);
  EXPECT_EQ(timesPlayed("truck_start"), 1);
  auto* tc = truck->getComponent<TruckControl>();
  for (auto& w : tc->Tyres) {
    EXPECT_TRUE(w->getComponent<Animator>()->enabled());
    EXPECT_EQ(w->getComponent<Animator>()->currentState(), "tyreback");
  }
  seconds(0.95);
  EXPECT_NEAR(truck->position().x, 0, 0.02) << "backed up to 0 in 1 s";
  EXPECT_EQ(Prefs::getInt("Isplayed"), 0);
  seconds(0.6);
  EXPECT_GT(truck->position().x, 1);
  EXPECT_EQ(Prefs::getInt("Isplayed"), 1);
  EXPECT_TRUE(game->win1->isPlaying() && game->win2->isPlaying());
  for (auto& w : tc->Tyres) {
    EXPECT_EQ(w->getComponent<Animator>()->currentState(), "tyreforward");
    EXPECT_TRUE(Tweens::isTweening(w.get())) << "the wheels shake";
    EXPECT_LE(w->localScale().y, 1);
    EXPECT_GE(w->localScale().y, 0.98f);
  }
  auto* curtain = findObject("Curtain")->getComponent<loading>();
  EXPECT_FALSE(curtain->closed());
  seconds(2.55);
  EXPECT_NEAR(truck->position().x, 20, 1e-3);
  EXPECT_EQ(gm()->loading, 4);
  EXPECT_EQ(timesPlayed("loading_in"), 1);
  seconds(2.7);
  EXPECT_TRUE(curtain->closed());
  EXPECT_EQ(Scenes::activeIndex(), 3);
  waitForHandOver(3);
  EXPECT_EQ(Scenes::activeIndex(), 4);
  EXPECT_FALSE(gm()->ForTrain);
  EXPECT_EQ(gm()->TruckChoosed, 0);
}

TEST_F(AssemblyTest, EveryTruckAssemblesAndGoesOnToTheFuelStation) {
  struct Case {
    int truck;
    bool rails;
    bool forTrain;
  };
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, false, false},
                        {3, true, false},  {4, false, false}, {5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("truck " + std::to_string(c.truck));
    GameManager::ResetForTests();
    Prefs::setInt("firstassem", 1);
    enter(3, c.truck);
    EXPECT_EQ(game->vehicle(), c.truck);
    EXPECT_EQ(game->truck.get(), game->Trucks[size_t(c.truck)].get());
    EXPECT_EQ(shown(game->rails), c.rails);
    for (int t = 0; t < int(game->Trucks.size()); ++t)
      EXPECT_EQ(shown(game->Trucks[size_t(t)]), t == c.truck);
    EXPECT_GE(game->target, 4);
    seconds(kAssembleStart);
    EXPECT_TRUE(shown(game->indihand)) << "not the first assembly: the hand, not the glide";
    // Each part waiting in a slot lies inside the slot's frame (2.5 square) and so in the view.
    auto trayFits = [&] {
      const Rect view = Camera::main()->viewRect();
      for (int i = game->counter; i < game->target; ++i)
        for (int k = 0; k < 3; ++k) {
          if (distance(part(i)->position(), slot(k)) > 1e-3f) continue;
          const Rect r = look(part(i))->worldBounds();
          const Vec3 at = slot(k);
          EXPECT_TRUE(r.minX >= at.x - 1.25f && r.maxX <= at.x + 1.25f && r.minY >= at.y - 1.25f &&
                      r.maxY <= at.y + 1.25f)
              << part(i)->name() << " spills out of slot " << k;
          EXPECT_GE(r.minX, view.minX) << part(i)->name();
        }
    };
    trayFits();
    while (game->counter < game->target) {
      const int before = game->counter;
      placeNext();
      if (HasFatalFailure()) return;
      ASSERT_EQ(game->counter, before + 1);
      seconds(0.6);
      trayFits();
    }
    loop.runUntil([&] { return game->truck->child(0)->activeSelf(); }, 10);
    seconds(1.2);
    EXPECT_GT(game->truck->position().x, 0.5f) << "driving off";
    for (auto& w : game->truck->getComponent<TruckControl>()->Tyres)
      EXPECT_EQ(w->getComponent<Animator>()->currentState(), "tyreforward");
    waitForHandOver(3);
    EXPECT_EQ(Scenes::activeIndex(), 4);
    EXPECT_EQ(gm()->ForTrain, c.forTrain);
    EXPECT_EQ(gm()->TruckChoosed, c.truck);
  }
}

TEST_F(AssemblyTest, TrainUsesVehicleZeroAndGivesTheTruckBackBeforeWoodCutting) {
  gm()->ForTrain = true;
  enter(7, 5);
  EXPECT_EQ(gm()->TruckChoosed, 0);
  EXPECT_EQ(gm()->TruckTemp, 5);
  EXPECT_EQ(game->vehicle(), 0);
  EXPECT_TRUE(shown(game->rails));
  placeAll();
  ASSERT_FALSE(HasFatalFailure());
  loop.runUntil([&] { return game->truck->child(0)->activeSelf(); }, 5);
  // The train backs up in 0.1 s.
  seconds(0.1);
  EXPECT_LT(game->truck->position().x, 0.3f);
  waitForHandOver(7);
  EXPECT_EQ(Scenes::activeIndex(), 9);
  EXPECT_EQ(gm()->TruckChoosed, 5);
  EXPECT_FALSE(gm()->ForTrain);
}

TEST_F(AssemblyTest, LeavingTheTrainFromThePanelGivesTheTruckBack) {
  for (const char* button : {"HomeButton", "SelectionButton", "ReplayButton"}) {
    SCOPED_TRACE(button);
    GameManager::ResetForTests();
    gm()->ForTrain = true;
    enter(7, 5);
    ASSERT_EQ(gm()->TruckChoosed, 0);
    GameObject* panel = game->gameObject()->getComponent<SettingPopup>()->SettingPanelPopup.get();
    panel->findChild(button)->getComponent<UIButton>()->click();
    frames(1);
    EXPECT_EQ(gm()->TruckChoosed, 5);
    EXPECT_FALSE(gm()->ForTrain);
  }
}

TEST_F(AssemblyTest, SecondAssemblyKeepsQuietAndPauseHoldsThePieces) {
  Prefs::setInt("firstassem", 1);
  Prefs::setInt("Sounds2", 1);
  Prefs::setInt("Sounds3", 1);
  enter(3, 2);
  seconds(kAssembleStart + 3.5);
  EXPECT_TRUE(shown(game->indihand));
  EXPECT_FALSE(shown(ghost(0))) << "no glide without a drop";
  EXPECT_EQ(timesPlayed("voice_assembly1") + timesPlayed("voice_assembly2"), 0);

  gm()->ForPause = true;
  const Vec3 home = part(0)->position();
  press(home);
  slide(home, outline(0)->position());
  seconds(0.2);
  EXPECT_NEAR(distance(part(0)->position(), home), 0, 1e-4);
  EXPECT_FALSE(drag(0)->placed);
  EXPECT_TRUE(shown(game->indihand));
  release(outline(0)->position());
  gm()->ForPause = false;
  dragPart(part(0), outline(0)->position());
  seconds(0.2);
  EXPECT_TRUE(drag(0)->placed);
}

}  // namespace
}  // namespace hh::test
