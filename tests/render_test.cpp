// The render model: draw order, masks, line strips, the camera mapping, sprite sizes and UI.

#include <cmath>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Builds small scenes from components, turns them into a DrawList with buildDrawList and compares
// the items, masks and transforms with figures worked out by hand, so order and geometry are
// checked as data rather than as pixels. Camera, layer and sprite size lookups are also called
// directly. The screen size and the sprite catalog are static state that the fixture prepares
// before a test body runs; a test that changes the screen size leaves it to the fixture to put it
// back.
constexpr float kEps = 1e-3f;

// The fixed 16:9 screen and two sprites of known size let the tests state exact world and pixel
// coordinates.
class RenderTest : public EngineTest {
 protected:
  RenderTest() {
    Screen::setSize(1920, 1080);
    // Width then height in world units; the mask, bounds and draw size figures below are derived
    // from these numbers.
    Sprites::add({"test/box", 2.0f, 1.0f});
    Sprites::add({"test/tall", 0.5f, 3.0f});
  }
  // The screen size outlives the test object, so it is put back here for the tests that resize it,
  // even when an assertion ends them early.
  ~RenderTest() override { Screen::setSize(1920, 1080); }

  // The object's name doubles as its sprite name, which lets a test recognise the object again in
  // the draw list.
  SpriteRenderer* sprite(const std::string& name, const std::string& layer, int order,
                         GameObject* parent = nullptr) {
    GameObject* o = createObject(name, parent);
    auto* sr = o->addComponent<SpriteRenderer>();
    sr->sprite = name;
    sr->sortingLayer = layer;
    sr->sortingOrder = order;
    return sr;
  }

  // Reads the quad of each item without looking at its kind, so it suits scenes that hold sprites
  // and no lines or text.
  std::vector<std::string> drawnSprites() {
    DrawList list;
    buildDrawList(list);
    std::vector<std::string> out;
    for (const DrawItem& it : list.items) out.push_back(it.quad.sprite);
    return out;
  }
};

// Compares the axes separately, so eps bounds a square around b and not a distance from it.
bool near(Vec2 a, Vec2 b, float eps = kEps) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps;
}

TEST_F(RenderTest, SortingLayersAreInTheirFixedOrderAndUnknownNamesSortAsDefault) {
  EXPECT_EQ(SortingLayers::names(),
            (std::vector<std::string>{"Default", "Wroking", "brush", "drag"}));
  EXPECT_EQ(SortingLayers::indexOf("Default"), 0);
  EXPECT_EQ(SortingLayers::indexOf("Wroking"), 1);
  EXPECT_EQ(SortingLayers::indexOf("brush"), 2);
  EXPECT_EQ(SortingLayers::indexOf("drag"), 3);
  // The layer's key is spelled "Wroking", so the usual spelling counts as unknown and falls back
  // to index 0, that of Default. Changing the spelling in one place would move sprites to the back
  // layer.
  EXPECT_EQ(SortingLayers::indexOf("Working"), 0);
  EXPECT_EQ(SortingLayers::indexOf(""), 0);
}

struct SpriteEntry {
  const char* name;
  const char* layer;
  int order;
  int parent;  // index of an earlier entry, or -1 for a root
};

struct OrderCase {
  const char* label;
  // Listed in creation order, which is also the order of siblings in the hierarchy that ties fall
  // back to.
  std::vector<SpriteEntry> sprites;
  std::vector<std::string> expected;
};

// Each case builds its own hierarchy and compares the whole list, so a sprite left over from the
// previous case would fail the next one.
TEST_F(RenderTest, WorldItemsSortByLayerThenOrderThenHierarchy) {
  const std::vector<OrderCase> cases = {
      {"layer beats order", {{"a", "brush", -50, -1}, {"b", "Default", 50, -1}}, {"b", "a"}},
      {"order within a layer", {{"a", "Default", 5, -1}, {"b", "Default", -1, -1}}, {"b", "a"}},
      {"every layer, created back to front reversed",
       {{"d", "drag", 0, -1},
        {"c", "brush", 0, -1},
        {"b", "Wroking", 0, -1},
        {"a", "Default", 0, -1}},
       {"a", "b", "c", "d"}},
      {"ties keep hierarchy order, children right after their parent",
       {{"p", "drag", 0, -1}, {"q", "drag", 0, -1}, {"p1", "drag", 0, 0}, {"p2", "drag", 0, 0}},
       {"p", "p1", "p2", "q"}},
      {"a child with a lower order goes before its parent",
       {{"p", "Default", 0, -1}, {"c", "Default", -1, 0}},
       {"c", "p"}},
      {"unknown layer sorts as Default",
       {{"w", "Wroking", 0, -1}, {"u", "no such layer", 0, -1}, {"d", "Default", 1, -1}},
       {"u", "d", "w"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<GameObject*> made;
    for (const SpriteEntry& s : c.sprites) {
      // The parent is looked up among the objects made so far, which is why an entry may name only
      // an earlier one.
      GameObject* parent = s.parent >= 0 ? made[s.parent] : nullptr;
      made.push_back(sprite(s.name, s.layer, s.order, parent)->gameObject());
    }
    EXPECT_EQ(drawnSprites(), c.expected);
    // Destroying the roots is enough, because their children go with them.
    for (GameObject* o : made)
      if (!o->parent()) destroy(o);
    frames(1);
  }
}

// Created in the order top, line, lower, higher, so the expected order lower, line, higher, top
// can't come from the hierarchy alone.
TEST_F(RenderTest, LinesSortWithSpritesByTheirOwnLayerAndOrder) {
  sprite("top", "drag", 0);
  GameObject* o = createObject("line");
  auto* lr = o->addComponent<LineRenderer>();
  // Two points are the fewest that make a drawable line.
  lr->points = {{0, 0, 0}, {1, 0, 0}};
  lr->sortingLayer = "Wroking";
  lr->sortingOrder = 2;
  sprite("same layer, lower order", "Wroking", 1);
  sprite("same layer, higher order", "Wroking", 3);
  DrawList list;
  buildDrawList(list);
  // An assertion that stops the test, since the lines below index the list.
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].quad.sprite, "same layer, lower order");
  EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Line);
  EXPECT_EQ(list.items[2].quad.sprite, "same layer, higher order");
  EXPECT_EQ(list.items[3].quad.sprite, "top");
  // A line with a single point has nothing to draw.
  lr->points.resize(1);
  // Builds into the same list again: the old contents have to be replaced, or the count would be 7
  // instead of 3.
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 3u);
  // The list is reused: the slot that held the line now holds a sprite.
  EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Quad);
  EXPECT_EQ(list.items[1].quad.sprite, "same layer, higher order");
}

// Covers an inactive object, a disabled component, a cleared sprite name and an inactive parent;
// one visible sprite shows that the list is not simply empty.
TEST_F(RenderTest, HiddenRenderersAreNotDrawn) {
  sprite("shown", "Default", 0);
  sprite("inactive", "Default", 0)->gameObject()->setActive(false);
  sprite("disabled", "Default", 0)->setEnabled(false);
  sprite("blank", "Default", 0)->sprite.clear();
  GameObject* hiddenParent = createObject("hidden parent");
  hiddenParent->setActive(false);
  sprite("under inactive", "Default", 0, hiddenParent);
  EXPECT_EQ(drawnSprites(), std::vector<std::string>{"shown"});
}

// The mask has to be enabled and its object active along with the parent; each failing case
// switches off just one of the three.
TEST_F(RenderTest, MasksAreCollectedOnlyWhenEnabledOnActiveObjects) {
  struct MaskCase {
    const char* label;
    bool objectActive, parentActive, maskEnabled;
    size_t expected;
  };
  const std::vector<MaskCase> cases = {
      {"enabled and active", true, true, true, 1},
      {"disabled", true, true, false, 0},
      {"inactive object", false, true, true, 0},
      {"inactive parent", true, false, true, 0},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.label);
    GameObject* parent = createObject("parent");
    GameObject* o = createObject("mask", parent);
    o->setPosition({2, 1, 0});
    auto* m = o->addComponent<SpriteMask>();
    m->sprite = "test/box";
    m->setEnabled(c.maskEnabled);
    o->setActive(c.objectActive);
    parent->setActive(c.parentActive);
    DrawList list;
    buildDrawList(list);
    ASSERT_EQ(list.masks.size(), c.expected);
    if (c.expected == 1) {
      EXPECT_EQ(list.masks[0].sprite, "test/box");
      // The transform maps a unit quad centred on the origin. For the 2 by 1 box at (2, 1) the
      // corner (0.5, 0.5) lands on (2 + 0.5 * 2, 1 + 0.5 * 1) = (3, 1.5).
      EXPECT_TRUE(near(list.masks[0].transform.apply({0.5f, 0.5f}), {3.0f, 1.5f}));
    }
    // A mask is listed apart from the items and adds no quad of its own.
    EXPECT_TRUE(list.items.empty());
    // The mask object is a child, so it goes with the parent before the next case.
    destroy(parent);
    frames(1);
  }
}

// The two sprites use opposite settings, so a flag copied to the wrong quad or the wrong axis
// shows up.
TEST_F(RenderTest, MaskInteractionAndFlipsAreCarriedToTheQuad) {
  auto* inside = sprite("test/box", "Default", 0);
  inside->maskInteraction = MaskInteraction::VisibleInsideMask;
  inside->flipX = true;
  auto* outside = sprite("test/tall", "Default", 1);
  outside->maskInteraction = MaskInteraction::VisibleOutsideMask;
  outside->flipY = true;
  DrawList list;
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].quad.mask, MaskInteraction::VisibleInsideMask);
  EXPECT_TRUE(list.items[0].quad.flipX);
  EXPECT_FALSE(list.items[0].quad.flipY);
  EXPECT_EQ(list.items[1].quad.mask, MaskInteraction::VisibleOutsideMask);
  EXPECT_TRUE(list.items[1].quad.flipY);
  // Flips are flags for the backend; the quad itself is not mirrored.
  EXPECT_GT(list.items[0].quad.transform.a, 0);
}

// The line runs along +x, so its width is spread over y: a start width of 0.2 gives vertices at
// 0.1 and -0.1, and an end width of 0.6 gives 0.3 and -0.3.
TEST_F(RenderTest, LineStripHasTwoVerticesPerPointWithInterpolatedWidthAndColour) {
  GameObject* o = createObject("line");
  auto* lr = o->addComponent<LineRenderer>();
  lr->points = {{0, 0, 0}, {2, 0, 0}};
  lr->startWidth = 0.2f;
  lr->endWidth = 0.6f;
  lr->startColor = {1, 0, 0, 1};
  lr->endColor = {0, 0, 1, 0.5f};
  DrawList list;
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 1u);
  const DrawLine& line = list.items[0].line;
  EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Line);
  ASSERT_EQ(line.strip.size(), 4u);
  ASSERT_EQ(line.colors.size(), 4u);
  // The vertex on the left of the line's direction comes first in each pair.
  EXPECT_TRUE(near(line.strip[0], {0, 0.1f}));
  EXPECT_TRUE(near(line.strip[1], {0, -0.1f}));
  EXPECT_TRUE(near(line.strip[2], {2, 0.3f}));
  EXPECT_TRUE(near(line.strip[3], {2, -0.3f}));
  // Both vertices of a point share its colour, so the blend runs along the line and not across it.
  EXPECT_EQ(line.colors[0], (Color{1, 0, 0, 1}));
  EXPECT_EQ(line.colors[1], (Color{1, 0, 0, 1}));
  EXPECT_EQ(line.colors[3], (Color{0, 0, 1, 0.5f}));
}

// In local mode the scale of 2 and the offset (1, 1) take the last point (1, 2) to (3, 5); in
// world mode the points are used as they stand.
TEST_F(RenderTest, LinePointsFollowTheObjectUnlessInWorldSpace) {
  GameObject* o = createObject("line");
  o->setPosition({1, 1, 0});
  o->setLocalScale({2, 2, 1});
  auto* lr = o->addComponent<LineRenderer>();
  // An L shape: the middle point is a third of the way along, so it gets a third of the taper.
  lr->points = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  lr->startWidth = 0.3f;
  lr->endWidth = 0.0f;
  struct Case {
    bool world;
    Vec2 first, last;
  };
  for (const Case& c : {Case{true, {0, 0}, {1, 2}}, Case{false, {1, 1}, {3, 5}}}) {
    SCOPED_TRACE(c.world ? "world" : "local");
    lr->useWorldSpace = c.world;
    DrawList list;
    buildDrawList(list);
    ASSERT_EQ(list.items.size(), 1u);
    const auto& s = list.items[0].line.strip;
    ASSERT_EQ(s.size(), 6u);
    // The middle of a vertex pair gives back the point itself, whatever the width or direction
    // there.
    EXPECT_TRUE(near((s[0] + s[1]) * 0.5f, c.first));
    EXPECT_TRUE(near((s[4] + s[5]) * 0.5f, c.last));
    // The segments are 1 and 2 long, so the corner lies at 1/3 and its width is 0.3 - 0.3 / 3 =
    // 0.2. The same figure holds in both modes: the object's scale moves the points but does not
    // widen the line.
    EXPECT_NEAR((s[2] - s[3]).length(), 0.2f, kEps);
    EXPECT_NEAR((s[4] - s[5]).length(), 0.0f, kEps);
  }
}

// At 1920x1080 the view is 10 units high, so a unit is 108 pixels and half the width is 960 / 108
// = 8.8889. Screen y grows downwards while world y grows upwards, so screen (0, 0) is the top left
// corner at (-8.8889, 5).
TEST_F(RenderTest, CameraMapsScreenCornersAndRoundTrips) {
  GameObject* camObj = createObject("Main Camera");
  auto* cam = camObj->addComponent<Camera>();
  ASSERT_EQ(Camera::main(), cam);
  struct Case {
    Vec2 camera, screen, world;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {0, 0}, {-8.8889f, 5}},        {{0, 0}, {1920, 1080}, {8.8889f, -5}},
      {{0, 0}, {960, 540}, {0, 0}},           {{0, 0}, {1920, 0}, {8.8889f, 5}},
      {{3, -2}, {960, 540}, {3, -2}},         {{3, -2}, {0, 1080}, {3 - 8.8889f, -7}},
      {{0, 0}, {480, 270}, {-4.4444f, 2.5f}},
  };
  for (const Case& c : cases) {
    camObj->setPosition(c.camera);
    EXPECT_TRUE(near(cam->screenToWorld(c.screen), c.world))
        << c.screen.x << "," << c.screen.y << " -> " << cam->screenToWorld(c.screen).x << ","
        << cam->screenToWorld(c.screen).y;
    // The world figures are rounded to four decimals. An error of 0.00001 units is about 0.001
    // pixels at this scale, which is why the way back needs a wider tolerance.
    EXPECT_TRUE(near(cam->worldToScreen(c.world), c.screen, 0.05f));
  }
  camObj->setPosition({1, 2, 0});
  const Rect v = cam->viewRect();
  EXPECT_NEAR(v.minX, 1 - 8.8889f, kEps);
  EXPECT_NEAR(v.maxX, 1 + 8.8889f, kEps);
  EXPECT_NEAR(v.minY, -3, kEps);
  EXPECT_NEAR(v.maxY, 7, kEps);
}

// The scale is the smaller of width / 17.7778 and height / 10, so the design area fits whole. At
// 1024x768 that is min(57.6, 76.8) = 57.6 pixels per unit, and the view grows to 768 / 57.6 =
// 13.3333 units high.
TEST_F(RenderTest, EveryScreenShapeHoldsTheDesignAreaAndShowsMoreOnItsLongerSide) {
  GameObject* camObj = createObject("Main Camera");
  auto* cam = camObj->addComponent<Camera>();
  camObj->setPosition({1, 2, 0});
  struct Case {
    int w, h;
    Vec2 viewSize;    // world units
    // Scales with the design area's height in pixels, not the screen's: 576 of the 768 rows at
    // 1024x768.
    float safeTopPx;  // the banner strip, view pixels
  };
  // A share of the design height, about 0.151, or 1.51 of its 10 world units.
  const float strip = 62.0f / 411.0f;
  const std::vector<Case> cases = {
      {1920, 1080, {17.7778f, 10}, strip * 1080},          // 16:9: the design area itself
      {1024, 768, {17.7778f, 13.3333f}, strip * 576},      // 4:3: more sky and ground
      {844, 390, {21.641f, 10}, strip * 390},              // 19.5:9: more on each side
      {2520, 1080, {23.3333f, 10}, strip * 1080},          // 21:9
      {1000, 1000, {17.7778f, 17.7778f}, strip * 562.5f},  // square: the design width kept
  };
  for (const Case& c : cases) {
    Screen::setSize(c.w, c.h);
    const Rect v = cam->viewRect();
    EXPECT_NEAR(v.size().x, c.viewSize.x, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(v.size().y, c.viewSize.y, 1e-3f) << c.w << "x" << c.h;
    // Centred on the camera, and the screen's corners are the view's.
    EXPECT_TRUE(near(cam->screenToWorld({0, 0}), {v.minX, v.maxY})) << c.w << "x" << c.h;
    EXPECT_TRUE(near(cam->screenToWorld({float(c.w), float(c.h)}), {v.maxX, v.minY}));
    EXPECT_TRUE(near(cam->worldToScreen({1, 2}), {c.w / 2.0f, c.h / 2.0f}, 0.05f));
    // Pixels are square: a world unit is as many pixels across as up.
    const Vec2 a = cam->worldToScreen({0, 0}), b = cam->worldToScreen({1, 1});
    // The subtraction is reversed for y because screen y shrinks as world y grows.
    EXPECT_NEAR(b.x - a.x, a.y - b.y, 1e-2f) << c.w << "x" << c.h;
    // The banner strip is the same share of the design area's 10 world units, below the top.
    EXPECT_NEAR(Screen::safeTop(), c.safeTopPx, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(Screen::safeTopWorld(), strip * 10, 1e-3f) << c.w << "x" << c.h;
    // Measured down from the real top of the view. At 1024x768 with the camera at y = 2 the top is
    // 8.6667, so the strip ends near 7.158.
    EXPECT_NEAR(Screen::safeTopY(), v.maxY - strip * 10, 1e-3f) << c.w << "x" << c.h;
  }
}

// Walks through the ways a camera can stop being the main one and checks that the choice falls to
// the next in hierarchy order, then returns once the first is usable again.
TEST_F(RenderTest, MainCameraIsTheFirstActiveEnabledOneInHierarchyOrder) {
  EXPECT_EQ(Camera::main(), nullptr);
  // A scene builder can use its camera before the build finishes.
  Camera* built = nullptr;
  // Filled inside the build callback, so the check after it tells what was visible while the build
  // was still running.
  Camera* seen = nullptr;
  engine.build([&] {
    built = createObject("built")->addComponent<Camera>();
    seen = Camera::main();
  });
  EXPECT_EQ(seen, built);
  // Removed first, since it stands ahead of the cameras created below and would stay the main one.
  destroy(built->gameObject());
  frames(1);
  GameObject* rig = createObject("rig");
  GameObject* a = createObject("a", rig);
  auto* camA = a->addComponent<Camera>();
  auto* camB = createObject("b")->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), camA);
  camA->setEnabled(false);
  EXPECT_EQ(Camera::main(), camB);
  camA->setEnabled(true);
  // Turns the camera off through its parent, while the camera and its own object stay enabled.
  rig->setActive(false);
  EXPECT_EQ(Camera::main(), camB);
  rig->setActive(true);
  camA->background = {0.1f, 0.2f, 0.3f, 1};
  // Off centre, so the view in the list must have come from this camera and not from a default at
  // the origin.
  a->setPosition({4, 0, 0});
  DrawList list;
  buildDrawList(list);
  EXPECT_EQ(list.clear, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_NEAR(list.view.center().x, 4, kEps);
  EXPECT_EQ(list.screenWidth, 1920);
  EXPECT_EQ(list.screenHeight, 1080);
}

// A zero in size means "take this axis from the catalog", decided per axis: {0, 2} on the 0.5 by 3
// sprite gives 0.5 by 2. A sprite missing from the catalog counts as 1 by 1.
TEST_F(RenderTest, SpriteDrawSizeComesFromTheCatalogUnlessGiven) {
  struct Case {
    const char* sprite;
    Vec2 size, expected;
  };
  const std::vector<Case> cases = {
      {"test/box", {0, 0}, {2, 1}},  {"test/box", {3, 4}, {3, 4}}, {"test/tall", {0, 2}, {0.5f, 2}},
      {"test/tall", {1, 0}, {1, 3}}, {"no/such", {0, 0}, {1, 1}},
  };
  GameObject* o = createObject("s");
  auto* sr = o->addComponent<SpriteRenderer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    sr->sprite = c.sprite;
    sr->size = c.size;
    EXPECT_TRUE(near(sr->drawSize(), c.expected));
  }
  sr->sprite = "test/box";
  sr->size = {0, 0};
  o->setPosition({1, 1, 0});
  o->setLocalScale({2, 1, 1});
  // The sprite is 2 wide and scaled by 2, so it spans 4 units around x = 1, from -1 to 3; its
  // height of 1 spans 0.5 to 1.5.
  Rect b = sr->worldBounds();
  EXPECT_NEAR(b.minX, -1, kEps);
  EXPECT_NEAR(b.maxX, 3, kEps);
  EXPECT_NEAR(b.minY, 0.5f, kEps);
  EXPECT_NEAR(b.maxY, 1.5f, kEps);
  // A quarter turn swaps the extents: the 4 units now run along y from -1 to 3 and the 1 unit
  // along x from 0.5 to 1.5.
  o->setRotation(90);
  b = sr->worldBounds();
  EXPECT_NEAR(b.minX, 0.5f, kEps);
  EXPECT_NEAR(b.maxY, 3, kEps);

  DrawList list;
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 1u);
  const Affine2& m = list.items[0].quad.transform;
  EXPECT_TRUE(near(m.apply({0, 0}), {1, 1}));
  // The right edge's middle, 2 units from the centre, ends up straight above it, so positive
  // angles turn anticlockwise.
  EXPECT_TRUE(near(m.apply({0.5f, 0}), {1, 3}));
}

// Loads the project's real art manifest, so the sprite checked here has to stay in it.
TEST_F(RenderTest, ManifestLoadsSizesAndAMissingOneIsAnError) {
  EXPECT_TRUE(Sprites::loadManifest(HH_SOURCE_ASSET_DIR));
  const SpriteInfo* dot = Sprites::find("fx/particle_dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_GT(dot->width, 0);
  EXPECT_EQ(dot->file, "fx/particle_dot.svg");
  EXPECT_GT(Sprites::pixelsPerUnit(), 0);

  // The error below is expected, so echo is off while LogCapture records it, and on again before
  // the checks.
  Log::setEcho(false);
  LogCapture log;
  EXPECT_FALSE(Sprites::loadManifest("/nonexistent/assets"));
  Log::setEcho(true);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
}

// With no steady rate, a burst of 3 and no speed, exactly three particles sit at the object's
// position, which makes their count and place predictable.
TEST_F(RenderTest, ParticlesDrawAsOneFadingQuadEach) {
  GameObject* o = createObject("fx");
  o->setPosition({1, 2, 0});
  auto* ps = o->addComponent<ParticleSystem>();
  ps->rate = 0;
  ps->burst = 3;
  ps->speed = ps->speedMax = 0;
  ps->lifetime = 1;
  ps->startColor = {1, 0.5f, 0, 1};
  ps->sortingLayer = "brush";
  sprite("under", "Default", 0);
  frames(1);
  // Half of the one-second life, so alpha should have faded from 1 to about 0.5. The tolerance of
  // 0.02 covers the extra frame run before, which is about 0.017 of a life.
  seconds(0.5);
  DrawList list;
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].quad.sprite, "under");
  for (size_t i = 1; i < 4; ++i) {
    const DrawQuad& q = list.items[i].quad;
    EXPECT_EQ(q.sprite, ps->sprite);
    EXPECT_TRUE(near(q.transform.apply({0, 0}), {1, 2}));
    EXPECT_NEAR(q.color.r, 1, kEps);
    EXPECT_NEAR(q.color.a, 0.5f, 0.02f);
  }
}

// The world sprite has the last layer and a high order, and the front canvas is created before the
// back one, so neither world sorting nor creation order can produce the expected list by chance.
TEST_F(RenderTest, UIDrawsAfterEveryWorldItemInCanvasOrder) {
  Screen::setSize(960, 540);
  sprite("world top", "drag", 1000);
  auto makeCanvas = [](const char* name, int order) {
    GameObject* c = createObject(name);
    c->addComponent<UICanvas>()->sortingOrder = order;
    auto* r = c->addComponent<UIRect>();
    r->anchor = {0, 0};
    r->pivot = {0, 0};
    r->size = {kUIReferenceWidth, kUIReferenceHeight};
    return c;
  };
  GameObject* front = makeCanvas("front", 5);
  GameObject* back = makeCanvas("back", -1);
  GameObject* label = createObject("label", front);
  label->addComponent<UIRect>()->size = {400, 100};
  auto* text = label->addComponent<UIText>();
  text->text = "Go";
  text->fontSize = 48;
  text->align = TextAlign::Right;
  GameObject* panel = createObject("panel", back);
  auto* rect = panel->addComponent<UIRect>();
  rect->size = {200, 100};
  panel->addComponent<UIImage>()->sprite = "ui/panel";
  // A UIImage without a UICanvas above it is left out, which is why three items are expected and
  // not four.
  GameObject* loose = createObject("no canvas");
  loose->addComponent<UIRect>();
  loose->addComponent<UIImage>()->sprite = "ui/loose";

  DrawList list;
  buildDrawList(list);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_FALSE(list.items[0].screenSpace);
  EXPECT_EQ(list.items[0].quad.sprite, "world top");

  const DrawItem& image = list.items[1];
  EXPECT_TRUE(image.screenSpace);
  EXPECT_EQ(image.kind, DrawItem::Kind::Quad);
  EXPECT_EQ(image.quad.sprite, "ui/panel");
  const Rect r = rect->screenRect();
  // The quad's y points up and the screen's y points down, so the top left corner (-0.5, 0.5) maps
  // to the rectangle's minimum on both axes.
  EXPECT_TRUE(near(image.quad.transform.apply({-0.5f, 0.5f}), {r.minX, r.minY}));
  EXPECT_TRUE(near(image.quad.transform.apply({0.5f, -0.5f}), {r.maxX, r.maxY}));

  const DrawItem& t = list.items[2];
  EXPECT_TRUE(t.screenSpace);
  EXPECT_EQ(t.kind, DrawItem::Kind::Text);
  EXPECT_EQ(t.text.text, "Go");
  // Font sizes are in reference units: 48 becomes 24 pixels on this 960x540 screen.
  EXPECT_NEAR(t.text.pixelSize, 24, kEps);
  // The draw list carries alignment as a plain number, and Right is 2.
  EXPECT_EQ(t.text.align, 2);
}

}  // namespace
}  // namespace hh::test
