// Trigger contacts: timing across fixed steps, re-entrant handlers, layers, shapes and queries.

#include <functional>

#include "engine/physics.h"
#include "platform/collider.h"
#include "platform/scene.h"
#include "test_util.h"

namespace hh::test {
namespace {

using Events = std::vector<std::string>;

// Runs the trigger-contact system one frame at a time and compares the ordered notices it sends
// with the list a scenario expects. Objects from the fixture's make() carry a collider and a
// ContactLog, and the logs write to one shared list, which step() clears, refills by running a
// frame, and returns. Tests change objects between steps, or from inside a notice through
// onNotice, and use contactCount() to see whether a contact is still held. The later tests call
// shapes, the layer matrix and the queries directly, and compare some of those answers with the
// contact step.
std::string nameOf(const Collider2D& c) {
  GameObject* o = c.gameObject();
  return o ? o->name() : "?";
}

// Writes "<object>.<notice>(<other object>)" for every contact notice it receives.
struct ContactLog : Component {
  // Borrowed, and shared between logs so that notices to different objects form one sequence. Null
  // turns the writing off but leaves onNotice working.
  Events* log = nullptr;
  // Called after the line is written, so a handler that destroys or disables things cannot lose
  // the record of the notice that set it off.
  std::function<void(ContactLog&, const char*, Collider2D&)> onNotice;
  void note(const char* kind, Collider2D& other) {
    if (log) log->push_back(gameObject()->name() + "." + kind + "(" + nameOf(other) + ")");
    if (onNotice) onNotice(*this, kind, other);
  }
  void onContactBegin(Collider2D& other) override { note("begin", other); }
  void onContactStay(Collider2D& other) override { note("stay", other); }
  void onContactEnd(Collider2D& other) override { note("end", other); }
};

class PhysicsTest : public EngineTest {
 protected:
  // One fixed step per frame keeps step timing readable.
  PhysicsTest() { engine.time().fixedDelta = 1.0f / 60.0f; }

  // The collider keeps its default size. A box and a circle made here touch at a centre distance
  // of 1.0 and miss at 1.01, which the positions in the tests rely on.
  GameObject* make(const std::string& name, Vec2 pos, bool trigger, bool circle = false) {
    GameObject* o = createObject(name);
    o->setPosition(pos);
    Collider2D* c = nullptr;
    if (circle) {
      c = o->addComponent<CircleCollider2D>();
    } else {
      c = o->addComponent<BoxCollider2D>();
    }
    c->isTrigger = trigger;
    auto* l = o->addComponent<ContactLog>();
    l->log = &events;
    return o;
  }
  // Runs one frame and returns the notices it produced.
  Events step() {
    // Drops anything logged since the last step, so the result covers this frame alone.
    events.clear();
    frames(1);
    return events;
  }
  static Collider2D* collider(GameObject* o) { return o->getComponent<Collider2D>(); }
  static ContactLog* logOf(GameObject* o) { return o->getComponent<ContactLog>(); }
  PhysicsSystem& physics() { return *engine.subsystem<PhysicsSystem>(); }

  Events events;
};

// ---- timing ----

struct MotionCase {
  const char* name;
  // The circle's x at each step; the trigger box stays at the origin.
  std::vector<float> x;
  // Read with the same index as x, so both lists must have the same length.
  std::vector<Events> expected;
};

TEST_F(PhysicsTest, ContactTimingFollowsMotion) {
  const Events none;
  const Events begin{"box.begin(ball)", "ball.begin(box)"};
  const Events stay{"box.stay(ball)", "ball.stay(box)"};
  const Events end{"box.end(ball)", "ball.end(box)"};
  // The box reaches 0.5 to the right and the ball has a radius of 0.5, so at x = 1.0 their edges
  // just meet and that counts as contact. The jump from -3 to 3 crosses the box between two steps;
  // only the positions found at a step matter, so it gives no notice.
  const std::vector<MotionCase> cases = {
      {"enters stays leaves", {3, 0.5f, 0.2f, 3, 3}, {none, begin, stay, end, none}},
      {"touching edges count", {1.0f, 1.0f, 1.01f}, {begin, stay, end}},
      {"just apart never begins", {1.01f, 1.02f}, {none, none}},
      {"jumps over between steps", {-3, 3}, {none, none}},
      {"leaves and comes back", {0, 3, 0, 0}, {begin, end, begin, stay}},
      {"starts inside", {0, 0}, {begin, stay}},
  };
  for (const MotionCase& mc : cases) {
    SCOPED_TRACE(mc.name);
    GameObject* box = make("box", {0, 0}, true);
    GameObject* ball = make("ball", {mc.x[0], 0}, false, true);
    for (size_t i = 0; i < mc.x.size(); ++i) {
      SCOPED_TRACE(i);
      ball->setPosition({mc.x[i], 0, 0});
      EXPECT_EQ(step(), mc.expected[i]);
    }
    // Some cases, such as "starts inside", finish with the contact still open. With both sides
    // destroyed there is nobody left to tell, so the next step must be silent and the count back
    // at zero before the next case starts.
    destroy(box);
    destroy(ball);
    EXPECT_EQ(step(), none);
    EXPECT_EQ(physics().contactCount(), 0u);
  }
}

struct ChangeCase {
  const char* name;
  std::function<void(GameObject* box, GameObject* ball)> change;
  Events expected;
  // Whether the contact is still open after the change.
  bool contactAfter;
};

TEST_F(PhysicsTest, ChangesDuringAContactEndItAtTheNextStep) {
  // Who hears the end depends on what changed. With its collider disabled the ball is still an
  // active object and is told; once deactivated or destroyed it is not, and only the box hears.
  // Disabling just the ball's log leaves the contact open, so the box goes on getting stay.
  const std::vector<ChangeCase> cases = {
      {"collider disabled",
       [](GameObject*, GameObject* b) { collider(b)->setEnabled(false); },
       {"box.end(ball)", "ball.end(box)"},
       false},
      {"object deactivated",
       [](GameObject*, GameObject* b) { b->setActive(false); },
       {"box.end(ball)"},
       false},
      {"parent deactivated",
       [](GameObject*, GameObject* b) {
         // The ball's own active flag is left alone; switching off its parent has to silence it
         // just the same.
         GameObject* p = createObject("holder");
         b->setParent(p);
         p->setActive(false);
       },
       {"box.end(ball)"},
       false},
      {"object destroyed",
       [](GameObject*, GameObject* b) { destroy(b); },
       {"box.end(ball)"},
       false},
      {"trigger flag cleared",
       [](GameObject* a, GameObject*) { collider(a)->isTrigger = false; },
       {"box.end(ball)", "ball.end(box)"},
       false},
      {"other becomes the trigger",
       [](GameObject* a, GameObject* b) {
         // Both flags change before the next step, so the pair still has one trigger when it is
         // examined. The contact therefore carries on with stay instead of an end and a new begin.
         collider(a)->isTrigger = false;
         collider(b)->isTrigger = true;
       },
       {"box.stay(ball)", "ball.stay(box)"},
       true},
      {"moved apart",
       [](GameObject*, GameObject* b) {
         b->setPosition({5, 0, 0});
       },
       {"box.end(ball)", "ball.end(box)"},
       false},
      {"layer no longer touches",
       [](GameObject*, GameObject* b) {
         // The box stays on layer 0, so switching off the pair 0/8 matters only once the ball is
         // on layer 8. Both changes are in place before the next step.
         Physics2D::setLayerCollision(0, 8, false);
         b->setLayer(8);
       },
       {"box.end(ball)", "ball.end(box)"},
       false},
      {"receiver disabled",
       [](GameObject*, GameObject* b) { logOf(b)->setEnabled(false); },
       {"box.stay(ball)"},
       true},
  };
  for (const ChangeCase& cc : cases) {
    SCOPED_TRACE(cc.name);
    GameObject* box = make("box", {0, 0}, true);
    GameObject* ball = make("ball", {0.5f, 0}, false, true);
    // Some changes destroy the ball, which would leave the plain pointer dangling at clean-up. The
    // reference tests false once its object is gone.
    const ObjectRef boxRef(box), ballRef(ball);
    ASSERT_EQ(step(), (Events{"box.begin(ball)", "ball.begin(box)"}));
    cc.change(box, ball);
    EXPECT_EQ(step(), cc.expected);
    EXPECT_EQ(physics().contactCount(), cc.contactAfter ? 1u : 0u);
    // One more step: an open contact must keep sending stay, and a closed one must not send its
    // end again.
    EXPECT_EQ(step().empty(), !cc.contactAfter);
    // Destroys from the root because the parent case leaves the ball under "holder", which would
    // otherwise live on into the next case.
    for (const ObjectRef& o : {boxRef, ballRef})
      if (o) destroy(o->root());
    // Undoes the layer case, since all cases share one engine. The step after it lets the
    // destructions go through.
    Physics2D::setLayerCollision(0, 8, true);
    step();
  }
}

TEST_F(PhysicsTest, ReenablingStartsANewContact) {
  GameObject* box = make("box", {0, 0}, true);
  make("ball", {0.5f, 0}, false, true);
  step();
  // Disabling forgets the contact once its end is sent: the following step is silent, and enabling
  // again gives begin, not stay, although nothing has moved.
  collider(box)->setEnabled(false);
  EXPECT_EQ(step(), (Events{"box.end(ball)", "ball.end(box)"}));
  EXPECT_EQ(step(), Events{});
  collider(box)->setEnabled(true);
  EXPECT_EQ(step(), (Events{"box.begin(ball)", "ball.begin(box)"}));
}

TEST_F(PhysicsTest, DestroyedColliderEndsAtDestructionWhenNoStepComesFirst) {
  GameObject* box = make("box", {0, 0}, true);
  GameObject* ball = make("ball", {0.5f, 0}, false, true);
  step();
  // Destroyed from a handler after this frame's step: the end comes from the destruction.
  logOf(box)->onNotice = [&](ContactLog&, const char* kind, Collider2D&) {
    if (std::string(kind) == "stay") destroy(collider(ball));
  };
  // Destroying the ball's collider leaves the ball itself alive, so it still gets its stay from
  // the running step. Only the box hears the end, and the name in that line shows that the dying
  // collider can still reach its object.
  EXPECT_EQ(step(), (Events{"box.stay(ball)", "ball.stay(box)", "box.end(ball)"}));
  EXPECT_EQ(physics().contactCount(), 0u);
  EXPECT_EQ(step(), Events{});
}

TEST_F(PhysicsTest, DestroyedObjectEndsAtTheNextStepOfTheSameFrame) {
  // Two fixed steps per frame.
  engine.time().fixedDelta = 1.0f / 120.0f;
  GameObject* box = make("box", {0, 0}, true);
  GameObject* ball = make("ball", {0.5f, 0}, false, true);
  logOf(box)->onNotice = [&](ContactLog&, const char* kind, Collider2D&) {
    // Reacts to begin only. A 1/60 s frame holds two steps of 1/120 s, so the begin and the end
    // that follows from this call both come back from a single step().
    if (std::string(kind) == "begin") destroy(ball);
  };
  // The ball is queued for destruction before its own begin, so it is not told.
  EXPECT_EQ(step(), (Events{"box.begin(ball)", "box.end(ball)"}));
  EXPECT_EQ(physics().contactCount(), 0u);
  EXPECT_EQ(step(), Events{});
}

TEST_F(PhysicsTest, BothSidesGetTheOtherCollider) {
  GameObject* a = make("a", {0, 0}, true);
  GameObject* b = make("b", {0.5f, 0}, true, true);
  Collider2D* seenByA = nullptr;
  Collider2D* seenByB = nullptr;
  // Keeps the collider itself, because the log line shows only the object's name and could not
  // tell two colliders on one object apart.
  logOf(a)->onNotice = [&](ContactLog&, const char*, Collider2D& o) { seenByA = &o; };
  logOf(b)->onNotice = [&](ContactLog&, const char*, Collider2D& o) { seenByB = &o; };
  EXPECT_EQ(step(), (Events{"a.begin(b)", "b.begin(a)"}));
  EXPECT_EQ(seenByA, collider(b));
  EXPECT_EQ(seenByB, collider(a));
  // Two triggers make one contact, not two.
  EXPECT_EQ(physics().contactCount(), 1u);
}

TEST_F(PhysicsTest, EveryActiveComponentOnBothObjectsIsTold) {
  GameObject* a = make("a", {0, 0}, true);
  make("b", {0.5f, 0}, false, true);
  // The log added by make() and this one write the same text, so the expected list holds
  // "a.begin(b)" twice. The third log is disabled before the step and must add nothing.
  auto* second = a->addComponent<ContactLog>();
  second->log = &events;
  auto* off = a->addComponent<ContactLog>();
  off->log = &events;
  off->setEnabled(false);
  EXPECT_EQ(step(), (Events{"a.begin(b)", "a.begin(b)", "b.begin(a)"}));
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerAndOnDifferentObjectsContact) {
  make("solid1", {0, 0}, false);
  make("solid2", {0.5f, 0}, false, true);
  GameObject* twin = make("twin", {5, 0}, true);
  // This circle and the trigger box lie on top of each other on one object, so without the rule
  // about different objects they would report a contact. The two solids overlap as well but have
  // no trigger between them.
  twin->addComponent<CircleCollider2D>();
  EXPECT_EQ(step(), Events{});

  // Parent and child are different objects and do contact.
  GameObject* parent = make("parent", {10, 0}, true);
  // Built by hand, because make() does not set a parent. Its local x of 0.2 puts it at world x
  // 10.2, inside the parent's trigger. The earlier objects are still present, so the step below
  // also shows that they stay silent.
  GameObject* child = createObject("child", parent);
  child->setLocalPosition({0.2f, 0, 0});
  child->addComponent<CircleCollider2D>();
  auto* l = child->addComponent<ContactLog>();
  l->log = &events;
  EXPECT_EQ(step(), (Events{"parent.begin(child)", "child.begin(parent)"}));
}

// ---- re-entrancy ----

TEST_F(PhysicsTest, HandlerChangesAreSeenAtTheNextStep) {
  // The trigger touches b and c; its handler acts on c while handling b.
  struct Case {
    const char* name;
    // Runs from inside t's begin with b, while t's begin with c is still to come.
    std::function<void(GameObject* c)> act;
    // Compared with the first step after the three objects are made, the one in which act runs;
    // thirdStep is compared with the step after that.
    Events secondStep;
    Events thirdStep;
  };
  // In each case t still gets its begin with c, whatever the handler has just done to c. Whether c
  // hears its own begin depends on its state at that moment: deactivated or destroyed it does not,
  // while with a disabled collider it does. Destroying c also brings t's end within the same
  // frame, so the step after has only b left.
  const std::vector<Case> cases = {
      {"deactivates c",
       [](GameObject* c) { c->setActive(false); },
       {"t.begin(b)", "b.begin(t)", "t.begin(c)"},
       {"t.stay(b)", "b.stay(t)", "t.end(c)"}},
      {"disables c's collider",
       [](GameObject* c) { collider(c)->setEnabled(false); },
       {"t.begin(b)", "b.begin(t)", "t.begin(c)", "c.begin(t)"},
       {"t.stay(b)", "b.stay(t)", "t.end(c)", "c.end(t)"}},
      {"moves c away",
       [](GameObject* c) {
         // Far outside t by now, yet both begins still arrive: overlap is not tested again between
         // the notices of one step. The end follows at the next step.
         c->setPosition({9, 9, 0});
       },
       {"t.begin(b)", "b.begin(t)", "t.begin(c)", "c.begin(t)"},
       {"t.stay(b)", "b.stay(t)", "t.end(c)", "c.end(t)"}},
      {"destroys c",
       [](GameObject* c) { destroy(c); },
       {"t.begin(b)", "b.begin(t)", "t.begin(c)", "t.end(c)"},
       {"t.stay(b)", "b.stay(t)"}},
      {"flips c to a trigger",
       [](GameObject* c) { collider(c)->isTrigger = true; },
       {"t.begin(b)", "b.begin(t)", "t.begin(c)", "c.begin(t)"},
       {"t.stay(b)", "b.stay(t)", "t.stay(c)", "c.stay(t)", "b.begin(c)", "c.begin(b)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Pairs begin in the order their colliders woke: t-b before t-c.
    GameObject* t = make("t", {0, 0}, true);
    GameObject* b = make("b", {0.4f, 0}, false, true);
    // 0.8 away from b, so the two circles overlap from the start. Neither is a trigger, so they
    // have no contact until the case that flips c makes one, and their begin then comes after the
    // stays.
    GameObject* c = make("c", {-0.4f, 0}, false, true);
    ObjectRef cref(c);
    logOf(t)->onNotice = [&](ContactLog&, const char* kind, Collider2D& other) {
      // Limited to the begin with b so that act runs once, and not again when c's begin or a later
      // stay arrives.
      if (std::string(kind) == "begin" && nameOf(other) == "b" && cref) k.act(cref);
    };
    EXPECT_EQ(step(), k.secondStep);
    EXPECT_EQ(step(), k.thirdStep);
    destroy(t);
    destroy(b);
    // One case has already destroyed c, so it is reached only through the reference.
    if (cref) destroy(cref->root());
    step();
    EXPECT_EQ(physics().contactCount(), 0u);
  }
}

TEST_F(PhysicsTest, HandlerDisablingALaterReceiverStopsItsCall) {
  GameObject* a = make("a", {0, 0}, true);
  make("b", {0.5f, 0}, false, true);
  auto* second = a->addComponent<ContactLog>();
  second->log = &events;
  // The first log on a switches off the second while the same contact is being announced. Only one
  // "a.begin(b)" may appear, so whether a receiver is enabled has to be checked just before its
  // call and not once for the whole round.
  logOf(a)->onNotice = [&](ContactLog&, const char*, Collider2D&) { second->setEnabled(false); };
  EXPECT_EQ(step(), (Events{"a.begin(b)", "b.begin(a)"}));
}

TEST_F(PhysicsTest, HandlerDestroyingItselfAndItsPartnerIsSafe) {
  GameObject* a = make("a", {0, 0}, true);
  GameObject* b = make("b", {0.5f, 0}, true, true);
  GameObject* c = make("c", {-0.5f, 0}, false, true);
  // The raw pointers to a and b are useless after the steps below; the references report which
  // objects survived.
  const ObjectRef ar(a), br(b), cr(c);
  // The pair a-b comes first, and this queues both for destruction. If a were still told about c
  // afterwards, c would be destroyed too, so c surviving shows that an object queued for
  // destruction gets no further notices.
  logOf(a)->onNotice = [&](ContactLog&, const char*, Collider2D& other) {
    destroy(other.gameObject());
    destroy(a);
  };
  step();
  step();
  EXPECT_FALSE(ar);
  EXPECT_FALSE(br);
  EXPECT_TRUE(cr);
  EXPECT_EQ(physics().contactCount(), 0u);
  EXPECT_EQ(step(), Events{});
}

TEST_F(PhysicsTest, CollidersCreatedInAHandlerBeginAtTheNextStep) {
  GameObject* a = make("a", {0, 0}, true);
  make("b", {0.5f, 0}, false, true);
  bool spawned = false;
  // The handler also runs for the later stay and for the begin with "spawn", so the flag keeps it
  // to one new object.
  logOf(a)->onNotice = [&](ContactLog&, const char*, Collider2D&) {
    if (spawned) return;
    spawned = true;
    // Overlaps a as soon as it exists, but the step already running does not pick it up. Its begin
    // comes in the next step, after the stay of the older contact.
    make("spawn", {-0.5f, 0}, false);
  };
  EXPECT_EQ(step(), (Events{"a.begin(b)", "b.begin(a)"}));
  EXPECT_EQ(step(), (Events{"a.stay(b)", "b.stay(a)", "a.begin(spawn)", "spawn.begin(a)"}));
}

TEST_F(PhysicsTest, CopiesOfACollidingObjectBeginTheirOwnContacts) {
  GameObject* a = make("a", {0, 0}, true);
  GameObject* b = make("b", {0.5f, 0}, false, true);
  step();
  // The copy lands on the same spot as b and logs to the same list, as its lines below show. It is
  // renamed so that those lines differ from b's. The two have no contact with each other because
  // neither is a trigger.
  GameObject* copy = instantiate(b);
  copy->setName("copy");
  EXPECT_EQ(step(), (Events{"a.stay(b)", "b.stay(a)", "a.begin(copy)", "copy.begin(a)"}));
  // The destroyed object is not told; its two former partners each hear their own end.
  destroy(a);
  EXPECT_EQ(step(), (Events{"b.end(a)", "copy.end(a)"}));
}

// ---- scenes ----

TEST_F(PhysicsTest, SceneUnloadEndsContactsOnlyForKeptObjects) {
  GameObject* kept = nullptr;
  engine.setBuildList({{"one",
                        [&] {
                          make("x", {0, 0}, true);
                          make("y", {0.5f, 0}, false, true);
                          make("z", {30, 0}, false, true);
                        }},
                       {"two", [&] {
                          make("w", {30.3f, 0}, false, true);
                        }}});
  engine.loadNow(0);
  // Made after the load and marked to be kept, so it survives the next load while x, y and z go
  // with their scene.
  kept = make("kept", {30, 0.3f}, true, true);
  keepAlive(kept);
  EXPECT_EQ(step(), (Events{"x.begin(y)", "y.begin(x)", "z.begin(kept)", "kept.begin(z)"}));
  // The load runs without step(), so the list is cleared and read by hand. The end of the contact
  // with z has to arrive during loadNow itself; the contact between x and y closes without a word
  // because both are unloaded.
  events.clear();
  engine.loadNow(1);
  EXPECT_EQ(events, Events{"kept.end(z)"});
  EXPECT_EQ(physics().contactCount(), 0u);
  EXPECT_EQ(step(), (Events{"kept.begin(w)", "w.begin(kept)"}));
  // Just "kept" and "w": the colliders of the first scene are no longer registered.
  EXPECT_EQ(physics().colliderCount(), 2u);
}

// ---- layers ----

TEST_F(PhysicsTest, LayerMatrixDecidesWhichLayersTouch) {
  struct Case {
    int a, b;
    // Pairs switched off before the check and back on after it.
    std::vector<std::pair<int, int>> off;
    bool touch;
  };
  // The entries for layers 8 and 3 name the pair in both orders, since switching off one order
  // must block the other as well. Switching off 8/4 must leave 8/3 alone, and a layer can be cut
  // off from itself, as 8/8 shows.
  const std::vector<Case> cases = {
      {0, 0, {}, true},          {8, 0, {}, true},        {8, 8, {{8, 8}}, false},
      {8, 3, {{3, 8}}, false},   {3, 8, {{8, 3}}, false}, {8, 3, {{8, 4}}, true},
      {31, 0, {{0, 31}}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.a) + "/" + std::to_string(k.b));
    for (auto [x, y] : k.off) Physics2D::setLayerCollision(x, y, false);
    EXPECT_EQ(Physics2D::layersTouch(k.a, k.b), k.touch);
    EXPECT_EQ(Physics2D::layersTouch(k.b, k.a), k.touch);
    GameObject* p = make("p", {0, 0}, true);
    GameObject* q = make("q", {0.5f, 0}, false, true);
    p->setLayer(k.a);
    q->setLayer(k.b);
    // Confirms that real contacts obey the matrix too, not just the direct question above.
    EXPECT_EQ(!step().empty(), k.touch);
    destroy(p);
    destroy(q);
    step();
    for (auto [x, y] : k.off) Physics2D::setLayerCollision(x, y, true);
  }
  // Every pair must touch again, which shows that no case has left a setting behind for the next.
  for (int i = 0; i < Physics2D::kLayers; ++i)
    for (int j = 0; j < Physics2D::kLayers; ++j) EXPECT_TRUE(Physics2D::layersTouch(i, j));
}

TEST_F(PhysicsTest, LayerMatrixBelongsToTheEngine) {
  Physics2D::setLayerCollision(8, 9, false);
  {
    // While this second engine lives, the static calls reach its own matrix, where 8/9 still
    // touch. Once it is gone they reach the first engine again, with its setting intact.
    Engine other;
    EXPECT_TRUE(Physics2D::layersTouch(8, 9));
  }
  EXPECT_FALSE(Physics2D::layersTouch(8, 9));
}

// ---- shapes ----

struct ShapeCase {
  const char* name;
  // Adds a collider to the object it is given and returns it; it may also turn the object. The
  // first object stays at the origin and only the second is moved, to secondAt.
  std::function<Collider2D*(GameObject*)> first;
  std::function<Collider2D*(GameObject*)> second;
  Vec2 secondAt;
  bool overlap;
};

// Sets the rotation of the whole object, even when rot is left at 0. A caller that has already
// turned the object must pass that angle in, or it is lost.
Collider2D* box(GameObject* o, Vec2 size, float rot = 0) {
  auto* b = o->addComponent<BoxCollider2D>();
  b->size = size;
  o->setRotation(rot);
  return b;
}
Collider2D* circle(GameObject* o, float r) {
  auto* c = o->addComponent<CircleCollider2D>();
  c->radius = r;
  return c;
}
Collider2D* polygon(GameObject* o, std::vector<Vec2> pts) {
  auto* p = o->addComponent<PolygonCollider2D>();
  p->points = std::move(pts);
  return p;
}

TEST_F(PhysicsTest, ShapesOverlapExactly) {
  // Turned by 45 degrees, its corners reach sqrt(2), about 1.41, along the axes. A circle of
  // radius 0.2 at x = 1.5 begins at 1.3 and overlaps; at 1.7 it begins at 1.5 and misses. The one
  // at (1, 1) lies within the bounds but about 0.41 from the slanted edge.
  auto diamond = [](GameObject* o) { return box(o, {2, 2}, 45); };
  // The hypotenuse is the line x + y = 2. A 0.6 box at (1.4, 1.4) has its nearest corner at (1.1,
  // 1.1), sum 2.2, and stays clear; at (1.2, 1.2) that corner is (0.9, 0.9), sum 1.8, and lies
  // inside. A circle at (1.2, 1.2) is about 0.28 from the line, so radius 0.3 reaches it.
  const std::vector<Vec2> triangle{{0, 0}, {2, 0}, {0, 2}};
  const std::vector<Vec2> clockwise{{0, 0}, {0, 2}, {2, 0}};
  const std::vector<ShapeCase> cases = {
      {"rotated box corner reaches circle",
       diamond,
       [](GameObject* o) { return circle(o, 0.2f); },
       {1.5f, 0},
       true},
      {"rotated box corner falls short",
       diamond,
       [](GameObject* o) { return circle(o, 0.2f); },
       {1.7f, 0},
       false},
      {"circle in rotated box's bounds but off its edge",
       diamond,
       [](GameObject* o) { return circle(o, 0.2f); },
       {1, 1},
       false},
      {"unrotated box misses that circle",
       [](GameObject* o) {
         return box(o, {2, 2});
       },
       [](GameObject* o) { return circle(o, 0.2f); },
       {1.5f, 0},
       false},
      {"triangle hypotenuse separates box",
       [&](GameObject* o) { return polygon(o, triangle); },
       [](GameObject* o) {
         return box(o, {0.6f, 0.6f});
       },
       {1.4f, 1.4f},
       false},
      {"box crosses the hypotenuse",
       [&](GameObject* o) { return polygon(o, triangle); },
       [](GameObject* o) {
         return box(o, {0.6f, 0.6f});
       },
       {1.2f, 1.2f},
       true},
      {"clockwise points work the same",
       [&](GameObject* o) { return polygon(o, clockwise); },
       [](GameObject* o) {
         return box(o, {0.6f, 0.6f});
       },
       {1.2f, 1.2f},
       true},
      {"circle near the hypotenuse",
       [&](GameObject* o) { return polygon(o, triangle); },
       [](GameObject* o) { return circle(o, 0.3f); },
       {1.2f, 1.2f},
       true},
      {"circle beyond the hypotenuse",
       [&](GameObject* o) { return polygon(o, triangle); },
       [](GameObject* o) { return circle(o, 0.25f); },
       {1.3f, 1.3f},
       false},
      {"circle inside a polygon",
       [&](GameObject* o) { return polygon(o, triangle); },
       [](GameObject* o) { return circle(o, 0.05f); },
       {0.3f, 0.3f},
       true},
      {"circles apart",
       [](GameObject* o) { return circle(o, 0.5f); },
       [](GameObject* o) { return circle(o, 0.5f); },
       {1.1f, 0},
       false},
      {"circles touching",
       [](GameObject* o) { return circle(o, 0.5f); },
       [](GameObject* o) { return circle(o, 0.5f); },
       {0.6f, 0.8f},
       true},
      {"rotated boxes crossed",
       [](GameObject* o) {
         return box(o, {4, 0.2f}, 30);
       },
       [](GameObject* o) {
         return box(o, {4, 0.2f}, -30);
       },
       {0, 0},
       true},
      {"rotated boxes side by side",
       [](GameObject* o) {
         return box(o, {4, 0.2f}, 30);
       },
       [](GameObject* o) {
         // Parallel to the first and shifted by 0.6 straight across its length. The two half
         // thicknesses add up to only 0.2, so they stay apart although their bounds overlap.
         return box(o, {4, 0.2f}, 30);
       },
       {-0.3f, 0.52f},
       false},
      {"polygon with two points has no area",
       [](GameObject* o) {
         // The circle covers the whole segment, so only the missing area can explain the expected
         // false.
         return polygon(o, {{-1, 0}, {1, 0}});
       },
       [](GameObject* o) { return circle(o, 1); },
       {0, 0},
       false},
  };
  for (const ShapeCase& k : cases) {
    SCOPED_TRACE(k.name);
    GameObject* a = createObject("a");
    GameObject* b = createObject("b");
    b->setPosition(k.secondAt);
    Collider2D* ca = k.first(a);
    Collider2D* cb = k.second(b);
    // Asked both ways round, because the answer must not depend on which shape comes first.
    EXPECT_EQ(ca->overlaps(*cb), k.overlap);
    EXPECT_EQ(cb->overlaps(*ca), k.overlap);
    // The contact step agrees with the direct test.
    ca->isTrigger = true;
    frames(1);
    EXPECT_EQ(physics().contactCount(), k.overlap ? 1u : 0u);
    destroy(a);
    destroy(b);
    frames(1);
  }
}

TEST_F(PhysicsTest, TransformsReachTheWorldShape) {
  GameObject* parent = createObject("parent");
  parent->setPosition({10, 0});
  parent->setRotation(90);
  parent->setLocalScale({2, 1, 1});
  GameObject* child = createObject("child", parent);
  child->setLocalPosition({1, 0, 0});
  auto* b = child->addComponent<BoxCollider2D>();
  b->size = {1, 1};
  // Worked through: local x is 1 + 0.5 = 1.5, the parent's scale makes it 3, and the quarter turn
  // points it up world y from (10, 0).
  b->offset = {0.5f, 0};
  // Parent scale 2 on its x, turned to world y: centre at (10, 3), 2 tall and 1 wide.
  const Rect r = b->bounds();
  EXPECT_NEAR(r.minX, 9.5f, 1e-4f);
  EXPECT_NEAR(r.maxX, 10.5f, 1e-4f);
  EXPECT_NEAR(r.minY, 2.0f, 1e-4f);
  EXPECT_NEAR(r.maxY, 4.0f, 1e-4f);
  EXPECT_TRUE(b->overlapPoint({10.4f, 3.9f}));
  EXPECT_FALSE(b->overlapPoint({10.6f, 3}));

  // Has no offset, so it sits at the child's own place, (10, 2). Its radius becomes 0.5 * 2 = 1,
  // which takes in the point 0.9 above; unscaled it would fall short.
  auto* c = child->addComponent<CircleCollider2D>();
  c->radius = 0.5f;
  // The radius takes the larger axis scale.
  EXPECT_TRUE(c->overlapPoint({10, 2.9f}));
  EXPECT_NEAR(c->bounds().maxX - c->bounds().minX, 2.0f, 1e-4f);

  auto* d = createObject("diamond")->addComponent<BoxCollider2D>();
  d->size = {2, 2};
  d->gameObject()->setRotation(45);
  EXPECT_NEAR(d->bounds().maxX, std::sqrt(2.0f), 1e-4f);
  EXPECT_TRUE(d->overlapPoint({1.3f, 0}));
  // Within the bounds, which reach about 1.41 each way, but beyond the slanted edge, so testing
  // the bounds alone would wrongly accept it.
  EXPECT_FALSE(d->overlapPoint({0.9f, 0.9f}));

  std::vector<Vec2> corners;
  Vec2 centre;
  // Starts at a value no shape gives, so the zero expected for a box proves that worldShape wrote
  // it. The second call reuses the filled corner list in the same way, to show that a circle
  // empties it.
  float radius = -1;
  d->worldShape(corners, centre, radius);
  EXPECT_EQ(corners.size(), 4u);
  EXPECT_EQ(radius, 0);
  c->worldShape(corners, centre, radius);
  EXPECT_TRUE(corners.empty());
  EXPECT_NEAR(radius, 1.0f, 1e-5f);

  // A collapsed scale has no area.
  child->setLocalScale({0, 1, 1});
  EXPECT_FALSE(b->overlapPoint(b->bounds().center()));
  EXPECT_FALSE(b->overlaps(*d));
}

// ---- queries ----

TEST_F(PhysicsTest, PointAndColliderQueriesSkipDisabledAndInactive) {
  GameObject* a = createObject("a");
  auto* ca = a->addComponent<BoxCollider2D>();
  GameObject* b = createObject("b");
  auto* cb = b->addComponent<CircleCollider2D>();
  GameObject* c = createObject("c");
  auto* cc = c->addComponent<PolygonCollider2D>();
  cc->points = {{-1, -1}, {1, -1}, {0, 1}};
  GameObject* far = createObject("far");
  far->setPosition({5, 5});
  auto* cf = far->addComponent<CircleCollider2D>();

  // The results are expected in the order the colliders were created, and the comparison is
  // sensitive to that order. The next query leaves out the collider it is asked about.
  EXPECT_EQ(Physics2D::overlapPointAll({0, 0}), (std::vector<Collider2D*>{ca, cb, cc}));
  EXPECT_EQ(Physics2D::overlapCollider(*ca), (std::vector<Collider2D*>{cb, cc}));
  // Two different ways to drop out: the collider alone, or its whole object. No frame runs before
  // the queries, so they must notice both at once.
  cb->setEnabled(false);
  c->setActive(false);
  EXPECT_EQ(Physics2D::overlapPointAll({0, 0}), std::vector<Collider2D*>{ca});
  EXPECT_EQ(Physics2D::overlapCollider(*ca), std::vector<Collider2D*>{});
  EXPECT_EQ(Physics2D::overlapPointAll({5, 5}), std::vector<Collider2D*>{cf});
  destroy(far);
  frames(1);
  EXPECT_EQ(Physics2D::overlapPointAll({5, 5}), std::vector<Collider2D*>{});
}

TEST_F(PhysicsTest, ManyCollidersMatchTheDirectPairTest) {
  // The grid must find exactly the pairs a brute-force check finds, across sizes and spreads.
  std::vector<Collider2D*> all;
  for (int i = 0; i < 300; ++i) {
    GameObject* o = createObject("o");
    o->setPosition({Random::range(-20.0f, 20.0f), Random::range(-10.0f, 10.0f)});
    o->setRotation(Random::range(0.0f, 360.0f));
    Collider2D* c = nullptr;
    switch (i % 3) {
      case 0:
        // Passes the angle set above back in, because box() overwrites the object's rotation.
        c = box(o, {Random::range(0.2f, 2.0f), Random::range(0.2f, 2.0f)}, o->rotation());
        break;
      case 1:
        c = circle(o, Random::range(0.1f, 1.0f));
        break;
      default:
        c = polygon(o, {{0, 0}, {1, 0}, {0.5f, 1}});
        break;
    }
    // Every fourth one, 75 of the 300. As 3 and 4 share no factor, the triggers are spread evenly
    // over the three shapes, 25 each.
    c->isTrigger = i % 4 == 0;
    all.push_back(c);
  }
  // One huge trigger and one far away stretch the grid.
  GameObject* big = createObject("big");
  all.push_back(box(big, {30, 3}));
  all.back()->isTrigger = true;
  GameObject* outlier = createObject("outlier");
  outlier->setPosition({5000, 0});
  all.push_back(circle(outlier, 1));
  all.back()->isTrigger = true;

  // Visits each pair once by starting j after i, and applies the trigger rule by hand. No two of
  // these colliders share an object, so that rule needs no check here.
  size_t expected = 0;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      if ((all[i]->isTrigger || all[j]->isTrigger) && all[i]->overlaps(*all[j])) ++expected;
  frames(1);
  // Guards against an empty comparison: with few or no overlaps the two counts could agree without
  // proving anything.
  EXPECT_GT(expected, 50u);
  EXPECT_EQ(physics().contactCount(), expected);
}

}  // namespace
}  // namespace hh::test
