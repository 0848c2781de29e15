// Pointer routing and UI widgets on the headless clock, with pointer events fed straight to the
// input system.

#include <cmath>

#include "engine/input.h"
#include "platform/collider.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Tallies that belong to the test rather than to the probe, so they can still be read after the
// probed object has been destroyed.
struct Counts {
  int down = 0, drag = 0, up = 0;
};

// Counts pointer notices into storage that outlives the component.
struct PointerProbe : Component {
  // Must be set before any pointer event can arrive, because the handlers use it without a check.
  // The Counts it points to has to live as long as the object can still be notified.
  Counts* counts = nullptr;
  bool destroySelfOnDown = false;
  void onPointerDown() override {
    counts->down++;
    // Counting comes first, so the press is on record even when the object removes itself from
    // inside its own press notice.
    if (destroySelfOnDown) destroy(gameObject());
  }
  void onPointerDrag() override { counts->drag++; }
  void onPointerUp() override { counts->up++; }
};

// What update sees of the raw pointer state.
struct RawProbe : Component {
  // These hold what the last update saw, so they go stale once updates stop. Tests read them after
  // running a frame.
  bool wentDown = false, wentUp = false, held = false;
  Vec2 world;
  void update() override {
    wentDown = Input::pointerWentDown();
    wentUp = Input::pointerWentUp();
    held = Input::pointerHeld();
    world = Input::pointerWorld();
  }
};

// The tolerance is absolute and the comparison strict, so a NaN on either side is never near
// anything.
bool near(float a, float b, float eps = 1e-3f) {
  return std::abs(a - b) < eps;
}

class InputTest : public EngineTest {
 protected:
  // The screen size is static state, so it is set here rather than assumed. `ref` flips y against
  // a height of 1080, and its points match the UI's reference pixels one to one only at this size.
  InputTest() {
    Screen::setSize(1920, 1080);
    camera = createObject("camera");
    camera->addComponent<Camera>();
    input = InputSystem::current();
  }
  // Some tests resize the screen, which would otherwise carry over into whatever runs next in the
  // same process.
  ~InputTest() override { Screen::setSize(1920, 1080); }

  Vec2 screenOf(Vec2 world) const { return Camera::main()->worldToScreen(world); }
  // Screen point of a reference point at the 1920 x 1080 test screen.
  static Vec2 ref(float x, float y) { return {x, 1080 - y}; }

  // Gives both events before running a single frame, so the press and the release have to be
  // delivered together in it. Tests that need frames between the two call the input system
  // directly.
  void tap(Vec2 screen) {
    input->pointerDown(screen);
    input->pointerUp(screen);
    frames(1);
  }

  // Makes a pressable world object two units wide and high. Boxes at x -4 and 4 therefore stay
  // well apart, while boxes half a unit apart overlap. `counts` is kept as a plain pointer and
  // must outlive the object.
  GameObject* box(const char* name, Vec2 at, Counts* counts, GameObject* parent = nullptr) {
    GameObject* o = createObject(name, parent);
    o->setPosition(at);
    o->addComponent<BoxCollider2D>()->size = {2, 2};
    o->addComponent<PointerProbe>()->counts = counts;
    return o;
  }
  static SpriteRenderer* sprite(GameObject* o, const char* layer, int order) {
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = "block";
    r->sortingLayer = layer;
    r->sortingOrder = order;
    return r;
  }

  GameObject* canvas(int order = 0) {
    GameObject* o = createObject("canvas");
    o->addComponent<UICanvas>()->sortingOrder = order;
    return o;
  }
  // `centre` is an offset from the anchor point in the parent, with y pointing up. The default
  // anchor is the parent's bottom left corner, so on a bare canvas it is simply a reference
  // position. With anchor {1, 1}, negative offsets lead inwards from the top right.
  GameObject* panel(const char* name, GameObject* parent, Vec2 centre, Vec2 size,
                    Vec2 anchor = {0, 0}) {
    GameObject* o = createObject(name, parent);
    auto* r = o->addComponent<UIRect>();
    r->anchor = anchor;
    r->anchoredPosition = centre;
    r->size = size;
    return o;
  }
  // The UIImage is what lets the panel be hit by the pointer, through its raycastTarget flag.
  GameObject* image(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = panel(name, parent, centre, size);
    o->addComponent<UIImage>();
    return o;
  }

  GameObject* camera = nullptr;
  InputSystem* input = nullptr;
};

// ---- world routing ----

enum class Where { None, Self, Child, Parent };
// Where the renderer sits relative to the object with the collider, and how it sorts. With
// Where::None the layer and order go unused.
struct Look {
  Where where;
  const char* layer;
  int order;
};
struct TopCase {
  const char* name;
  Look first, second;  // `second` is later in hierarchy order
  bool firstWins;
};

// Two overlapping boxes are tapped at a point both contain, so only the drawing order can decide.
// Since a tie goes to the later object, a case that the first one wins shows that its layer or
// order really counted.
TEST_F(InputTest, PressGoesToTheObjectWhoseSpriteDrawsOnTop) {
  const std::vector<TopCase> cases = {
      {"higher layer beats higher order",
       {Where::Self, "Default", 10},
       {Where::Self, "drag", 0},
       false},
      {"layers in order", {Where::Self, "brush", 0}, {Where::Self, "Wroking", 0}, true},
      {"same layer, higher order", {Where::Self, "Default", 3}, {Where::Self, "Default", 1}, true},
      {"tie goes to the later object", {Where::Self, "brush", 2}, {Where::Self, "brush", 2}, false},
      {"unknown layer sorts as Default",
       {Where::Self, "nope", 2},
       {Where::Self, "Default", 1},
       true},
      {"no renderer loses", {Where::Self, "Default", -5}, {Where::None, "", 0}, true},
      {"renderer in a child", {Where::Child, "drag", 0}, {Where::Self, "Wroking", 5}, true},
      {"renderer in a parent", {Where::Self, "Default", 9}, {Where::Parent, "brush", 0}, false},
  };
  for (const TopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Counts first, second;
    GameObject* made[2] = {};
    const Look* looks[2] = {&c.first, &c.second};
    Counts* counts[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
      const Look& l = *looks[i];
      // The holder exists only when the renderer has to sit above the collider object. It is then
      // the root of that pair, and the one to destroy afterwards.
      GameObject* holder = l.where == Where::Parent ? createObject("holder") : nullptr;
      GameObject* o = box(i == 0 ? "first" : "second", {0.5f * float(i), 0}, counts[i], holder);
      if (l.where == Where::Self) sprite(o, l.layer, l.order);
      if (l.where == Where::Child) sprite(createObject("art", o), l.layer, l.order);
      if (l.where == Where::Parent) sprite(holder, l.layer, l.order);
      made[i] = holder ? holder : o;
    }
    // The boxes are centred on x 0 and 0.5 and span -1 to 1 and -0.5 to 1.5, so 0.25 lies inside
    // both.
    tap(screenOf({0.25f, 0}));
    EXPECT_EQ(first.down, c.firstWins ? 1 : 0);
    EXPECT_EQ(second.down, c.firstWins ? 0 : 1);
    EXPECT_EQ(first.up + second.up, 1);
    for (GameObject* o : made) destroy(o);
    // The probes point at this iteration's `first` and `second`, so the old objects must be gone
    // before another case sends events.
    frames(1);
  }
}

// The press captures its object: later moves and the release go to `a`, even with the pointer over
// `b`. The frame of the press brings no drag, each of the next three frames brings one, and the
// frame of the release adds none, so the count stays at 3.
TEST_F(InputTest, DragFollowsThePointerOffTheColliderAndReleaseReachesThePressedObject) {
  Counts pressed, other;
  GameObject* a = box("a", {-4, 0}, &pressed);
  box("b", {4, 0}, &other);
  input->pointerDown(screenOf({-4, 0}));
  frames(1);
  EXPECT_EQ(pressed.down, 1);
  EXPECT_EQ(pressed.drag, 0);
  EXPECT_EQ(input->pressedObject(), a);

  input->pointerMove(screenOf({0, 3}));
  frames(1);
  input->pointerMove(screenOf({4, 0}));
  frames(1);
  // Held without moving still drags.
  frames(1);
  EXPECT_EQ(pressed.drag, 3);
  EXPECT_TRUE(Input::pointerHeld());

  input->pointerUp(screenOf({4, 0}));
  frames(1);
  EXPECT_EQ(pressed.up, 1);
  EXPECT_EQ(pressed.drag, 3);
  EXPECT_EQ(other.down + other.drag + other.up, 0);
  EXPECT_EQ(input->pressedObject(), nullptr);
  frames(2);
  EXPECT_EQ(pressed.drag, 3);
}

TEST_F(InputTest, TapWithinOneFrameDeliversPressAndRelease) {
  Counts c;
  GameObject* o = box("a", {0, 0}, &c);
  // Sits on the tapped object to show that polling in update sees the same frame as the notices:
  // both edges are set, yet held is already false because the release came before the frame.
  auto* raw = o->addComponent<RawProbe>();
  tap(screenOf({0, 0}));
  EXPECT_EQ(c.down, 1);
  EXPECT_EQ(c.up, 1);
  EXPECT_EQ(c.drag, 0);
  EXPECT_TRUE(raw->wentDown);
  EXPECT_TRUE(raw->wentUp);
  EXPECT_FALSE(raw->held);
  frames(1);
  EXPECT_FALSE(raw->wentDown);
  EXPECT_FALSE(raw->wentUp);
}

TEST_F(InputTest, SecondPointerIsIgnoredWhileOneIsHeld) {
  Counts a, b;
  box("a", {-4, 0}, &a);
  box("b", {4, 0}, &b);
  input->pointerDown(screenOf({-4, 0}));
  input->pointerDown(screenOf({4, 0}));
  frames(1);
  // pointerUp carries only a position, so this release over `b` ends the one press being tracked
  // and is delivered to `a`.
  input->pointerUp(screenOf({4, 0}));
  frames(1);
  EXPECT_EQ(a.down, 1);
  EXPECT_EQ(a.up, 1);
  EXPECT_EQ(b.down, 0);
  // A release with nothing held is ignored too.
  input->pointerUp(screenOf({-4, 0}));
  frames(1);
  EXPECT_EQ(a.up, 1);
  EXPECT_FALSE(Input::pointerWentUp());
}

// Counts the frames in which update saw the back key.
struct BackProbe : Component {
  int seen = 0;
  void update() override { seen += Input::backPressed() ? 1 : 0; }
};

// Holds the game while it is up, as a full-screen ad does.
struct BlockingOverlay : Overlay {
  bool blocksGame() const override { return true; }
};

TEST_F(InputTest, BackKeyIsSeenInOneFrameAndHeldBackWhileTheGameIsBlocked) {
  auto* probe = createObject("probe")->addComponent<BackProbe>();
  frames(1);
  engine.backKey();
  EXPECT_EQ(probe->seen, 0) << "seen only in a frame";
  frames(3);
  EXPECT_EQ(probe->seen, 1);
  // Lives on the stack and is registered by address, so it has to be removed before the test ends.
  BlockingOverlay ad;
  engine.addOverlay(&ad);
  // A back key that arrives while the game is blocked is dropped, not saved up: two frames pass
  // under the overlay and two more after it is gone, and the count stays at 1.
  engine.backKey();
  frames(2);
  engine.removeOverlay(&ad);
  frames(2);
  EXPECT_EQ(probe->seen, 1) << "a back pressed over the ad reached the game after it";
}

TEST_F(InputTest, PointerWorldGoesThroughTheMainCamera) {
  camera->setPosition({2, 1, 0});
  auto* raw = createObject("probe")->addComponent<RawProbe>();
  // The middle of a 1920 by 1080 screen shows the point the camera stands on, so the expected
  // world point is the camera's own position, (2, 1).
  input->pointerDown({960, 540});
  frames(1);
  EXPECT_TRUE(raw->wentDown);
  EXPECT_TRUE(raw->held);
  EXPECT_TRUE(near(raw->world.x, 2) && near(raw->world.y, 1));
  input->pointerMove({1920, 0});
  frames(1);
  const Vec2 corner = Camera::main()->screenToWorld({1920, 0});
  EXPECT_TRUE(near(raw->world.x, corner.x) && near(raw->world.y, corner.y));
  EXPECT_TRUE(near(Input::pointerScreen().x, 1920));
}

TEST_F(InputTest, WithoutACameraTheWorldPointIsTheScreenPointAndOneErrorIsLogged) {
  destroy(camera);
  frames(1);
  LogCapture log;
  input->pointerDown({100, 200});
  frames(1);
  EXPECT_TRUE(near(Input::pointerWorld().x, 100) && near(Input::pointerWorld().y, 200));
  // The check above already asked twice, once for each coordinate. Asking again makes sure that
  // repeated calls do not repeat the error.
  Input::pointerWorld();
  int errors = 0;
  for (auto& l : log.lines()) errors += l.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
}

// The world box and the 400 by 400 cover share the middle of the screen. Exactly one of them must
// get the press, so each case checks both tallies, and a shielded press must also deliver its
// release to the UI.
TEST_F(InputTest, UIShieldsWorldObjectsUnderIt) {
  struct Case {
    const char* name;
    bool raycastTarget;
    bool uiActive;
    bool worldPressed;
  };
  const std::vector<Case> cases = {
      {"image shields", true, true, false},
      {"image without raycast target lets the press through", false, true, true},
      {"inactive UI lets the press through", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counts world, ui;
    GameObject* thing = box("thing", {0, 0}, &world);
    GameObject* root = canvas();
    GameObject* cover = image("cover", root, {960, 540}, {400, 400});
    cover->getComponent<UIImage>()->raycastTarget = c.raycastTarget;
    cover->addComponent<PointerProbe>()->counts = &ui;
    root->setActive(c.uiActive);
    tap(screenOf({0, 0}));
    EXPECT_EQ(world.down, c.worldPressed ? 1 : 0);
    EXPECT_EQ(ui.down, c.worldPressed ? 0 : 1);
    EXPECT_EQ(ui.up, c.worldPressed ? 0 : 1);
    destroy(thing);
    destroy(root);
    frames(1);
  }
}

// However the pressed object goes away, the press ends with it: no release is delivered and
// pressedObject returns null. An object that is switched off and on again before the release must
// not get the press back.
TEST_F(InputTest, PressedObjectGoneMidDragIsHarmless) {
  enum class Fate { Destroyed, Deactivated, DeactivatedAndBack, DestroysItselfOnPress };
  for (Fate fate : {Fate::Destroyed, Fate::Deactivated, Fate::DeactivatedAndBack,
                    Fate::DestroysItselfOnPress}) {
    SCOPED_TRACE(int(fate));
    Counts c;
    GameObject* o = box("a", {0, 0}, &c);
    o->getComponent<PointerProbe>()->destroySelfOnDown = fate == Fate::DestroysItselfOnPress;
    // By the end the object may already be destroyed, so the raw pointer `o` can't be tested. The
    // reference tells whether anything is left to clean up.
    ObjectRef ref = o;
    input->pointerDown(screenOf({0, 0}));
    frames(2);
    const int dragsBefore = c.drag;
    if (fate == Fate::Destroyed) destroy(o);
    // An object that destroyed itself on the press is already gone here, so `o` must not be
    // touched in that case.
    if (fate != Fate::Destroyed && fate != Fate::DestroysItselfOnPress) o->setActive(false);
    frames(2);
    if (fate == Fate::DeactivatedAndBack) o->setActive(true);
    input->pointerMove(screenOf({1, 1}));
    frames(2);
    input->pointerUp(screenOf({1, 1}));
    frames(1);
    EXPECT_EQ(c.down, 1);
    EXPECT_EQ(c.up, 0);
    // Allows one more drag notice after the object's fate is settled, but not one for every frame
    // that follows.
    EXPECT_LE(c.drag, dragsBefore + 1);
    EXPECT_EQ(input->pressedObject(), nullptr);
    if (ref) destroy(ref.get());
    frames(1);
  }
}

TEST_F(InputTest, SceneLoadDropsThePress) {
  Counts before, after;
  // The camera has to survive the scene loads, because screenOf needs a main camera afterwards.
  keepAlive(camera);
  engine.setBuildList({{"before",
                        [&] {
                          box("a", {0, 0}, &before);
                        }},
                       {"after", [&] {
                          box("b", {0, 0}, &after);
                        }}});
  engine.loadNow(0);
  GameObject* kept = image("kept", canvas(), {200, 200}, {200, 200});
  keepAlive(kept);
  auto* button = kept->addComponent<UIButton>();
  int clicks = 0;
  button->addListener([&] { ++clicks; });

  input->pointerDown(screenOf({0, 0}));
  frames(1);
  Scenes::load(1);
  frames(1);
  // The new scene has a box at this same spot. The release must reach neither the old box, whose
  // press was dropped, nor the new one, which was never pressed.
  input->pointerUp(screenOf({0, 0}));
  frames(1);
  EXPECT_EQ(before.down, 1);
  EXPECT_EQ(before.up, 0);
  EXPECT_EQ(after.down + after.drag + after.up, 0);

  input->pointerDown(ref(200, 200));
  frames(1);
  EXPECT_TRUE(button->pressed());
  // This time the pressed button outlives the load. Its press must still be dropped, which returns
  // its scale to 1 and keeps the later release from clicking.
  Scenes::load(0);
  frames(1);
  EXPECT_FALSE(button->pressed());
  EXPECT_TRUE(near(kept->localScale().x, 1));
  input->pointerUp(ref(200, 200));
  frames(1);
  EXPECT_EQ(clicks, 0);
}

// ---- UI placement and hits ----

TEST_F(InputTest, RectsScaleToTheScreenAndFollowTheirParentAndScale) {
  Screen::setSize(960, 540);
  GameObject* root = canvas();
  // With its pivot at the bottom left, this rect starts at its anchored position. At half size,
  // (100, 50) becomes (50, 25) and 200 by 100 becomes 100 by 50, so it spans x 50 to 150 and,
  // measured from the bottom, y 25 to 75.
  GameObject* corner = panel("corner", root, {100, 50}, {200, 100}, {0, 0});
  corner->getComponent<UIRect>()->pivot = {0, 0};
  // Anchored to the parent's top right corner, at (150, 75) from the bottom left of the screen.
  // Its 50 reference pixels become 25 on screen, 12.5 to each side.
  GameObject* child = panel("child", corner, {0, 0}, {50, 50}, {1, 1});
  GameObject* topRight = panel("topRight", root, {-100, -100}, {100, 100}, {1, 1});
  topRight->setLocalScale({0.5f, 0.5f, 1});
  // A popup zooming in scales its children's offsets and sizes with it.
  GameObject* popup = panel("popup", root, {960, 540}, {800, 600});
  popup->setLocalScale({0.5f, 0.5f, 1});
  // The popup's centre is at screen x 480. The offset of 200 is halved by the screen and again by
  // the popup's scale, giving 50 and so a centre at 530. The size shrinks from 100 to 25 in the
  // same way.
  GameObject* inner = panel("inner", popup, {200, 0}, {100, 100}, {0.5f, 0.5f});

  struct Case {
    GameObject* o;
    Rect screen;
  };
  // Half-size screen: half a screen pixel per reference pixel, y measured from the top.
  const std::vector<Case> cases = {
      {corner, {50, 540 - 75, 150, 540 - 25}},
      {child, {150 - 12.5f, 540 - 87.5f, 150 + 12.5f, 540 - 62.5f}},
      {topRight, {910 - 12.5f, 50 - 12.5f, 910 + 12.5f, 50 + 12.5f}},
      {inner, {530 - 12.5f, 270 - 12.5f, 530 + 12.5f, 270 + 12.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.o->name());
    const Rect r = c.o->getComponent<UIRect>()->screenRect();
    EXPECT_TRUE(near(r.minX, c.screen.minX) && near(r.maxX, c.screen.maxX));
    EXPECT_TRUE(near(r.minY, c.screen.minY) && near(r.maxY, c.screen.maxY));
  }
  EXPECT_TRUE(near(UI::scale(), 2));
  EXPECT_TRUE(child->getComponent<UIRect>()->containsScreenPoint({150, 540 - 75}));
  EXPECT_FALSE(child->getComponent<UIRect>()->containsScreenPoint({100, 540 - 75}));
}

TEST_F(InputTest, UIReachesTheEdgesOfEveryScreenShapeAndKeepsClearOfTheSafeInsets) {
  struct Case {
    const char* name;
    int w, h;
    Screen::Insets insets;
  };
  const std::vector<Case> cases = {
      {"16:9", 1920, 1080, {}},
      {"4:3 tablet", 1024, 768, {}},
      {"21:9", 2520, 1080, {}},
      {"19.5:9 phone with a notch on the left", 1688, 780, {88, 0, 0, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::setSize(c.w, c.h);
    Screen::setSafeInsets(c.insets);
    GameObject* root = canvas();
    auto* rr = root->addComponent<UIRect>();
    rr->size = {0, 0};
    // Stretched fully with zero size, the rect takes its extent from the screen alone, whatever
    // its shape.
    rr->stretch = {1, 1};
    GameObject* dim = image("dim", root, {0, 0}, {0, 0});
    auto* dr = dim->getComponent<UIRect>();
    dr->anchor = {0.5f, 0.5f};
    dr->stretch = {1, 1};
    // The settings button at the top right, the next button at the bottom left.
    GameObject* topRight = image("topRight", root, {-100, -100}, {100, 100});
    topRight->getComponent<UIRect>()->anchor = {1, 1};
    GameObject* bottomLeft = image("bottomLeft", root, {100, 100}, {100, 100});
    int clicks = 0;
    bottomLeft->addComponent<UIButton>()->addListener([&] { ++clicks; });
    // UI::scale counts reference pixels per screen pixel, so it is inverted here. The fallback
    // avoids dividing by zero.
    const float s = UI::scale() > 0 ? 1 / UI::scale() : 1;  // screen pixels per reference pixel
    const Rect d = dr->screenRect();
    // The stretched cover must run to the physical edges even on the screen with insets. Only the
    // corner buttons below are moved inwards.
    EXPECT_TRUE(near(d.minX, 0) && near(d.minY, 0) && near(d.maxX, float(c.w)) &&
                near(d.maxY, float(c.h)))
        << d.minX << "," << d.minY << " " << d.maxX << "," << d.maxY;
    const Rect tr = topRight->getComponent<UIRect>()->screenRect();
    EXPECT_TRUE(near((tr.minX + tr.maxX) / 2, float(c.w) - c.insets.right - 100 * s, 0.5f))
        << (tr.minX + tr.maxX) / 2;
    EXPECT_TRUE(near((tr.minY + tr.maxY) / 2, c.insets.top + 100 * s, 0.5f));
    const Rect bl = bottomLeft->getComponent<UIRect>()->screenRect();
    const Vec2 blCentre{(bl.minX + bl.maxX) / 2, (bl.minY + bl.maxY) / 2};
    EXPECT_TRUE(near(blCentre.x, c.insets.left + 100 * s, 0.5f)) << blCentre.x;
    // Screen y grows downwards while the layout's y grows upwards, so the bottom inset and the
    // offset are both subtracted from the height.
    EXPECT_TRUE(near(blCentre.y, float(c.h) - c.insets.bottom - 100 * s, 0.5f)) << blCentre.y;
    // A finger on the button where it is drawn presses it.
    input->pointerDown(blCentre);
    frames(1);
    input->pointerUp(blCentre);
    frames(1);
    EXPECT_EQ(clicks, 1);
    destroy(root);
    frames(1);
  }
  // The insets are static too, and the fixture's destructor resets only the size.
  Screen::setSafeInsets({});
}

TEST_F(InputTest, HitPicksTheTopmostUIInDrawOrder) {
  struct Case {
    const char* name;
    int firstOrder, secondOrder;
    bool firstWins;
  };
  const std::vector<Case> cases = {
      {"same canvas order: later in hierarchy", 0, 0, false},
      {"higher canvas order on top", 5, 1, true},
      {"later canvas with higher order", -1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* a = image("first", canvas(c.firstOrder), {960, 540}, {300, 300});
    GameObject* b = image("second", canvas(c.secondOrder), {960, 540}, {300, 300});
    // Both images cover exactly the same area, so draw order alone decides. No frame has run since
    // they were made, so the hit test must work on fresh objects.
    EXPECT_EQ(UI::hit(ref(960, 540)), c.firstWins ? a : b);
    EXPECT_EQ(UI::hit(ref(10, 10)), nullptr);
    destroy(a->parent());
    destroy(b->parent());
    frames(1);
  }
}

// ---- buttons ----

TEST_F(InputTest, ButtonActionsRunInOrderAndMayBeRemovedDuringAClick) {
  GameObject* o = image("button", canvas(), {960, 540}, {200, 200});
  auto* b = o->addComponent<UIButton>();
  std::vector<int> ran;
  // Declared before the listeners because these capture them by reference: an id is known only
  // once addListener has returned, and is read when the click runs.
  int second = 0, third = 0;
  const int first = b->addListener([&] {
    ran.push_back(1);
    b->removeListener(second);
  });
  second = b->addListener([&] { ran.push_back(2); });
  third = b->addListener([&] {
    ran.push_back(3);
    b->removeListener(third);
    b->addListener([&] { ran.push_back(4); });
  });
  EXPECT_EQ(b->listenerCount(), 3u);
  tap(ref(960, 540));
  // The first action removes the second before its turn, so 2 never runs. The third removes itself
  // and adds a fourth, which must wait for the next click. That leaves the first and the fourth,
  // hence two listeners.
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(b->listenerCount(), 2u);

  ran.clear();
  b->removeListener(first);
  // Removing an id that was never handed out must change nothing.
  b->removeListener(12345);
  b->click();
  EXPECT_EQ(ran, (std::vector<int>{4}));
  b->removeAllListeners();
  EXPECT_EQ(b->listenerCount(), 0u);
  tap(ref(960, 540));
  EXPECT_EQ(ran, (std::vector<int>{4}));
}

// The button spans reference x 860 to 1060 and y 440 to 640, so (1000, 560) is inside although the
// pointer moved, and (200, 200) is outside. A button that is not interactable ignores the press
// but still shields the box behind it.
TEST_F(InputTest, ButtonClicksOnReleaseInsideOnlyWhenInteractable) {
  struct Case {
    const char* name;
    bool interactable;
    Vec2 releaseAt;
    int clicks;
  };
  const std::vector<Case> cases = {
      {"release inside", true, ref(1000, 560), 1},
      {"release outside", true, ref(200, 200), 0},
      {"not interactable", false, ref(960, 540), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counts world;
    box("behind", {0, 0}, &world);
    GameObject* o = image("button", canvas(), {960, 540}, {200, 200});
    auto* b = o->addComponent<UIButton>();
    b->interactable = c.interactable;
    int clicks = 0;
    b->addListener([&] { ++clicks; });
    input->pointerDown(ref(960, 540));
    frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->pressed(), c.interactable);
    input->pointerMove(c.releaseAt);
    frames(1);
    input->pointerUp(c.releaseAt);
    frames(1);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(world.down, 0);
    destroy(findObject("behind"));
    destroy(o->parent());
    frames(1);
  }
}

TEST_F(InputTest, ButtonShrinksWhilePressedAndSpringsBack) {
  GameObject* o = image("button", canvas(), {960, 540}, {200, 200});
  o->setLocalScale({2, 2, 1});
  auto* b = o->addComponent<UIButton>();
  b->pressedScale = 0.5f;
  input->pointerDown(ref(960, 540));
  frames(3);
  // pressedScale multiplies the object's own scale, 2 * 0.5 = 1. Three frames have passed, so this
  // also shows that the factor is applied once and not again in each frame.
  EXPECT_TRUE(near(o->localScale().x, 1) && near(o->localScale().y, 1));
  input->pointerUp(ref(960, 540));
  frames(1);
  EXPECT_TRUE(near(o->localScale().x, 2) && near(o->localScale().y, 2));
  EXPECT_FALSE(b->pressed());

  // Switched off mid-press, it springs back at once and a later release does nothing.
  int clicks = 0;
  b->addListener([&] { ++clicks; });
  input->pointerDown(ref(960, 540));
  frames(1);
  b->setEnabled(false);
  EXPECT_TRUE(near(o->localScale().x, 2));
  // Enabled again before the release, so the missing click shows that the press itself was
  // dropped, not merely that the button was off.
  b->setEnabled(true);
  input->pointerUp(ref(960, 540));
  frames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(near(o->localScale().x, 2));
}

// ---- sliders ----

TEST_F(InputTest, SliderStoresClampedAndRoundedValues) {
  struct Case {
    bool whole;
    float set, stored;
  };
  const std::vector<Case> cases = {
      {true, 2.4f, 2},     {true, 2.6f, 3}, {true, 7.5f, 8},    {true, -3, 0},  {true, 12, 10},
      {false, 2.4f, 2.4f}, {false, -1, 0},  {false, 10.5f, 10}, {true, NAN, 5},
  };
  auto* s = createObject("slider")->addComponent<UISlider>();
  s->minValue = 0;
  s->maxValue = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    s->wholeNumbers = c.whole;
    // Starts each case from a known value. The NaN case relies on it: the slider must refuse NaN
    // and still hold 5.
    s->setValueWithoutNotify(5);
    s->setValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.stored);
  }
}

TEST_F(InputTest, SliderNotifiesOnlyWhenItsValueChanges) {
  auto* s = createObject("slider")->addComponent<UISlider>();
  s->minValue = 1;
  s->maxValue = 5;
  s->wholeNumbers = true;
  std::vector<float> seen;
  s->onValueChanged = [&](float v) { seen.push_back(v); };
  s->setValue(3);
  s->setValue(3);
  s->setValue(3.2f);
  s->setValueWithoutNotify(4);
  s->setValue(9);
  s->setValue(7);
  // The repeated 3 and the 3.2 that rounds to 3 change nothing, and 4 is set silently. The 9 is
  // clamped to 5 and reported. The 7 is clamped to 5 as well, so it is no change.
  EXPECT_EQ(seen, (std::vector<float>{3, 5}));
  EXPECT_FLOAT_EQ(s->value(), 5);
}

TEST_F(InputTest, SliderFollowsThePointerAcrossItsRect) {
  // Spans reference x 460..1460.
  GameObject* o = panel("slider", canvas(), {960, 540}, {1000, 80});
  auto* s = o->addComponent<UISlider>();
  s->minValue = 0;
  s->maxValue = 4;
  s->wholeNumbers = true;
  std::vector<float> seen;
  s->onValueChanged = [&](float v) { seen.push_back(v); };
  // (710 - 460) / 1000 is a quarter of the way along, and a quarter of the range 0 to 4 is 1. In
  // the same way, 1210 gives 3.
  input->pointerDown(ref(710, 540));
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 1);
  // Dragging off the slider keeps steering it, clamped to its ends.
  input->pointerMove(ref(1210, 900));
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 3);
  input->pointerMove(ref(1900, 540));
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 4);
  input->pointerUp(ref(1900, 540));
  // Comes after the release, so this move to the left end must not pull the value back to 0.
  input->pointerMove(ref(460, 540));
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 4);
  EXPECT_EQ(seen, (std::vector<float>{1, 3, 4}));
}

// ---- scroll views ----

class ScrollTest : public InputTest {
 protected:
  // Puts a 3000 wide strip in a 1600 wide view, with one button on the strip. The content is
  // anchored to the view's centre, so its anchored x is the scroll offset itself: 0 at the start
  // and -1000 at the far end.
  ScrollTest() {
    view = image("view", canvas(), {960, 540}, {1600, 400});
    scroll = view->addComponent<UIScrollView>();
    content = panel("content", view, {0, 0}, {3000, 400}, {0.5f, 0.5f});
    scroll->content = content;
    scroll->minX = -1000;
    scroll->maxX = 0;
    item = image("item", content, {900, 200}, {200, 200});
    itemButton = item->addComponent<UIButton>();
    itemButton->addListener([this] { ++clicks; });
  }
  float contentX() const { return content->getComponent<UIRect>()->anchoredPosition.x; }
  // Runs a frame after each event, so the press, the move and the release are handled in separate
  // frames, unlike in `tap`.
  void drag(Vec2 from, Vec2 to) {
    input->pointerDown(from);
    frames(1);
    input->pointerMove(to);
    frames(1);
    input->pointerUp(to);
    frames(1);
  }

  GameObject* view = nullptr;
  GameObject* content = nullptr;
  GameObject* item = nullptr;
  UIScrollView* scroll = nullptr;
  UIButton* itemButton = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, DraggingMovesContentWithinItsLimits) {
  struct Case {
    const char* name;
    bool horizontal;
    float dx;
    float x;
  };
  const std::vector<Case> cases = {
      {"drag left", true, -300, -300},
      {"clamped at the far end", true, -1500, -1000},
      {"clamped at the start", true, 200, 0},
      {"horizontal off", false, -300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroll->horizontal = c.horizontal;
    scroll->setScrollX(0);
    // Starts on the bare strip, away from the button, and also moves 20 pixels vertically to show
    // that y stays put. The -1500 case ends at x -100, beyond the screen edge, and the drag still
    // counts.
    drag(ref(1400, 500), ref(1400 + c.dx, 480));
    EXPECT_TRUE(near(contentX(), c.x));
    EXPECT_TRUE(near(content->getComponent<UIRect>()->anchoredPosition.y, 0));
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollTest, AButtonInsideClicksOnATapAndGivesWayToADrag) {
  // Content's left edge is at reference x 960 - 1500 = -540, so the item is centred on 360.
  const Vec2 onItem = ref(360, 540);
  ASSERT_EQ(UI::hit(onItem), item);
  // Five pixels is too little to count as a drag, so the button clicks and the content does not
  // move at all.
  drag(onItem, onItem + Vec2{5, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(near(contentX(), 0));

  // At -50 the item is centred on x 310 and spans 210 to 410, so the press at 360 still lands on
  // it. The drag of -200 then adds to the offset, giving -250, and the button loses its press
  // without a click.
  scroll->setScrollX(-50);
  drag(onItem, onItem + Vec2{-200, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(itemButton->pressed());
  EXPECT_TRUE(near(contentX(), -250));
}

TEST_F(ScrollTest, UIRunsWhileTimeIsStopped) {
  Time::setTimeScale(0);
  const Vec2 onItem = item->getComponent<UIRect>()->screenRect().center();
  tap(onItem);
  EXPECT_EQ(clicks, 1);
  drag(ref(1400, 500), ref(1100, 500));
  EXPECT_TRUE(near(contentX(), -300));

  auto* s = panel("slider", view->parent(), {960, 100}, {1000, 80})->addComponent<UISlider>();
  input->pointerDown(ref(1210, 100));
  frames(1);
  // The slider spans reference x 460 to 1460, so 1210 is three quarters along, which is 0.75 in
  // the slider's default range.
  EXPECT_TRUE(near(s->value(), 0.75f));
  input->pointerUp(ref(1210, 100));
  frames(1);
  // The time scale is static state that the fixture does not reset, so leaving it at 0 would stop
  // time for later tests.
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace hh::test
