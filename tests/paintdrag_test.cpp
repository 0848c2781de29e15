// The draggable tool of the mining and painting scenes, on its own: one press, drag and release
// cycle, and a release whose press was ignored.

#include "minigames/building/paintdrag.h"
#include "core/game_manager.h"
#include "platform/collider.h"
#include "platform/render.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Plays pointer input against a one-tool scene and checks what the tool shows after it: position,
// scale, sorting layer and collider state. The fixture builds the scene, loads it and runs one
// frame before looking up the tool; finger() then turns a world point into a screen event and runs
// a frame so that the event takes effect. One test follows a press that is accepted, the other a
// press that is refused. Expected positions are measured from this constant.
constexpr Vec3 kHome{2, -1, 0};

class PaintDragTest : public EngineTest {
 protected:
  PaintDragTest() {
    GameManager::ResetForTests();
    engine.setBuildList({{"tool", [] {
                            createObject("Main Camera")->addComponent<Camera>();
                            GameObject* t = createObject("Gun");
                            t->setPosition(kHome);
                            // Not 1, so that growing while held and shrinking back after release
                            // are both visible.
                            t->setLocalScale({0.8f, 0.8f, 1});
                            t->addComponent<SpriteRenderer>()->size = {1.2f, 1.2f};
                            t->addComponent<BoxCollider2D>()->size = {1.2f, 1.2f};
                            t->addComponent<paintdrag>();
                          }}});
    engine.loadNow(0);
    frames(1);
    tool = findObject("Gun");
    drag = tool->getComponent<paintdrag>();
  }
  ~PaintDragTest() override { GameManager::ResetForTests(); }

  void finger(PointerPhase phase, Vec3 w) {
    engine.pointerEvent(phase, Camera::main()->worldToScreen(w.xy()));
    frames(1);
  }
  std::string layer() { return tool->getComponent<SpriteRenderer>()->sortingLayer; }
  bool colliderOn() { return tool->getComponent<Collider2D>()->enabled(); }

  GameObject* tool = nullptr;
  paintdrag* drag = nullptr;
};

TEST_F(PaintDragTest, FollowsTheFingerAtItsOffsetThenGlidesHome) {
  // Presses off centre but inside the collider, which reaches 1.2 * 0.8 / 2 = 0.48 from the
  // middle. The offset is kept: a finger at (-3, 2) puts the tool at (-3.3, 1.8).
  finger(PointerPhase::Down, kHome + Vec3{0.3f, 0.2f, 0});
  EXPECT_EQ(layer(), "drag");
  finger(PointerPhase::Move, {-3, 2, 0});
  EXPECT_LT(distance(tool->position(), {-3.3f, 1.8f, 0}), 1e-4f);
  seconds(0.35);
  EXPECT_NEAR(tool->localScale().x, 1, 1e-4) << "grows to full size while held";
  finger(PointerPhase::Up, {-3, 2, 0});
  EXPECT_EQ(layer(), "Default");
  EXPECT_FALSE(colliderOn()) << "no contacts on the way home";
  seconds(0.35);
  // Compared exactly, so the glide has to land on the start position and not merely near it.
  EXPECT_EQ(tool->position(), kHome);
  EXPECT_NEAR(tool->localScale().x, 0.8f, 1e-4);
  EXPECT_TRUE(colliderOn());
}

TEST_F(PaintDragTest, ReleaseOfAnIgnoredPressLeavesTheToolWhereItRests) {
  drag->IsPlaced = true;
  finger(PointerPhase::Down, kHome);
  finger(PointerPhase::Move, {-3, 2, 0});
  EXPECT_EQ(tool->position(), kHome);
  EXPECT_EQ(layer(), "Default");
  // Cleared before the finger lifts, so the release cannot be turned away because of the flag. The
  // tool must still stay put.
  drag->IsPlaced = false;
  finger(PointerPhase::Up, {-3, 2, 0});
  seconds(0.35);
  EXPECT_EQ(tool->position(), kHome) << "not the world origin";
  EXPECT_TRUE(colliderOn());
}

}  // namespace
}  // namespace hh::test
