// Tweens on the headless clock: end values, durations, loops, kills and dead targets.

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/color_target.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Drives tweens and sequences on a headless loop of 1/60 s frames and compares objects with values
// worked out by hand or from the ease formulas. A typical test makes objects, starts tweens on
// them, runs a counted number of frames and then reads positions, scales, colours and completion
// flags. Time moves only when frames are run, so the frame counts are part of each expectation.
// Later tests change tweens from inside setters and completions, while the engine is still working
// through them, and the last group does the same for sequences, which add an owner and steps on
// one clock.
struct Tint : Component, ColorTarget {
  Color c{1, 1, 1, 1};
  Color color() const override { return c; }
  void setColor(Color v) override { c = v; }
};

struct Snapshot {
  Vec3 pos, local, scale;
  float rot;
  Color color;
};

// Colour comes from the object's Tint; without one the snapshot holds a default Color, so only
// objects given a Tint can have their colour checked.
Snapshot snap(GameObject* o) {
  auto* t = o->getComponent<Tint>();
  return {o->position(), o->localPosition(), o->localScale(), o->rotation(), t ? t->c : Color{}};
}

class TweenTest : public EngineTest {
 protected:
  // The parent's offset of (1, 1) keeps world and local values apart: the child starts at world
  // (1, 1) with local (0, 0), so a local move to x = 2 must end at world x = 3. Callers get only
  // the child and remove the pair through o->parent().
  GameObject* target() {
    GameObject* parent = createObject("parent");
    parent->setPosition({1, 1, 0});
    GameObject* o = createObject("o", parent);
    o->setLocalPosition({0, 0, 0});
    o->addComponent<Tint>();
    return o;
  }
};

struct Case {
  const char* name;
  std::function<Tween(GameObject*)> make;
  // Whole time from start to completion, delay included: the delay case waits 0.5 s and moves for
  // 0.5 s, so it lists 1.0.
  float seconds;
  std::function<bool(const Snapshot&)> atEnd;
};

// Absolute tolerance, used alike for positions, degrees, scales and colour channels.
bool near(float a, float b) {
  return std::abs(a - b) < 1e-4f;
}

TEST_F(TweenTest, EveryKindReachesItsEndValueInItsDuration) {
  const std::vector<Case> cases = {
      {"move",
       [](GameObject* o) {
         return Tweens::move(o, {4, 5, 0}, 0.5f);
       },
       0.5f, [](const Snapshot& s) { return near(s.pos.x, 4) && near(s.pos.y, 5); }},
      {"moveX", [](GameObject* o) { return Tweens::moveX(o, -3, 1.0f); }, 1.0f,
       [](const Snapshot& s) { return near(s.pos.x, -3) && near(s.pos.y, 1); }},
      {"moveY", [](GameObject* o) { return Tweens::moveY(o, 7, 0.25f); }, 0.25f,
       [](const Snapshot& s) { return near(s.pos.y, 7) && near(s.pos.x, 1); }},
      {"localMove",
       [](GameObject* o) {
         return Tweens::localMove(o, {2, 0, 0}, 0.35f);
       },
       0.35f, [](const Snapshot& s) { return near(s.local.x, 2) && near(s.pos.x, 3); }},
      {"localMoveY", [](GameObject* o) { return Tweens::localMoveY(o, 1.3f, 1.0f); }, 1.0f,
       [](const Snapshot& s) { return near(s.local.y, 1.3f) && near(s.local.x, 0); }},
      {"jump",
       [](GameObject* o) {
         return Tweens::jump(o, {5, 1, 0}, 3, 1, 0.25f);
       },
       0.25f, [](const Snapshot& s) { return near(s.pos.x, 5) && near(s.pos.y, 1); }},
      {"rotate", [](GameObject* o) { return Tweens::rotate(o, 90, 0.1f); }, 0.1f,
       [](const Snapshot& s) { return near(s.rot, 90); }},
      {"scale", [](GameObject* o) { return Tweens::scale(o, 0.2f, 0.8f); }, 0.8f,
       [](const Snapshot& s) { return near(s.scale.x, 0.2f) && near(s.scale.y, 0.2f); }},
      {"scaleY", [](GameObject* o) { return Tweens::scaleY(o, 0.6f, 0.5f); }, 0.5f,
       [](const Snapshot& s) { return near(s.scale.y, 0.6f) && near(s.scale.x, 1); }},
      {"scaleVec",
       [](GameObject* o) {
         return Tweens::scale(o, Vec3{2, 3, 1}, 0.3f);
       },
       0.3f, [](const Snapshot& s) { return near(s.scale.x, 2) && near(s.scale.y, 3); }},
      {"color",
       [](GameObject* o) {
         return Tweens::color(o, {1, 0, 0, 0.35f}, 1.0f);
       },
       1.0f, [](const Snapshot& s) { return near(s.color.g, 0) && near(s.color.a, 0.35f); }},
      {"fade", [](GameObject* o) { return Tweens::fade(o, 0, 0.01f); }, 0.01f,
       [](const Snapshot& s) { return near(s.color.a, 0) && near(s.color.r, 1); }},
      {"delay", [](GameObject* o) { return Tweens::moveX(o, 2, 0.5f).delay(0.5f); }, 1.0f,
       [](const Snapshot& s) { return near(s.pos.x, 2); }},
      {"linear", [](GameObject* o) { return Tweens::moveX(o, 9, 2).ease(Ease::Linear); }, 2.0f,
       [](const Snapshot& s) { return near(s.pos.x, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = target();
    bool completed = false;
    double completedAt = -1;
    Tween t = c.make(o);
    // The callback writes to locals of this loop pass, so the tween has to be over before the pass
    // ends; the checks below establish that.
    t.onComplete([&] {
      completed = true;
      completedAt = Time::time();
    });
    const double startedAt = Time::time();
    // One frame short of the end the tween still runs; on the frame that reaches it, it ends.
    const long framesNeeded = long(std::ceil(c.seconds * 60 - 1e-6));
    // A 0.25 s tween needs 15 frames, so 14 run here. The 0.01 s fade covers 0.6 of a frame, which
    // rounds up to 1, so none run before its checks. The tiny subtraction in the count keeps a
    // product a hair above a whole number from costing an extra frame.
    frames(framesNeeded - 1);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.active());
    frames(1);
    EXPECT_TRUE(completed);
    // Completion is stamped with the time of the frame that reaches the end, not the tween's exact
    // length: the 0.01 s fade completes after 1/60 s.
    EXPECT_NEAR(completedAt - startedAt, framesNeeded / 60.0, 1e-6);
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(c.atEnd(snap(o)));
    destroy(o->parent());
    frames(1);
  }
}

TEST_F(TweenTest, RootsAndChildrenOfAStillParentMoveAlike) {
  // Roots take a shorter way through the tween pass; frame by frame they must agree with a child
  // whose parent adds nothing.
  const std::vector<std::pair<const char*, std::function<void(GameObject*)>>> cases = {
      {"move yoyo",
       [](GameObject* o) {
         Tweens::move(o, {3, 2, 1}, 0.3f).loops(-1, LoopType::Yoyo);
       }},
      {"moveX chain",
       [](GameObject* o) {
         // The completion runs frames later, so it holds an ObjectRef and asks whether the object
         // is still there before starting the next tween.
         ObjectRef r(o);
         Tweens::moveX(o, 5, 0.1f).onComplete([r] {
           if (r) Tweens::moveX(r.get(), -5, 0.15f).ease(Ease::InQuint);
         });
       }},
      {"localMoveY",
       [](GameObject* o) { Tweens::localMoveY(o, 4, 0.7f).ease(Ease::Linear).loops(3); }},
      {"jump",
       [](GameObject* o) {
         Tweens::jump(o, {2, 0, 0}, 1.5f, 2, 0.4f);
       }},
      {"rotate", [](GameObject* o) { Tweens::rotate(o, 270, 0.35f).loops(2, LoopType::Yoyo); }},
      {"scale", [](GameObject* o) { Tweens::scale(o, 2, 0.25f).ease(Ease::OutBounce).loops(-1); }},
      {"scaleY", [](GameObject* o) { Tweens::scaleY(o, 0.5f, 0.2f); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    GameObject* root = createObject("root");
    GameObject* parent = createObject("parent");
    GameObject* child = createObject("child", parent);
    // Both objects get the same world position and rotation before the same tweens; the parent
    // stays where it was created, so any difference comes from the way the child is stepped.
    for (GameObject* o : {root, child}) {
      o->setPosition({0.5f, -1, 0});
      o->setRotation(10);
      make(o);
    }
    // Fifty frames are about 0.83 s: enough for the chain's 0.1 s and 0.15 s and for the
    // rotation's two 0.35 s cycles. The endless loops and the three 0.7 s cycles are still running
    // when the objects are destroyed.
    for (int f = 0; f < 50; ++f) {
      frames(1);
      const Snapshot a = snap(root), b = snap(child);
      ASSERT_NEAR(a.pos.x, b.pos.x, 1e-5) << "frame " << f;
      ASSERT_NEAR(a.pos.y, b.pos.y, 1e-5) << "frame " << f;
      ASSERT_NEAR(a.pos.z, b.pos.z, 1e-5) << "frame " << f;
      ASSERT_NEAR(a.rot, b.rot, 1e-4) << "frame " << f;
      ASSERT_NEAR(a.scale.x, b.scale.x, 1e-5) << "frame " << f;
      ASSERT_NEAR(a.scale.y, b.scale.y, 1e-5) << "frame " << f;
    }
    destroy(root);
    destroy(parent);
    frames(1);
  }
  // The unfinished loops must have gone with their objects, or they would still be counted here.
  EXPECT_EQ(Tweens::activeCount(), 0);
}

// The tween goes from 0 to 4 in 60 linear frames. Thirty frames give 2, fifteen more give 3 under
// a parent at x = 10, and the last fifteen give 4 as a root again. Had the parent's offset been
// added, the middle check would be off by 10.
TEST_F(TweenTest, ATweenFollowsItsTargetInAndOutOfAParent) {
  GameObject* parent = createObject("parent");
  parent->setPosition({10, 0, 0});
  GameObject* o = createObject("o");
  Tweens::moveX(o, 4, 1).ease(Ease::Linear);
  frames(30);
  o->setParent(parent);
  frames(15);
  EXPECT_NEAR(o->position().x, 3, 1e-3) << "still in world space under a parent";
  o->setParent(nullptr);
  frames(15);
  EXPECT_NEAR(o->position().x, 4, 1e-3);
  EXPECT_FALSE(Tweens::isTweening(o));
}

TEST_F(TweenTest, ARestartedTweenStillRunsAfterOlderOnesOfItsTarget) {
  // The chain's second tween is the newest on x, so it wins over the long one started between.
  GameObject* o = createObject("o");
  ObjectRef r(o);
  Tweens::moveX(o, 1, 0.1f).onComplete([r] {
    if (r) Tweens::moveX(r.get(), -2, 0.1f).ease(Ease::Linear);
  });
  // After 12 frames this tween on its own would put x at 5 (a tenth of 50), so reading -2 shows
  // that the chain's second tween wrote last.
  Tweens::moveX(o, 50, 2).ease(Ease::Linear);
  frames(12);
  EXPECT_NEAR(o->position().x, -2, 1e-3);
  // With no other tween on the target, a restart runs just the same.
  GameObject* p = createObject("p");
  ObjectRef q(p);
  Tweens::moveX(p, 1, 0.1f).onComplete([q] {
    if (q) Tweens::moveX(q.get(), -2, 0.1f).ease(Ease::Linear);
  });
  // Six frames take p to 1; the other three are half of the restart's six, so x = 1 - 3 * 0.5 =
  // -0.5. A restart that also moved in the frame that made it would already be at -1.
  frames(9);
  EXPECT_NEAR(p->position().x, -0.5f, 1e-3) << "the restart took its first time this frame";
  // A child's restart still runs after its parent's newer tween: it moves exactly as one that
  // cannot take the old place (its target has another tween, on rotation) does.
  GameObject* child[2];
  // Two identical pairs, except that the second child also rotates. Rotation leaves x alone, so
  // the pairs can be compared on x directly.
  for (int k = 0; k < 2; ++k) {
    GameObject* parent = createObject("parent");
    child[k] = createObject("c", parent);
    ObjectRef cr(child[k]);
    Tweens::moveX(child[k], 1, 0.1f).onComplete([cr] {
      if (cr) Tweens::moveX(cr.get(), 3, 0.1f).ease(Ease::Linear);
    });
    if (k == 1) Tweens::rotate(child[k], 45, 2);
    Tweens::moveX(parent, 10, 1).ease(Ease::Linear);
  }
  // Twelve frames span the child's first tween, the hand-over at frame 6 and the whole of its
  // second, all while the parent moves beneath it.
  for (int f = 0; f < 12; ++f) {
    frames(1);
    ASSERT_FLOAT_EQ(child[0]->position().x, child[1]->position().x) << "frame " << f;
  }
}

// The eases as they are published (Penner's equations with the usual constants), worked out in
// double precision from their definitions.
double bounceOutFormula(double t) {
  const double n1 = 7.5625, d1 = 2.75;
  // The pieces join at height 1 because 7.5625 is 2.75 squared: at t = 1 / 2.75 the first gives
  // exactly 1. The later ones add 0.25, 0.0625 and 0.015625 to their offsets at their ends, so
  // each touches 1 again and t = 1 gives 1.
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) return n1 * (t - 1.5 / d1) * (t - 1.5 / d1) + 0.75;
  if (t < 2.5 / d1) return n1 * (t - 2.25 / d1) * (t - 2.25 / d1) + 0.9375;
  return n1 * (t - 2.625 / d1) * (t - 2.625 / d1) + 0.984375;
}

// Pairs an ease with its reference curve. The curve is a plain function pointer, so a table entry
// can be a lambda without captures or a named function such as bounceOutFormula. The curves are
// meant for t in [0, 1] and do not clamp.
struct EaseFormula {
  Ease ease;
  const char* name;
  double (*at)(double t);
};

const double kPiD = 3.14159265358979323846;
// The in-out form squeezes two curves into one, so it uses a larger constant, 1.70158 * 1.525, or
// about 2.595.
const double kBack = 1.70158, kBackInOut = kBack * 1.525;
const EaseFormula kEaseFormulas[] = {
    {Ease::Linear, "Linear", [](double t) { return t; }},
    {Ease::InSine, "InSine", [](double t) { return 1 - std::cos(t * kPiD / 2); }},
    {Ease::OutSine, "OutSine", [](double t) { return std::sin(t * kPiD / 2); }},
    {Ease::InOutSine, "InOutSine", [](double t) { return -(std::cos(kPiD * t) - 1) / 2; }},
    {Ease::InQuad, "InQuad", [](double t) { return t * t; }},
    {Ease::OutQuad, "OutQuad", [](double t) { return 1 - (1 - t) * (1 - t); }},
    {Ease::InOutQuad, "InOutQuad",
     [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
    {Ease::InCubic, "InCubic", [](double t) { return t * t * t; }},
    {Ease::OutCubic, "OutCubic", [](double t) { return 1 - std::pow(1 - t, 3); }},
    {Ease::InOutCubic, "InOutCubic",
     [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
    {Ease::InQuart, "InQuart", [](double t) { return std::pow(t, 4); }},
    {Ease::OutQuart, "OutQuart", [](double t) { return 1 - std::pow(1 - t, 4); }},
    {Ease::InOutQuart, "InOutQuart",
     [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
    {Ease::InQuint, "InQuint", [](double t) { return std::pow(t, 5); }},
    {Ease::OutQuint, "OutQuint", [](double t) { return 1 - std::pow(1 - t, 5); }},
    {Ease::InOutQuint, "InOutQuint",
     [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
    {Ease::InExpo, "InExpo", [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
    {Ease::OutExpo, "OutExpo", [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {Ease::InOutExpo, "InOutExpo",
     [](double t) {
       // The ends are set by hand because the powers only come close: at t = 0 the formula would
       // give 2^-10 / 2, about 0.0005, and at t = 1 about 0.9995.
       if (t == 0 || t == 1) return t;
       return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
     }},
    {Ease::InCirc, "InCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {Ease::OutCirc, "OutCirc", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {Ease::InOutCirc, "InOutCirc",
     [](double t) {
       // Two half-size quarter circles that meet at 0.5: at t = 0.5 both square roots are 0,
       // leaving 1 / 2 from either side.
       return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
     }},
    {Ease::InBack, "InBack", [](double t) { return (kBack + 1) * t * t * t - kBack * t * t; }},
    {Ease::OutBack, "OutBack",
     [](double t) { return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2); }},
    {Ease::InOutBack, "InOutBack",
     [](double t) {
       // Both halves give 0.5 at t = 0.5. In the upper one 2t - 2 is -1, so the bracket is -(c +
       // 1) + c = -1 and the whole is (-1 + 2) / 2.
       const double c = kBackInOut;
       return t < 0.5 ? std::pow(2 * t, 2) * ((c + 1) * 2 * t - c) / 2
                      : (std::pow(2 * t - 2, 2) * ((c + 1) * (2 * t - 2) + c) + 2) / 2;
     }},
    {Ease::InElastic, "InElastic",
     [](double t) {
       // Without this the start would be off: at t = 0 the sine is 0.5 and the power 2^-10, giving
       // about -0.0005 instead of 0.
       if (t == 0 || t == 1) return t;
       return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * (2 * kPiD / 3));
     }},
    {Ease::OutElastic, "OutElastic",
     [](double t) {
       // Here the end is the inexact one: at t = 1 the remaining swing of 2^-10 * 0.5 would leave
       // about 1.0005.
       if (t == 0 || t == 1) return t;
       return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * (2 * kPiD / 3)) + 1;
     }},
    {Ease::InOutElastic, "InOutElastic",
     [](double t) {
       if (t == 0 || t == 1) return t;
       // The angle advances by 20 * c over the whole curve, so one swing lasts 4.5 / 20 = 0.225 of
       // it. The halves meet at 0.5, where the sine is -1.
       const double c = 2 * kPiD / 4.5;
       return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                      : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c) / 2 + 1;
     }},
    {Ease::InBounce, "InBounce", [](double t) { return 1 - bounceOutFormula(1 - t); }},
    {Ease::OutBounce, "OutBounce", bounceOutFormula},
    {Ease::InOutBounce, "InOutBounce",
     [](double t) {
       // Each half is a bounce at half height, the first one mirrored. At t = 0.25 the bounce is
       // taken at 0.5, which is 0.765625, so the result is (1 - 0.765625) / 2, about 0.117.
       return t < 0.5 ? (1 - bounceOutFormula(1 - 2 * t)) / 2
                      : (1 + bounceOutFormula(2 * t - 1)) / 2;
     }},
};

// Every ease at 81 points and at each frame of a one-second tween that uses it: what the
// formulas give, to the precision of single floats. Ends and points outside [0, 1] clamp.
TEST_F(TweenTest, EveryEaseFollowsItsPublishedFormulaAtEveryPointAndInATween) {
  std::set<int> listed;
  for (const EaseFormula& f : kEaseFormulas) listed.insert(int(f.ease));
  // The set drops repeated values, and the expected size counts the enumerators from 0 up to
  // InOutBounce. That relies on InOutBounce staying the last ease; a new one goes before it and
  // needs its own table row.
  EXPECT_EQ(listed.size(), size_t(Ease::InOutBounce) + 1) << "every ease is in the table once";

  struct Running {
    // Points into kEaseFormulas, which lives as long as the program, so it stays valid while the
    // tweens run.
    const EaseFormula* f;
    GameObject* o;
  };
  std::vector<Running> tweens;
  for (const EaseFormula& f : kEaseFormulas) {
    SCOPED_TRACE(f.name);
    // Steps of 1/80 land exactly on 0, 0.5 and 1, which takes in both ends and the point where the
    // in-out curves change halves.
    for (int k = 0; k <= 80; ++k) {
      const double t = k / 80.0;
      EXPECT_NEAR(evaluateEase(f.ease, float(t)), f.at(t), 2e-6) << "t = " << t;
    }
    EXPECT_EQ(evaluateEase(f.ease, -0.5f), 0);
    EXPECT_EQ(evaluateEase(f.ease, 1.5f), 1);
    GameObject* o = createObject(f.name);
    o->setPosition({0, 0, 0});
    // From 0 to 1 in one second, x is the eased value itself, so it can be held against the
    // formula with no scaling.
    Tweens::moveX(o, 1, 1).ease(f.ease);
    tweens.push_back({&f, o});
  }
  // Frames 1 to 59 are compared within a tolerance; frame 60 is left for the check below, which
  // wants exactly 1.
  for (int frame = 1; frame < 60; ++frame) {
    frames(1);
    for (const Running& r : tweens)
      EXPECT_NEAR(r.o->position().x, r.f->at(frame / 60.0), 1e-5)
          << r.f->name << " at frame " << frame;
  }
  frames(1);
  // The final value has to be the target itself, not an eased value near it, hence an exact
  // comparison for eases that swing or overshoot too.
  for (const Running& r : tweens) EXPECT_EQ(r.o->position().x, 1) << r.f->name;
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndJumpArcsAbovePath) {
  GameObject* o = target();
  Tweens::moveX(o, 11, 1.0f);  // from x = 1
  frames(30);
  // Half the time under OutQuad is three quarters of the way: 1 + 10 * 0.75 = 8.5, where a linear
  // default would give 6.
  EXPECT_NEAR(o->position().x, 1 + 10 * evaluateEase(Ease::OutQuad, 0.5f), 1e-3);
  EXPECT_NEAR(evaluateEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
  EXPECT_NEAR(evaluateEase(Ease::InQuint, 0.5f), 0.03125f, 1e-6);

  GameObject* j = target();
  Tweens::jump(j, {3, 1, 0}, 2, 1, 1.0f).ease(Ease::Linear);  // from (1, 1)
  frames(30);
  EXPECT_NEAR(j->position().x, 2, 1e-3);
  EXPECT_NEAR(j->position().y, 1 + 2, 1e-3) << "the top of the arc is jump power above the path";
  GameObject* k = target();
  // Start and end are the same point, so y shows the arcs alone: with two jumps in a second, the
  // first peaks at 0.25 s and lands at 0.5 s.
  Tweens::jump(k, {1, 1, 0}, 1, 2, 1.0f).ease(Ease::Linear);
  frames(15);
  EXPECT_NEAR(k->position().y, 2, 1e-3) << "two jumps: first top at a quarter";
  frames(15);
  EXPECT_NEAR(k->position().y, 1, 1e-3);
}

// Position starts at (1, 3, 4) and scale at (2, 3, 4), so a tween that took its start from another
// axis would miss its halfway value. For moveZ to 9 that is (4 + 9) / 2 = 6.5; starting from x it
// would be 5.
TEST_F(TweenTest, SingleAxisTweensStartFromTheirOwnAxis) {
  // Halfway through a linear tween every axis is halfway between its own start and end.
  struct Axis {
    const char* name;
    std::function<Tween(GameObject*)> make;
    std::function<float(GameObject*)> read;
    float expected;
  };
  const std::vector<Axis> cases = {
      {"moveX", [](GameObject* o) { return Tweens::moveX(o, 9, 1); },
       [](GameObject* o) { return o->position().x; }, 5},
      {"moveY", [](GameObject* o) { return Tweens::moveY(o, 9, 1); },
       [](GameObject* o) { return o->position().y; }, 6},
      {"moveZ", [](GameObject* o) { return Tweens::moveZ(o, 9, 1); },
       [](GameObject* o) { return o->position().z; }, 6.5f},
      {"localMoveY", [](GameObject* o) { return Tweens::localMoveY(o, 9, 1); },
       [](GameObject* o) { return o->localPosition().y; }, 6},
      {"localMoveZ", [](GameObject* o) { return Tweens::localMoveZ(o, 9, 1); },
       [](GameObject* o) { return o->localPosition().z; }, 6.5f},
      {"scaleX", [](GameObject* o) { return Tweens::scaleX(o, 9, 1); },
       [](GameObject* o) { return o->localScale().x; }, 5.5f},
      {"scaleY", [](GameObject* o) { return Tweens::scaleY(o, 9, 1); },
       [](GameObject* o) { return o->localScale().y; }, 6},
      {"scaleZ", [](GameObject* o) { return Tweens::scaleZ(o, 9, 1); },
       [](GameObject* o) { return o->localScale().z; }, 6.5f},
      {"fade", [](GameObject* o) { return Tweens::fade(o, 0, 1); },
       [](GameObject* o) { return o->getComponent<Tint>()->c.a; }, 0.5f},
      {"fade keeps red", [](GameObject* o) { return Tweens::fade(o, 0, 1); },
       [](GameObject* o) { return o->getComponent<Tint>()->c.r; }, 0.2f},
  };
  for (const Axis& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = createObject("axes");
    o->setPosition({1, 3, 4});
    o->setLocalScale({2, 3, 4});
    // Four different channel values, so a fade that wrote into a colour channel as well would
    // change the red that the last case reads.
    o->addComponent<Tint>()->c = {0.2f, 0.4f, 0.6f, 1};
    // Linear is needed for the halfway values; under the default OutQuad, half the time would be
    // three quarters of the way.
    c.make(o).ease(Ease::Linear);
    frames(30);
    EXPECT_NEAR(c.read(o), c.expected, 1e-3);
    destroy(o);
    frames(1);
  }
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
  GameObject* o = target();
  Tweens::moveX(o, 5, 0.5f).delay(0.5f).ease(Ease::Linear);
  frames(15);
  o->setPosition({3, 1, 0});  // moved during the delay
  // Fifteen frames finish the delay and fifteen are half of the move: from 3 to 5 that is 4. A
  // start read when the tween was made would give 3, halfway from 1.
  frames(15 + 15);
  EXPECT_NEAR(o->position().x, 4, 1e-3) << "halfway from where it was when the delay ended";
}

TEST_F(TweenTest, RestartAndYoyoLoops) {
  GameObject* r = target();
  GameObject* y = target();
  int rDone = 0, yDone = 0;
  Tweens::moveX(r, 2, 1.0f).ease(Ease::Linear).loops(3, LoopType::Restart).onComplete([&] {
    ++rDone;
  });
  Tweens::moveX(y, 2, 1.0f).ease(Ease::Linear).loops(2, LoopType::Yoyo).onComplete([&] {
    ++yDone;
  });
  // At this moment the two agree for different reasons: the restarting one is halfway up its
  // second cycle from 1 to 2, the yoyo halfway back down from 2 to 1.
  frames(90);  // 1.5 s: second cycle, halfway
  EXPECT_NEAR(r->position().x, 1.5f, 1e-3) << "restart jumps back to the start each cycle";
  EXPECT_NEAR(y->position().x, 1.5f, 1e-3) << "yoyo comes back";
  frames(30);  // 2.0 s
  EXPECT_EQ(yDone, 1);
  EXPECT_NEAR(y->position().x, 1, 1e-4) << "an even yoyo ends where it began";
  EXPECT_EQ(rDone, 0);
  // The three restart cycles end at frame 180, on the target value 2, since there is no further
  // cycle to jump back for.
  frames(60);
  EXPECT_EQ(rDone, 1);
  EXPECT_NEAR(r->position().x, 2, 1e-4);

  GameObject* e = target();
  Tween endless = Tweens::scale(e, 2, 0.5f).loops(-1).ease(Ease::Linear);
  // Twenty cycles of 0.5 s have passed, so the scale is back at its starting 1 with the tween
  // still active.
  frames(600);
  EXPECT_TRUE(endless.active());
  EXPECT_NEAR(e->localScale().x, 1, 1e-3) << "ten seconds is a whole number of cycles";
}

TEST_F(TweenTest, KillAndPauseByTarget) {
  GameObject* a = target();
  GameObject* b = target();
  bool aDone = false, bDone = false;
  Tweens::moveX(a, 5, 1).onComplete([&] { aDone = true; });
  Tweens::scale(a, 3, 1);
  Tweens::moveX(b, 5, 1).onComplete([&] { bDone = true; });
  frames(10);
  // The kill returns how many tweens it ended on that target, here the move and the scale; b's
  // tween must not be touched.
  EXPECT_EQ(Tweens::kill(a), 2);
  EXPECT_FALSE(Tweens::isTweening(a));
  const float ax = a->position().x;
  // Seventy more frames take the run to 80, past the 60 that b needs, so a's completion had every
  // chance to run as well.
  frames(70);
  EXPECT_FALSE(aDone) << "a killed tween does not complete";
  EXPECT_FLOAT_EQ(a->position().x, ax);
  EXPECT_TRUE(bDone);

  GameObject* c = target();
  Tweens::moveX(c, 5, 1).ease(Ease::Linear);
  frames(30);
  Tweens::pause(c);
  // Time spent paused is not made up later: x waits at 3 for 60 frames, then needs the remaining
  // 30 to reach 5.
  frames(60);
  EXPECT_NEAR(c->position().x, 3, 1e-3);
  Tweens::play(c);
  frames(30);
  EXPECT_NEAR(c->position().x, 5, 1e-3);

  bool completedByKill = false;
  GameObject* d = target();
  Tweens::moveX(d, -4, 1).onComplete([&] { completedByKill = true; });
  // No frame runs between making the tween and the checks, so killing with completion must write
  // the end value and call the completion at once.
  Tweens::killAll(true);
  EXPECT_TRUE(completedByKill);
  EXPECT_NEAR(d->position().x, -4, 1e-4);
  EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, TweensDieWithTheirTarget) {
  GameObject* o = target();
  bool done = false;
  Tween t = Tweens::moveX(o, 5, 0.5f).onComplete([&] { done = true; });
  // The delay of 0.2 s lasts 12 frames and the owner is destroyed after 5, so the setter has no
  // turn while its owner lives and any call is a failure.
  Tweens::value(o, 0, 1, 0.5f, [&](float) {
    ADD_FAILURE() << "setter ran for a dead owner";
  }).delay(0.2f);
  frames(5);
  destroy(o);
  frames(1);
  frames(60);
  EXPECT_FALSE(done);
  EXPECT_FALSE(t.active());
  EXPECT_EQ(Tweens::activeCount(), 0);
}

// A setter runs during the pass; what it makes there (objects past a whole block of placements, and
// tweens past the arrays' room) must not upset the tweens the pass has still to run.
TEST_F(TweenTest, ASetterThatMakesObjectsAndTweensMidPassLeavesTheRestOfThePassIntact) {
  // Made first, so its setter runs ahead of the forty later tweens and disturbs the storage before
  // their turn in the same pass.
  GameObject* owner = createObject("owner");
  std::vector<GameObject*> made;
  Tweens::value(owner, 0, 1, 1, [&](float) {
    // The setter is called on each frame of the tween; only the first call makes objects.
    if (!made.empty()) return;
    for (int i = 0; i < 3000; ++i) {
      made.push_back(createObject("made"));
      Tweens::moveX(made.back(), 2, 0.5f).ease(Ease::Linear);
    }
  });
  std::vector<GameObject*> later;
  for (int i = 0; i < 40; ++i) {
    later.push_back(createObject("later"));
    Tweens::moveY(later.back(), 6, 0.5f).ease(Ease::Linear);
  }
  frames(15);
  ASSERT_EQ(made.size(), 3000u);
  for (GameObject* o : later) ASSERT_NEAR(o->position().y, 3, 1e-3);
  // Made during the pass, they took their first time on the next frame.
  for (GameObject* o : made) ASSERT_NEAR(o->position().x, 2 * 14 / 30.0f, 1e-3);
  // One frame more than the later tweens need: those made in frame 1 began counting in frame 2 and
  // so end in frame 31.
  frames(16);
  for (GameObject* o : later) ASSERT_NEAR(o->position().y, 6, 1e-4);
  for (GameObject* o : made) ASSERT_NEAR(o->position().x, 2, 1e-4);
}

TEST_F(TweenTest, ScaleZeroFreezesTweensButUnscaledOnesRun) {
  GameObject* a = target();
  GameObject* b = target();
  Tweens::moveX(a, 5, 1).ease(Ease::Linear);
  Tweens::moveX(b, 5, 1).ease(Ease::Linear).unscaled();
  frames(30);
  // The time scale is shared by the whole engine, so it goes back to 1 before a is expected to
  // finish. While it is 0 the scaled tween holds at 3 and the unscaled one covers its second half.
  Time::setTimeScale(0);
  frames(30);
  EXPECT_NEAR(a->position().x, 3, 1e-3);
  EXPECT_NEAR(b->position().x, 5, 1e-3);
  Time::setTimeScale(1);
  frames(30);
  // The frozen half second did not count: a needs its own remaining 30 frames.
  EXPECT_NEAR(a->position().x, 5, 1e-3);
}

// A tween alone on a root is stepped in a body picked by its kind, ease and clock; every pairing
// must follow its ease on its own clock, forwards and on a yoyo's way back, also after its ease and
// clock change while it runs.
TEST_F(TweenTest, RootTweensFollowTheirEaseAndClockWhateverTheMix) {
  struct Kind {
    const char* name;
    std::function<Tween(GameObject*)> make;
    std::function<float(GameObject*)> read;
    float from, to;
    // Must match the duration given in make, since the expected phase is worked out from it; the
    // two long cases override it.
    double seconds = 0.4;
  };
  const std::vector<Kind> kinds = {
      {"move",
       [](GameObject* o) {
         return Tweens::move(o, {5, 7, 9}, 0.4f);
       },
       [](GameObject* o) { return o->position().y; }, 2, 7},
      {"moveX", [](GameObject* o) { return Tweens::moveX(o, 5, 0.4f); },
       [](GameObject* o) { return o->position().x; }, 1, 5},
      {"moveY", [](GameObject* o) { return Tweens::moveY(o, 7, 0.4f); },
       [](GameObject* o) { return o->position().y; }, 2, 7},
      {"localMoveY", [](GameObject* o) { return Tweens::localMoveY(o, 7, 0.4f); },
       [](GameObject* o) { return o->localPosition().y; }, 2, 7},
      {"moveZ", [](GameObject* o) { return Tweens::moveZ(o, 9, 0.4f); },
       [](GameObject* o) { return o->position().z; }, 3, 9},
      {"rotate", [](GameObject* o) { return Tweens::rotate(o, 90, 0.4f); },
       [](GameObject* o) { return o->rotation(); }, 0, 90},
      {"scale", [](GameObject* o) { return Tweens::scale(o, 3, 0.4f); },
       [](GameObject* o) { return o->localScale().z; }, 1, 3},
      {"scaleX", [](GameObject* o) { return Tweens::scaleX(o, 3, 0.4f); },
       [](GameObject* o) { return o->localScale().x; }, 1, 3},
      {"long moveX", [](GameObject* o) { return Tweens::moveX(o, 5, 0.9f); },
       [](GameObject* o) { return o->position().x; }, 1, 5, 0.9},
      {"longer moveX", [](GameObject* o) { return Tweens::moveX(o, 5, 2.5f); },
       [](GameObject* o) { return o->position().x; }, 1, 5, 2.5},
  };
  const std::vector<Ease> eases = {Ease::Linear,  Ease::OutQuad, Ease::InQuad,
                                   Ease::InQuint, Ease::OutBack, Ease::InOutSine};
  struct Made {
    // One object per combination, so each root carries a single tween. kind points into kinds and
    // ease is an index into eases, not an Ease value; neither list may change while these records
    // are in use.
    GameObject* o;
    Tween t;
    const Kind* kind;
    size_t ease;
    bool unscaled;
    // Seconds on the tween's own clocks so far.
    double ran = 0;
  };
  std::vector<Made> made;
  for (const Kind& k : kinds)
    for (size_t e = 0; e < eases.size(); ++e)
      for (bool unscaled : {false, true}) {
        GameObject* o = createObject("root");
        o->setPosition({1, 2, 3});
        Tween t = k.make(o).ease(eases[e]).loops(-1, LoopType::Yoyo);
        if (unscaled) t.unscaled();
        made.push_back({o, t, &k, e, unscaled});
      }
  // At half speed a frame adds 1/120 s to a scaled tween and 1/60 s to an unscaled one, so a tween
  // on the wrong clock ends up at another phase.
  Time::setTimeScale(0.5f);
  auto runAndCheck = [&](int n) {
    frames(n);
    for (Made& m : made) {
      m.ran += n / (m.unscaled ? 60.0 : 120.0);
      // For an unscaled 0.4 s tween, 30 frames are 0.5 s or 1.25 cycles. The fraction 0.25 belongs
      // to an odd cycle, which runs backwards, so the phase becomes 0.75.
      const double cycles = m.ran / m.kind->seconds;
      double p = cycles - std::floor(cycles);
      // A yoyo's way back retraces the same curve: the ease is evaluated at the mirrored phase,
      // not started afresh from the far end.
      if (int(cycles) % 2 == 1) p = 1 - p;
      const float expected =
          m.kind->from + (m.kind->to - m.kind->from) * evaluateEase(eases[m.ease], float(p));
      SCOPED_TRACE(std::string(m.kind->name) + " ease " + std::to_string(int(eases[m.ease])) +
                   (m.unscaled ? " unscaled" : " scaled"));
      EXPECT_NEAR(m.kind->read(m.o), expected, 1e-3);
    }
  };
  // A quarter of a second scaled, half a second unscaled: the unscaled ones are on their way back.
  runAndCheck(30);
  // Elapsed time has to survive the change of ease and clock, so ran keeps adding up. A 0.4 s
  // tween that was scaled goes from 0.25 s to 1.25 s in the next 60 frames, and one that was
  // unscaled from 0.5 s to 1.0 s.
  for (Made& m : made) {
    m.ease = (m.ease + 1) % eases.size();
    m.unscaled = !m.unscaled;
    m.t.ease(eases[m.ease]).unscaled(m.unscaled);
  }
  runAndCheck(60);
}

TEST_F(TweenTest, ChainedTweensFollowEachOtherWithoutGaps) {
  GameObject* o = target();
  double secondDone = -1;
  const double t0 = Time::time();
  // o is captured by value for use in the completion, while secondDone stays a reference to a
  // local that outlives both tweens.
  Tweens::moveX(o, 2, 0.1f).onComplete([&, o] {
    Tweens::moveX(o, 3, 0.1f).onComplete([&] { secondDone = Time::time(); });
  });
  // Six frames for each tween, so the second completes in frame 12; a frame lost between the two
  // would leave secondDone at -1.
  frames(12);
  EXPECT_NEAR(secondDone - t0, 0.2, 1e-6);
}

TEST_F(TweenTest, NewestTweenOnAPropertyWins) {
  GameObject* o = target();
  // This tween goes from 1 to 1 yet writes the scale for a full second, so it would undo the
  // shorter one if the older tween had the last word.
  Tweens::scale(o, 1, 1).ease(Ease::Linear);
  frames(1);
  Tweens::scale(o, 0.25f, 0.25f).ease(Ease::Linear);
  frames(15);
  EXPECT_NEAR(o->localScale().x, 0.25f, 1e-3);
}

// An empty component, there to serve as an owner that can be destroyed separately from its object.
struct Holder : Component {};

TEST_F(TweenTest, BoundCompletionsAndTweensDieWithTheirOwner) {
  struct Binding {
    const char* name;
    // Chooses what follows the owner: the tween itself through bind, or only its completion
    // through the onComplete overload that takes an owner.
    bool wholeTween;
    bool objectOwner;
    bool destroyOwner;
  };
  const Binding cases[] = {
      {"completion bound to a component", false, false, true},
      {"completion bound to an object", false, true, true},
      {"tween bound to a component", true, false, true},
      {"tween bound to an object", true, true, true},
      {"owner that stays", false, false, false},
  };
  for (const Binding& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = target();
    GameObject* keeper = createObject("keeper");
    // The keeper may be destroyed during the case, so the cleanup asks this reference instead of
    // using the raw pointer.
    const ObjectRef keeperRef(keeper);
    auto* holder = keeper->addComponent<Holder>();
    bool done = false;
    Tween t = Tweens::moveX(o, 5, 0.5f).ease(Ease::Linear);
    if (c.wholeTween) {
      if (c.objectOwner) {
        t.bind(keeper);
      } else {
        t.bind(holder);
      }
      t.onComplete([&] { done = true; });
    } else if (c.objectOwner) {
      t.onComplete(keeper, [&] { done = true; });
    } else {
      t.onComplete(holder, [&] { done = true; });
    }
    frames(10);
    if (c.destroyOwner) {
      if (c.objectOwner) {
        destroy(keeper);
      } else {
        destroy(holder);
      }
    }
    frames(1);
    // Read one frame after the destruction, when the tween has covered only about a third of its
    // 30 frames; a tween still running would clearly leave this value during the next 40.
    const float x = o->position().x;
    frames(40);
    EXPECT_EQ(done, !c.destroyOwner);
    if (c.wholeTween) {
      EXPECT_FLOAT_EQ(o->position().x, x) << "the tween stopped with its owner";
      EXPECT_FALSE(t.active());
    } else {
      EXPECT_NEAR(o->position().x, 5, 1e-4) << "only the completion follows the owner";
    }
    destroy(o->parent());
    // When only the holder component was destroyed, its object is still there and has to be
    // removed here.
    if (GameObject* k = keeperRef.get()) destroy(k);
    frames(1);
  }
  EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, ACompletionRunsOnceAndLetsGoOfItsCapturesHoweverItsTweenEnds) {
  struct Ending {
    const char* name;
    // Ends the tween two frames into its twelve; an empty body lets it run out by itself.
    void (*end)(Tween& t, GameObject* o, GameObject* owner);
    int runs;
  };
  const Ending cases[] = {
      {"runs to its end", [](Tween&, GameObject*, GameObject*) {}, 1},
      {"killed to its end", [](Tween& t, GameObject*, GameObject*) { t.kill(true); }, 1},
      {"killed where it is", [](Tween& t, GameObject*, GameObject*) { t.kill(false); }, 0},
      {"its target destroyed", [](Tween&, GameObject* o, GameObject*) { destroy(o); }, 0},
      {"its owner destroyed", [](Tween&, GameObject*, GameObject* owner) { destroy(owner); }, 0},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = createObject("o");
    GameObject* owner = createObject("owner");
    const ObjectRef oRef(o), ownerRef(owner);
    // Counts the callback's copies: the lambda holds one share and this local the other, so a
    // count of 1 afterwards means the stored callback has been released, even with the handle t
    // still in scope.
    auto held = std::make_shared<int>(0);
    int runs = 0;
    Tween t = Tweens::moveX(o, 1, 0.2f).onComplete(owner, [held, &runs] {
      ++runs;
      ++*held;
    });
    frames(2);
    c.end(t, o, owner);
    // Twenty frames are enough for the tween's own twelve, so a completion that wrongly outlived
    // its ending would have run by now.
    frames(20);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(held.use_count(), 1) << "the tween keeps no copy of its completion";
    EXPECT_FALSE(t.active());
    if (GameObject* left = oRef.get()) destroy(left);
    if (GameObject* left = ownerRef.get()) destroy(left);
    frames(1);
  }
}

TEST_F(TweenTest, CompletionsThatRestartKillDestroyOrMakeTweensLeaveTheOthersRunning) {
  // Lone roots whose tweens all end in one frame; each completion does one thing to the tweens.
  enum Action { Restart, KillNext, CompleteNext, DestroyOther, DestroyOwn, MakeMany, Nothing };
  struct Step {
    Action action;
    // Completions run: a restart runs its own again, a tween killed before its turn never
    // completes, and one killed to its end completes there and then, once.
    int runs;
  };
  // Order matters: KillNext and CompleteNext act on the entry right after them, so neither can
  // stand last. The checks also use positions: 0 restarts, 8 does nothing and 12 destroys its own
  // object. Entry 2 would restart but is killed by entry 1, so it runs 0 times.
  const Step steps[] = {{Restart, 2},    {KillNext, 1},     {Restart, 0},      {DestroyOther, 1},
                        {MakeMany, 1},   {Restart, 2},      {KillNext, 1},     {Nothing, 0},
                        {Nothing, 1},    {DestroyOther, 1}, {CompleteNext, 1}, {Nothing, 1},
                        {DestroyOwn, 1}, {Nothing, 1}};
  constexpr size_t kCount = std::size(steps);
  std::vector<GameObject*> objects;
  // Sized before any tween starts, since the completions reach into tweens and runs by index
  // through references.
  std::vector<Tween> tweens(kCount);
  std::vector<int> runs(kCount, 0);
  for (size_t k = 0; k < kCount; ++k) objects.push_back(createObject("o"));
  const ObjectRef destroyedOwn(objects[12]);
  GameObject* other = createObject("other");
  const ObjectRef otherRef(other);
  Tween otherTween = Tweens::moveY(other, 10, 1);
  GameObject* watched = createObject("watched");
  Tweens::moveY(watched, 10, 1).ease(Ease::Linear);
  std::vector<GameObject*> made;
  std::vector<Tween> madeTweens;
  for (size_t k = 0; k < kCount; ++k) {
    GameObject* o = objects[k];
    // All last 0.05 s, or three frames, so their completions fall in the same frame and act on one
    // another's tweens in table order.
    tweens[k] = Tweens::moveX(o, float(k), 0.05f).onComplete([&, k, o] {
      ++runs[k];
      switch (steps[k].action) {
        case Restart:
          // The second tween ends six frames after the first, at frame 9, well inside the 20
          // frames run below.
          Tweens::scale(o, 2, 0.1f).onComplete([&, k] { ++runs[k]; });
          break;
        case KillNext:
          tweens[k + 1].kill(false);
          break;
        case CompleteNext:
          tweens[k + 1].kill(true);
          break;
        case DestroyOwn:
          destroy(o);
          break;
        case DestroyOther:
          // Two entries take this action on the same object, so it goes through the reference,
          // which gives null once the object is gone.
          if (GameObject* g = otherRef.get()) destroy(g);
          break;
        case MakeMany:
          // Enough to move every array the completions are walking.
          for (int m = 0; m < 200; ++m) {
            made.push_back(createObject("made"));
            madeTweens.push_back(Tweens::moveX(made.back(), 1, 0.5f));
          }
          break;
        case Nothing:
          break;
      }
    });
  }
  // Seventeen frames after the shared ending: the restarts are done, while the 200 new tweens of
  // 0.5 s are still running, which the handle check needs.
  frames(20);
  for (size_t k = 0; k < kCount; ++k) EXPECT_EQ(runs[k], steps[k].runs) << "tween " << k;
  EXPECT_NEAR(objects[0]->localScale().x, 2, 1e-4);
  EXPECT_NEAR(objects[8]->position().x, 8, 1e-4);
  EXPECT_FALSE(otherTween.active());
  EXPECT_FALSE(destroyedOwn);
  EXPECT_NEAR(watched->position().y, 10 * 20 / 60.0f, 1e-3) << "untouched by the others";
  // A tween made there keeps its own handle: no slot was freed twice under it.
  std::set<std::pair<uint32_t, uint32_t>> handles;
  // Index and generation together identify a tween; if two tweens shared a slot, the set would
  // come out smaller than the list.
  for (const Tween& t : madeTweens) {
    EXPECT_TRUE(t.active());
    handles.insert({t.handle().index, t.handle().gen});
  }
  EXPECT_EQ(handles.size(), madeTweens.size());
  frames(30);
  for (GameObject* m : made) EXPECT_NEAR(m->position().x, 1, 1e-4);
  for (const Tween& t : madeTweens) EXPECT_FALSE(t.active());
}

TEST_F(TweenTest, ARestartInTheOldPlaceRunsAsItsOwnKindWithItsOwnSlot) {
  // A completion's next tween on a lone root takes the place the first leaves; what it keeps of
  // that place must still fit a kind that writes no placement, or a slot another kill freed.
  struct Restart {
    const char* name;
    // The first tween lasts three frames and the next, started from its completion, six.
    std::function<Tween(GameObject*)> first, next;
    // Whether the completion kills a tween elsewhere before it starts the next.
    bool killFirst;
    // Expected at the very end, after both tweens: a move followed by a fade must keep the x = 3
    // of the move and reach the alpha of the fade.
    Vec3 pos;
    float alpha;
  };
  const Restart cases[] = {
      {"move, then a fade",
       [](GameObject* o) { return Tweens::moveX(o, 3, 0.05f); },
       [](GameObject* o) { return Tweens::fade(o, 0, 0.1f); },
       false,
       {3, 0, 0},
       0},
      {"fade, then a move",
       [](GameObject* o) { return Tweens::fade(o, 0.5f, 0.05f); },
       [](GameObject* o) { return Tweens::moveX(o, 3, 0.1f); },
       false,
       {3, 0, 0},
       0.5f},
      {"a kill, then a move",
       [](GameObject* o) { return Tweens::moveX(o, 1, 0.05f); },
       [](GameObject* o) { return Tweens::moveY(o, 2, 0.1f).ease(Ease::Linear); },
       true,
       {1, 2, 0},
       1},
  };
  for (const Restart& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = createObject("o");
    auto* tint = o->addComponent<Tint>();
    GameObject* other = createObject("other");
    Tween victim = Tweens::moveY(other, 5, 2);
    int nextRuns = 0;
    Tween next;
    c.first(o).onComplete([&, o] {
      // Killing the victim just before the next tween is made frees another slot at the moment one
      // is needed, so the new tween must not end up with the wrong one.
      if (c.killFirst) victim.kill(false);
      next = c.next(o).onComplete([&] { ++nextRuns; });
    });
    // Three frames into the next tween's six, so it must still be active; the ten frames after
    // that see it finish.
    frames(6);
    EXPECT_TRUE(next.active());
    EXPECT_EQ(victim.active(), !c.killFirst);
    frames(10);
    EXPECT_EQ(nextRuns, 1);
    EXPECT_FALSE(next.active());
    EXPECT_NEAR(o->position().x, c.pos.x, 1e-4);
    EXPECT_NEAR(o->position().y, c.pos.y, 1e-4);
    EXPECT_NEAR(tint->c.a, c.alpha, 1e-4);
    destroy(o);
    destroy(other);
    frames(1);
  }
}

class SequenceTest : public TweenTest {
 protected:
  // Frames since the test began, as seen from inside a step.
  long frame() const { return Time::frameCount() - first_; }
  // The returned callback keeps a reference to the vector and to the fixture, so the vector has to
  // outlive the sequence or tween that calls it.
  std::function<void()> note(std::vector<long>& into) {
    return [this, &into] { into.push_back(frame()); };
  }
  // Each call makes a new object, so sequences started in one test do not share an owner and can
  // end separately.
  Holder* owner() { return createObject("owner")->addComponent<Holder>(); }

 private:
  // Taken when the fixture is built, so the first frame a test runs is numbered 1 whatever the
  // engine's count was.
  long first_ = Time::frameCount();
};

// The steps take 15, 6 and 30 frames: the calls come at 15 and 21, and the last move ends at 51.
// At frame 36 it is halfway from 3 to 5, although its tween was made while the object stood at 1.
TEST_F(SequenceTest, StepsFollowEachOtherOnTheSequenceClock) {
  GameObject* o = target();  // at x = 1
  std::vector<long> calls;
  Sequence seq = Tweens::sequence(owner())
                     .then(Tweens::moveX(o, 3, 0.25f).ease(Ease::Linear))
                     .call(note(calls))
                     .wait(0.1f)
                     .call(note(calls))
                     .then(Tweens::moveX(o, 5, 0.5f).ease(Ease::Linear));
  frames(14);
  EXPECT_TRUE(calls.empty());
  frames(1);
  EXPECT_EQ(calls, std::vector<long>{15}) << "a call runs in the frame its step is reached";
  EXPECT_NEAR(o->position().x, 3, 1e-4);
  frames(6);
  EXPECT_EQ(calls, (std::vector<long>{15, 21}));
  frames(15);
  EXPECT_NEAR(o->position().x, 4, 1e-3) << "the last step started from where the first ended";
  frames(15);
  EXPECT_NEAR(o->position().x, 5, 1e-4);
  EXPECT_FALSE(seq.active());
  EXPECT_EQ(Tweens::activeCount(), 0) << "the steps' tweens end with their sequence";
}

TEST_F(SequenceTest, AFrameThatEndsAStepHandsItsRestToTheNext) {
  // Steps of a frame and a half: a sequence ends two of them in three frames, while a chain of
  // completions rounds each up and takes four.
  GameObject* a = target();
  GameObject* b = target();
  std::vector<long> bySequence, byCompletions;
  // The first step ends halfway through frame 2 and the second gets the other half, so together
  // they end exactly with frame 3. In the chain each tween waits for a whole frame, two and two.
  Tweens::sequence(owner())
      .then(Tweens::moveX(a, 2, 0.025f))
      .then(Tweens::moveX(a, 3, 0.025f))
      .call(note(bySequence));
  auto done = note(byCompletions);
  Tweens::moveX(b, 2, 0.025f).onComplete([b, done] {
    Tweens::moveX(b, 3, 0.025f).onComplete(done);
  });
  frames(5);
  EXPECT_EQ(bySequence, std::vector<long>{3});
  EXPECT_EQ(byCompletions, std::vector<long>{4});
  EXPECT_NEAR(a->position().x, 3, 1e-4);
}

TEST_F(SequenceTest, MadeDuringTheTweenPassItStartsOnTheNextFrame) {
  GameObject* o = target();
  Holder* h = owner();
  std::vector<long> calls;
  // From a completion (frame 6) and from a call step (frame 12): each waits 0.1 s from the frame
  // after the one it was made in.
  Tweens::moveX(o, 2, 0.1f).onComplete(h, [&, h] {
    calls.push_back(frame());
    // A wait of 0.1 s is six frames. Had the frame in which it was made counted too, the calls
    // would come at 11 and 16 instead of 12 and 18.
    Tweens::sequence(h).wait(0.1f).call([&, h] {
      calls.push_back(frame());
      Tweens::sequence(h).wait(0.1f).call(note(calls));
    });
  });
  frames(20);
  EXPECT_EQ(calls, (std::vector<long>{6, 12, 18}));
}

TEST_F(SequenceTest, ATweenStepReadsItsStartWhenItsStepBegins) {
  GameObject* o = target();
  Tweens::sequence(owner()).wait(0.25f).then(Tweens::moveX(o, 5, 0.5f).ease(Ease::Linear));
  frames(10);
  o->setPosition({3, 1, 0});  // moved while the sequence waits
  // Five frames finish the wait of 15 and fifteen are half of the move: from 3 to 5 that is 4,
  // while a start read at creation would give 3.
  frames(5 + 15);
  EXPECT_NEAR(o->position().x, 4, 1e-3) << "halfway from where it was when its step began";
}

TEST_F(SequenceTest, EndsQuietlyWithItsOwnerOrAtAStepWhoseTweenIsGone) {
  bool ran = false;
  // All the cases below share this flag, so it must still be false at the very end; a late call
  // from an earlier sequence would show up in a later check.
  auto mark = [&ran] { ran = true; };

  // The owner goes: nothing more runs and the target stays where the step left it.
  GameObject* o = target();
  Holder* h = owner();
  Sequence seq = Tweens::sequence(h).then(Tweens::moveX(o, 5, 0.5f)).call(mark);
  frames(10);
  destroy(h);
  frames(1);
  const float x = o->position().x;
  frames(40);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(seq.active());
  EXPECT_FLOAT_EQ(o->position().x, x);
  EXPECT_EQ(Tweens::activeCount(), 0);

  // The current step's tween is killed with its target's tweens.
  GameObject* k = target();
  seq = Tweens::sequence(owner()).then(Tweens::moveX(k, 5, 0.5f)).call(mark);
  // True before any frame has run: a tween handed to a sequence already counts as being on its
  // target.
  EXPECT_TRUE(Tweens::isTweening(k));
  frames(10);
  // Only the step's tween is counted. The sequence is not a tween of k and ends because its
  // current step has lost its tween.
  EXPECT_EQ(Tweens::kill(k), 1);
  frames(40);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(seq.active());

  // A step whose tween was never made (no target) ends the chain there.
  bool before = false;
  // Steps ahead of the missing tween still run: the first call happens in the first frame, and the
  // sequence then ends without reaching the last one.
  seq = Tweens::sequence(owner())
            .call([&before] { before = true; })
            .then(Tweens::moveX(nullptr, 5, 0.5f))
            .call(mark);
  frames(1);
  EXPECT_TRUE(before);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(seq.active());

  // Killed by hand, or by the scene's kill of every tween.
  seq = Tweens::sequence(owner()).wait(0.1f).call(mark);
  seq.kill();
  Sequence other = Tweens::sequence(owner()).wait(0.1f).call(mark);
  // The sequence is only waiting and has no tween on an object, yet it must end with the others.
  Tweens::killAll();
  frames(20);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(other.active());
}

TEST_F(SequenceTest, LoopsRepeatTheStepsAndAnEndlessLoopOfNoTimeIsStopped) {
  GameObject* o = target();
  std::vector<long> runs;
  // One run is 3 frames of delay and 6 of scaling, so the calls fall at 9, 18 and 27; if the delay
  // applied to the first run alone, they would come at 9, 15 and 21.
  Sequence seq = Tweens::sequence(owner())
                     .then(Tweens::scale(o, 2, 0.1f).delay(0.05f))
                     .call(note(runs))
                     .loops(3);
  frames(40);
  EXPECT_EQ(runs, (std::vector<long>{9, 18, 27})) << "each run waits its step's delay again";
  EXPECT_FALSE(seq.active());

  // In this style the death test starts the test program again for its child process instead of
  // carrying on from a bare fork, which matters if other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LogCapture log;
  auto spin = [this] {
    // A call and a wait of 0 use up no time, so an endless loop of them could go round forever
    // within a single frame unless it is stopped.
    Tweens::sequence(owner()).call([] {}).wait(0).loops(-1);
    frames(1);
  };
  // In a debug build the statement has to die in a child process with this message. With NDEBUG it
  // simply runs in this process, which is why the log and the tween count can be checked only in
  // that case.
  EXPECT_DEBUG_DEATH(spin(), "steps take no time");
#ifdef NDEBUG
  EXPECT_TRUE(log.contains("tween: an endless sequence whose steps take no time is stopped"));
  EXPECT_EQ(Tweens::activeCount(), 0);
#endif
}

}  // namespace
}  // namespace hh::test
