// Objects, lifecycle, destruction, copies, scenes, time and delayed calls on the headless clock.

#include <cmath>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Drives the engine on a clock of 1/60 s frames and compares what happened with what was expected.
// The fixture points this global at its own event list, and the recording components append
// "id.hook" strings to it, so a test can do one thing, compare the whole list and clear it before
// the next. Tests of timing, copying and handles mostly read component counters or resolve handles
// instead. Time moves only when a test asks for frames or seconds, so expected values follow from
// counting frames.
std::vector<std::string>* gEvents = nullptr;

struct Recorder : Component {
  std::string id;
  // These count every call, while only the first of each is logged; tests needing totals read the
  // counters.
  int updates = 0, fixed = 0;
  void note(const std::string& what) {
    // A null list drops the event, so a hook running outside a fixture's life writes nowhere.
    if (gEvents) gEvents->push_back(id + "." + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    // The post-increment makes this true on the first call only, which keeps event lists short
    // however many frames run.
    if (updates++ == 0) note("update");
  }
  void fixedUpdate() override {
    if (fixed++ == 0) note("fixed");
  }
  void lateUpdate() override {
    // The counter is already 1 when the late pass of the first updated frame comes, and 2 by the
    // next, so this logs once.
    if (updates == 1) note("late");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void onAppPause(bool p) override { note(p ? "pause" : "resume"); }
  void onAppFocus(bool f) override { note(f ? "focus" : "blur"); }
};

class CoreTest : public EngineTest {
 protected:
  CoreTest() { gEvents = &events; }
  // This body runs before the event list and the base fixture are torn down, so hooks fired during
  // that teardown find null rather than a dead vector.
  ~CoreTest() override { gEvents = nullptr; }
  Recorder* recorder(GameObject* o, std::string id) {
    auto* r = o->addComponent<Recorder>();
    // The id arrives after addComponent returns; a hook run inside that call would log an empty
    // id. Tests that compare awake events therefore add their recorders inside engine.build.
    r->id = std::move(id);
    return r;
  }
  std::vector<std::string> events;
};

TEST_F(CoreTest, LifecycleRunsInEngineOrder) {
  GameObject* a = nullptr;
  engine.build([&] {
    a = createObject("a");
    recorder(a, "a");
    GameObject* b = createObject("b", a);
    // Made inactive before its recorder is added, so b contributes nothing to the first list.
    b->setActive(false);
    recorder(b, "b");
  });
  EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.enable"}));
  events.clear();
  // The first frame gives start, update and late. In the second the update counter is 2, so the
  // only new entry is the fixed step, which is why it comes last here.
  frames(2);
  // 2 frames of 1/60 s make one fixed step of 0.02 s, in the second frame.
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.fixed"}));
  events.clear();

  // An inactive object's components wake when it first becomes active.
  GameObject* b = a->findChild("b");
  b->setActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"b.awake", "b.enable"}));
  events.clear();
  frames(1);
  // Only the front is checked, because this third frame ends at 0.05 s, past the step at 0.04 s,
  // and b's fixed, update and late entries follow.
  EXPECT_EQ(events.front(), "b.start");
  events.clear();

  engine.appPause(true);
  engine.appPause(false);
  engine.appFocus(false);
  engine.appFocus(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a.pause", "b.pause", "a.resume", "b.resume",
                                              "a.blur", "b.blur", "a.focus", "b.focus"}));
  events.clear();

  // b's own active flag is not touched; it is disabled because its parent is.
  a->setActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"a.disable", "b.disable"}));
  events.clear();
  destroy(a);
  EXPECT_TRUE(events.empty()) << "destruction waits for the end of the frame";
  frames(1);
  // Both were disabled already, so destruction adds no second disable event, and the parent comes
  // before the child.
  EXPECT_EQ(events, (std::vector<std::string>{"a.destroy", "b.destroy"}));
}

TEST_F(CoreTest, DisabledComponentStartsWhenFirstEnabled) {
  Recorder* r = nullptr;
  engine.build([&] {
    r = recorder(createObject("o"), "o");
    // Disabled before the build ends: the component still wakes, but gets neither enable nor start
    // until it is switched on.
    r->setEnabled(false);
  });
  frames(3);
  EXPECT_EQ(r->updates, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"o.awake"}));
  r->setEnabled(true);
  frames(1);
  // Three frames banked a fixed step; it runs after start, before the first update.
  EXPECT_EQ(events, (std::vector<std::string>{"o.awake", "o.enable", "o.start", "o.fixed",
                                              "o.update", "o.late"}));
}

TEST_F(CoreTest, DestroyIsDeferredAndReferencesGoEmpty) {
  GameObject* parent = createObject("parent");
  GameObject* kid = createObject("kid", parent);
  auto* rec = recorder(kid, "kid");
  ObjectRef pref(parent), kref(kid);
  Ref<Recorder> cref(rec);

  destroy(parent);
  EXPECT_TRUE(pref) << "still there until the frame ends";
  // The object is marked at once even though handles to it still resolve until the frame ends.
  EXPECT_TRUE(parent->destroyed());
  frames(1);
  EXPECT_FALSE(pref);
  EXPECT_FALSE(kref) << "children go with their parent";
  EXPECT_FALSE(cref);
  EXPECT_EQ(pref.get(), nullptr);

  // A new object in the freed slot does not revive old handles.
  GameObject* fresh = createObject("fresh");
  EXPECT_FALSE(pref);
  EXPECT_NE(ObjectRef(fresh), pref);

  // Components alone, and destruction after a delay.
  auto* r2 = recorder(fresh, "fresh");
  Ref<Recorder> r2ref(r2);
  // Destroying a component alone must leave its object alive, which the next handle check
  // confirms.
  destroy(r2);
  frames(1);
  EXPECT_FALSE(r2ref);
  EXPECT_TRUE(ObjectRef(fresh));
  destroy(fresh, 0.5f);
  // 27 frames, three short of the 30 that make 0.5 s; the 6 frames after them pass that mark.
  seconds(0.45);
  EXPECT_TRUE(ObjectRef(fresh));
  seconds(0.1);
  EXPECT_EQ(findObject("fresh"), nullptr);
}

// Holds references in the shapes a copy has to handle: single handles, a component handle, a list,
// and one hidden in a closure.
struct Linker : Component {
  ObjectRef target;
  ObjectRef outside;
  Ref<Recorder> peer;
  std::vector<ObjectRef> list;
  std::function<GameObject*()> fn;
};

TEST_F(CoreTest, InstantiateRemapsReferencesInsideTheCopy) {
  GameObject* outside = createObject("outside");
  GameObject* root = createObject("root");
  root->setPosition({3, 4, 0});
  GameObject* arm = createObject("arm", root);
  arm->setLocalPosition({1, 0, 0});
  auto* rec = recorder(arm, "arm");
  auto* link = root->addComponent<Linker>();
  link->target = arm;
  link->outside = outside;
  link->peer = rec;
  // Mixes a child, an object outside the tree and the root itself, so one list must come out
  // partly remapped and partly unchanged.
  link->list = {arm, outside, root};
  ObjectRef captured(arm);
  // Captures the handle, not a raw pointer; a plain pointer copied with the closure would go on
  // naming the original arm.
  link->fn = [captured] { return captured.get(); };

  GameObject* copy = instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "root(Clone)");
  EXPECT_EQ(copy->position(), (Vec3{3, 4, 0}));
  GameObject* copyArm = copy->findChild("arm");
  ASSERT_NE(copyArm, nullptr);
  EXPECT_NE(copyArm, arm);
  auto* cl = copy->getComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->target.get(), copyArm);
  EXPECT_EQ(cl->outside.get(), outside) << "references leaving the tree stay as they were";
  EXPECT_EQ(cl->peer.get(), copyArm->getComponent<Recorder>());
  EXPECT_EQ(cl->list[0].get(), copyArm);
  EXPECT_EQ(cl->list[1].get(), outside);
  EXPECT_EQ(cl->list[2].get(), copy);
  EXPECT_EQ(cl->fn(), copyArm) << "captured handles follow the copy too";
  // The original is untouched and the copy's component woke up.
  EXPECT_EQ(link->target.get(), arm);
  EXPECT_NE(std::find(events.begin(), events.end(), "arm.awake"), events.end());

  // With a parent, the copy keeps its local placement under it.
  GameObject* holder = createObject("holder");
  holder->setPosition({10, 0, 0});
  // The arm's local x of 1 is kept under the holder at 10, giving 11; its old world x of 4 is not.
  GameObject* under = instantiate(arm, holder);
  EXPECT_EQ(under->parent(), holder);
  EXPECT_FLOAT_EQ(under->position().x, 11);
}

// Every-step hooks declared by the type itself, by a base only, privately, or not at all.
struct Stepper : Component {
  std::string id;
  void note(const char* what) const {
    if (gEvents) gEvents->push_back(id + "." + what);
  }
  void update() override { note("update"); }
};
// Declares no hook of its own; the inherited update must still be found.
struct StepperToo : Stepper {};
class LateStepper : public Component {
 public:
  std::string id;

 private:
  // Private on purpose: the hook must be detected and called although outside code cannot name it.
  void lateUpdate() override {
    if (gEvents) gEvents->push_back(id + ".late");
  }
};
struct FixedStepper : Stepper {
  void fixedUpdate() override { note("fixed"); }
};
struct Still : Component {};

// Checked at compile time, so a wrong mask stops the build. The first three demand exact masks;
// the last asks only that the late bit is set.
static_assert(Component::hooksOf<Still>() == 0);
static_assert(Component::hooksOf<StepperToo>() == Component::kUpdate);
static_assert(Component::hooksOf<FixedStepper>() == (Component::kUpdate | Component::kFixedUpdate));
static_assert(Component::hooksOf<LateStepper>() & Component::kLateUpdate);

TEST_F(CoreTest, StepHooksReachEveryTypeThatDeclaresThemInCreationOrder) {
  GameObject* o = createObject("o");
  o->addComponent<Still>();
  o->addComponent<Stepper>()->id = "a";
  o->addComponent<LateStepper>()->id = "b";
  o->addComponent<StepperToo>()->id = "c";
  o->addComponent<FixedStepper>()->id = "d";
  frames(1);
  events.clear();
  // The second frame of 1/60 s holds the first fixed step of 0.02 s.
  frames(1);
  // Order goes by phase first (fixed, update, late) and by creation within a phase, so b comes
  // last although it was added before c and d.
  EXPECT_EQ(events,
            (std::vector<std::string>{"d.fixed", "a.update", "c.update", "d.update", "b.late"}));
  // A copy steps as its original does, after the components made before it.
  GameObject* copy = instantiate(o);
  frames(1);
  events.clear();
  frames(1);
  // The fourth frame ends at 0.067 s: the fixed step of 0.06 s.
  EXPECT_EQ(events,
            (std::vector<std::string>{"d.fixed", "d.fixed", "a.update", "c.update", "d.update",
                                      "a.update", "c.update", "d.update", "b.late", "b.late"}));
  // A destroyed copy leaves the lists and a disabled component is passed over; the others keep
  // stepping.
  destroy(copy);
  o->getComponent<StepperToo>()->setEnabled(false);
  // The copy goes at the end of this frame, so its events are dropped and the next frame is
  // compared.
  frames(1);
  events.clear();
  frames(1);
  // The sixth frame ends at 0.1 s, exactly where the fifth fixed step falls, so rounding decides
  // whether that step lands here; the comparison leaves it out.
  std::erase(events, "d.fixed");
  EXPECT_EQ(events, (std::vector<std::string>{"a.update", "d.update", "b.late"}));
}

TEST_F(CoreTest, TransformsComposeThroughParents) {
  GameObject* p = createObject("p");
  p->setPosition({2, 0, 0});
  p->setLocalRotation(90);
  p->setLocalScale({2, 2, 1});
  GameObject* c = createObject("c", p);
  c->setLocalPosition({1, 0, 0});
  // Local (1, 0) is scaled to (2, 0), turned 90 degrees to (0, 2), then moved by (2, 0) to (2, 2).
  EXPECT_NEAR(c->position().x, 2, 1e-5);
  EXPECT_NEAR(c->position().y, 2, 1e-5);
  EXPECT_NEAR(c->rotation(), 90, 1e-5);
  // Setting a world position has to invert the parent's transform; here the local position works
  // out to (0, 1).
  c->setPosition({0, 0, 0});
  EXPECT_NEAR(c->position().x, 0, 1e-5);
  EXPECT_NEAR(c->position().y, 0, 1e-5);

  // Re-parenting keeps the world placement unless told not to.
  GameObject* q = createObject("q");
  q->setPosition({-5, 1, 0});
  c->setPosition({1, 1, 0});
  c->setParent(q);
  EXPECT_NEAR(c->position().x, 1, 1e-5);
  EXPECT_NEAR(c->position().y, 1, 1e-5);
  // q has scale 1, so c must take over the factor 2 it used to get from p.
  EXPECT_NEAR(c->lossyScale().x, 2, 1e-5);
  c->setParent(p, false);
  // Under q at (-5, 1), world (1, 1) was local (6, 0); passing false carries that local value over
  // and lets the world position change.
  EXPECT_NEAR(c->localPosition().x, 6, 1e-5);

  // A cycle is refused.
  p->setParent(c);
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(CoreTest, SceneLoadKeepsKeptAliveObjects) {
  // A scene is a name and a function that creates its objects; its place in the list is its build
  // index.
  std::vector<SceneDef> list;
  list.push_back({"zero", [] {
                    keepAlive(createObject("music"));
                    createObject("menu");
                  }});
  list.push_back({"one", [] { createObject("level"); }});
  engine.setBuildList(list);
  engine.loadNow(0);
  // Handles rather than pointers, so they can still be asked after the scene change destroys one
  // of the objects.
  ObjectRef music(findObject("music")), menu(findObject("menu"));
  Scenes::load("one");
  EXPECT_EQ(Scenes::activeIndex(), 0) << "a load takes effect at the end of the frame";
  frames(1);
  EXPECT_EQ(Scenes::activeIndex(), 1);
  EXPECT_EQ(Scenes::activeName(), "one");
  EXPECT_TRUE(music);
  EXPECT_FALSE(menu);
  EXPECT_NE(findObject("level"), nullptr);

  LogCapture log;
  // An unknown index or name is logged and leaves the current scene active.
  Scenes::load(7);
  Scenes::load("nowhere");
  frames(1);
  EXPECT_EQ(Scenes::activeIndex(), 1);
  EXPECT_TRUE(log.contains("no scene at build index 7"));
  EXPECT_TRUE(log.contains("no scene named 'nowhere'"));
}

struct Ticker : Component {
  int ticks = 0, once = 0;
  void tick() { ++ticks; }
  void fire() { ++once; }
  void stopSelf() {
    ++ticks;
    // Cancels from inside the very call being run, so the scheduler must cope with its entry going
    // away during the callback.
    if (ticks == 3) cancelInvoke(&Ticker::stopSelf);
  }
};

TEST_F(CoreTest, DelayedCallsRunOnScaledTimeAndDieWithTheirComponent) {
  GameObject* o = createObject("o");
  auto* t = o->addComponent<Ticker>();
  t->invoke(&Ticker::fire, 0.5f);
  t->invokeRepeating(&Ticker::tick, 0.1f, 0.1f);
  seconds(0.5);
  EXPECT_EQ(t->once, 1) << "0.5 s on a 1/60 s clock fires on frame 30";
  // Ticks fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s, the last on the same frame as the single call.
  EXPECT_EQ(t->ticks, 5);
  EXPECT_TRUE(t->isInvoking(&Ticker::tick));

  Time::setTimeScale(0);
  const double unscaledBefore = Time::unscaledTime();
  const double scaledBefore = Time::time();
  seconds(1.0);
  EXPECT_EQ(t->ticks, 5) << "time scale 0 freezes delayed calls";
  EXPECT_NEAR(Time::unscaledTime() - unscaledBefore, 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(Time::time(), scaledBefore);
  // A second at this scale adds only 0.0001 s of game time, far from the sixth tick at 0.6 s.
  Time::setTimeScale(0.0001f);
  seconds(1.0);
  EXPECT_EQ(t->ticks, 5);
  Time::setTimeScale(1);
  seconds(0.1);
  EXPECT_EQ(t->ticks, 6);

  t->cancelInvoke(&Ticker::tick);
  seconds(0.3);
  EXPECT_EQ(t->ticks, 6);

  t->ticks = 0;
  t->invokeRepeating(&Ticker::stopSelf, 0, 0.05f);
  seconds(1.0);
  // Left alone, a period of 0.05 s would give about twenty calls in this second.
  EXPECT_EQ(t->ticks, 3) << "a call that cancels itself stops";

  t->invokeRepeating(&Ticker::tick, 0.1f, 0.1f);
  destroy(o);
  frames(1);
  seconds(1.0);  // nothing may touch the destroyed component
  // The repeating call would otherwise re-queue itself forever; an empty scheduler shows it went
  // with its component.
  EXPECT_EQ(engine.scheduler().size(), 0u);
}

TEST_F(CoreTest, RealtimeCallsRunWhileTheGameIsPausedAndDieWithTheirComponent) {
  GameObject* o = createObject("o");
  auto* t = o->addComponent<Ticker>();
  Time::setTimeScale(0);
  t->invokeRealtime(&Ticker::fire, 0.25f);
  // The same delay on the scaled clock, as a contrast: with time scale 0 it must not come due.
  t->invoke(&Ticker::tick, 0.25f);
  EXPECT_TRUE(t->isInvoking(&Ticker::fire));
  // 14 frames are 0.233 s, just short of 0.25 s; the fifteenth reaches it.
  frames(14);
  EXPECT_EQ(t->once, 0);
  frames(1);
  EXPECT_EQ(t->once, 1) << "0.25 s of real time: frame 15";
  EXPECT_EQ(t->ticks, 0) << "the scaled call waits for the game";

  t->invokeRealtime(&Ticker::fire, 0.1f);
  // The same cancel call serves both clocks; the caller need not say which one holds the call.
  t->cancelInvoke(&Ticker::fire);
  seconds(0.5);
  EXPECT_EQ(t->once, 1) << "cancelled like any delayed call";
  t->invokeRealtime(&Ticker::fire, 0.1f);
  destroy(o);
  frames(1);
  seconds(0.5);
  EXPECT_EQ(engine.realtimeScheduler().size(), 0u);
  Time::setTimeScale(1);
}

TEST_F(CoreTest, HandlesNeverMatchAnotherLifeOfTheirSlotOrAnotherEngine) {
  // A cancelled call frees its slot at once; the next call takes it while the old one's place in
  // the queue is still there, and only the new one fires.
  GameObject* o = createObject("o");
  auto* t = o->addComponent<Ticker>();
  t->invoke(&Ticker::fire, 0.1f);
  t->cancelInvoke(&Ticker::fire);
  t->invoke(&Ticker::tick, 0.1f);
  // Counts live calls, so the cancelled one is left out even if its queue entry remains.
  EXPECT_EQ(engine.scheduler().size(), 1u);
  seconds(0.2);
  EXPECT_EQ(t->once, 0);
  EXPECT_EQ(t->ticks, 1);

  Handle kept;
  {
    Engine other;
    // While the second engine lives, createObject puts objects in its world, not the fixture's.
    kept = createObject("elsewhere")->handle();
    EXPECT_NE(other.world().resolve(kept), nullptr);
  }
  // The same slot is live in this world, under a generation of its own.
  GameObject* same = o;
  // Adds objects until one takes the kept index, at most index + 1 times. Without a live object in
  // that slot, the null result below would prove only that the slot was empty.
  for (uint32_t i = 0; i <= kept.index && same->handle().index != kept.index; ++i)
    same = createObject("filler");
  ASSERT_EQ(same->handle().index, kept.index);
  EXPECT_EQ(engine.world().resolve(same->handle()), same);
  EXPECT_EQ(engine.world().resolve(kept), nullptr);
  EXPECT_EQ(engine.world().resolve(Handle{}), nullptr);
}

struct Owned : Component {
  int calls = 0;
};

TEST_F(CoreTest, BoundCallbacksRunOnlyWhileTheirOwnerLives) {
  GameObject* o = createObject("o");
  auto* c = o->addComponent<Owned>();
  GameObject* held = createObject("held");
  // The lambda holds a raw pointer, which is usable only because the wrapper skips the body once
  // the owner is gone.
  auto byComponent = bindTo(c, [c](int add) {
    c->calls += add;
    return c->calls;
  });
  // The owner is held, not the component the body changes, so destroying held must silence it
  // while c is still alive.
  std::function<void()> byObject = bindTo(held, [c] { c->calls += 100; });
  EXPECT_EQ(byComponent(2), 2);
  byObject();
  EXPECT_EQ(c->calls, 102);

  destroy(held);
  frames(1);
  byObject();
  EXPECT_EQ(c->calls, 102) << "dropped with its object";
  destroy(c);
  frames(1);
  EXPECT_EQ(byComponent(5), 0) << "dropped with its component, returning a plain value";
}

TEST_F(CoreTest, FixedStepsFollowScaledTime) {
  Recorder* r = recorder(createObject("o"), "o");
  seconds(1.0);
  // 1 s over a step of 0.02 s is 50; the next second at half speed adds 25, and the one at scale 0
  // adds none.
  EXPECT_EQ(r->fixed, 50);
  Time::setTimeScale(0.5f);
  seconds(1.0);
  EXPECT_EQ(r->fixed, 75);
  Time::setTimeScale(0);
  seconds(1.0);
  EXPECT_EQ(r->fixed, 75);
}

TEST_F(CoreTest, RandomRangesAndSeeds) {
  Random::seed(42);
  std::vector<int> a;
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::range(0, 17);
    a.push_back(v);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 17) << "the upper bound is excluded";
    sawLow |= v == 0;
    sawHigh |= v == 16;
    // A float is drawn between the integers, so the replay below has to make the same calls in the
    // same order.
    float f = Random::range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range returns its lower bound.
  EXPECT_EQ(Random::range(5, 5), 5);
  Random::seed(42);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Random::range(0, 17), a[size_t(i)]);
    // The result is thrown away; the draw keeps the replay in step with the first loop.
    Random::range(1.0f, 2.0f);
  }
}

}  // namespace
}  // namespace hh::test
