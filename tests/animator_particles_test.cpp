// Animation controllers and particle systems on the headless clock.

#include <cmath>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/time.h"
#include "test_util.h"

namespace hh::test {
namespace {

// Steps the engine frame by frame and compares animator poses and particle states with values
// worked out by hand, at 60 frames to the second. The animator tests share a fixture whose truck
// already holds three states, and they switch, extend or retime those states before running
// frames. The particle tests configure a fresh system before its first frame, because that frame
// releases the burst. Expected numbers therefore depend on the exact frame counts, so changing a
// count means recalculating the checks after it.
constexpr float kEps = 1e-3f;

AnimTrack track(std::string path, AnimProperty p, std::vector<AnimKey> keys) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = p;
  t.keys = std::move(keys);
  return t;
}

// Leaves events and next untouched; tests that need them fill them in on the returned state or
// through the animator's list.
AnimState state(std::string name, float length, bool loop, std::vector<AnimTrack> tracks = {}) {
  AnimState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.tracks = std::move(tracks);
  return s;
}

class AnimatorTest : public EngineTest {
 protected:
  // A truck whose body slides, fades and swaps its sprite over one second.
  AnimatorTest() {
    truck = createObject("truck");
    body = createObject("body", truck);
    bodySprite = body->addComponent<SpriteRenderer>();
    bodySprite->sprite = "a";
    anim = truck->addComponent<Animator>();
    // Order matters: the first state runs without any play() call, is the one reset() returns to,
    // and is addressed as states[0] below.
    anim->states.push_back(
        state("drive", 1, false,
              {track("", AnimProperty::PosX, {{0, 0, ""}, {1, 2, ""}}),
               track("body", AnimProperty::Alpha, {{0, 1, ""}, {0.5f, 0, ""}}),
               track("body", AnimProperty::Sprite, {{0, 0, "a"}, {0.5f, 0, "b"}})}));
    anim->states.push_back(
        state("bounce", 1, true, {track("", AnimProperty::PosY, {{0, 0, ""}, {1, 4, ""}})}));
    // Has no tracks, so entering it leaves the truck as the previous state posed it.
    anim->states.push_back(state("idle", 1, true));
  }

  GameObject* truck;
  GameObject* body;
  SpriteRenderer* bodySprite;
  Animator* anim;
};

TEST_F(AnimatorTest, KeyframedStateSamplesPositionAlphaAndSpriteAtKnownTimes) {
  struct Sample {
    long framesTotal;
    float x, alpha;
    const char* sprite;
  };
  // Position is 2t and alpha is 1 - 2t until 0.5 s, while the sprite switches at its key without
  // blending. At 27 frames, t = 0.45 gives x 0.9, alpha 0.1 and still "a". No sample sits on the
  // 0.5 s key, where rounding could pick either sprite.
  const std::vector<Sample> samples = {
      {15, 0.5f, 0.5f, "a"},  // 0.25 s
      {27, 0.9f, 0.1f, "a"},  // 0.45 s
      {33, 1.1f, 0.0f, "b"},  // 0.55 s
      {45, 1.5f, 0.0f, "b"},  // 0.75 s
      {90, 2.0f, 0.0f, "b"},  // past the end of a non-looping state: held on its last frame
  };
  long done = 0;
  for (const Sample& s : samples) {
    // Totals are cumulative, so only the difference is run (15, 12, 6, 12, 45), and rows must stay
    // in ascending order.
    frames(s.framesTotal - done);
    done = s.framesTotal;
    SCOPED_TRACE(done);
    EXPECT_EQ(anim->currentState(), "drive");
    EXPECT_NEAR(truck->localPosition().x, s.x, kEps);
    EXPECT_NEAR(bodySprite->tint.a, s.alpha, kEps);
    EXPECT_EQ(bodySprite->sprite, s.sprite);
  }
  // 1.5 s have passed, but the time of a non-looping state stops at its length.
  EXPECT_NEAR(anim->stateTime(), 1, kEps);
}

TEST_F(AnimatorTest, LoopingWrapsAndNonLoopingGoesToNext) {
  anim->play("bounce");
  frames(75);  // 1.25 s
  EXPECT_EQ(anim->currentState(), "bounce");
  // 1.25 s wraps at length 1 to 0.25 s, where y is 4 * 0.25 = 1.
  EXPECT_NEAR(anim->stateTime(), 0.25f, kEps);
  EXPECT_NEAR(truck->localPosition().y, 1, kEps);

  anim->states[0].next = "idle";
  anim->play("drive");
  frames(54);  // 0.9 s
  EXPECT_EQ(anim->currentState(), "drive");
  // Brings the total to 1.1 s, past the end of "drive". The x of 2 checked below is its last pose,
  // which "idle" doesn't overwrite.
  frames(12);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_NEAR(truck->localPosition().x, 2, kEps);
}

TEST_F(AnimatorTest, PlayRestartsResetReturnsToTheFirstStateAndUnknownNamesAreLogged) {
  frames(30);
  EXPECT_NEAR(truck->localPosition().x, 1, kEps);
  // Playing the state that is already current rewinds it, and the first pose is applied at once:
  // no frame runs before these checks.
  anim->play("drive");
  EXPECT_EQ(anim->stateTime(), 0);
  EXPECT_NEAR(truck->localPosition().x, 0, kEps);
  EXPECT_EQ(bodySprite->sprite, "a");

  anim->play("bounce");
  frames(20);
  anim->reset();
  EXPECT_EQ(anim->currentState(), "drive");
  EXPECT_EQ(anim->stateTime(), 0);

  Log::setEcho(false);
  LogCapture log;
  anim->play("no such state");
  // Restored ahead of the assertions, since a failing ASSERT_EQ leaves the test early and would
  // keep the echo off.
  Log::setEcho(true);
  EXPECT_EQ(anim->currentState(), "drive");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("no such state"), std::string::npos);
}

TEST_F(AnimatorTest, ScaledTimeSpeedAndDisablingControlTheClock) {
  anim->speed = 2;
  frames(15);
  EXPECT_NEAR(anim->stateTime(), 0.5f, kEps);
  anim->setEnabled(false);
  frames(15);
  EXPECT_NEAR(anim->stateTime(), 0.5f, kEps);
  anim->setEnabled(true);
  Time::setTimeScale(0);
  frames(15);
  EXPECT_NEAR(anim->stateTime(), 0.5f, kEps);
  Time::setTimeScale(1);
  // Speed is still 2, so 3 frames (0.05 s) add 0.1 s to the 0.5 s kept through the disabled and
  // zero-scale stretches.
  frames(3);
  EXPECT_NEAR(anim->stateTime(), 0.6f, kEps);
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  struct Case {
    const char* label;
    float length;
    bool loop;
    float eventTime;
    double seconds;
    int expected;
  };
  // A looping event recurs every length: 0.25, 0.75 and 1.25 s give 3 within 1.6 s, while an event
  // at 0 also fires on entry, giving 0, 0.5, 1.0 and 1.5.
  const std::vector<Case> cases = {
      {"middle of a loop", 0.5f, true, 0.25f, 1.6, 3},
      {"start of a loop", 0.5f, true, 0.0f, 1.6, 4},
      {"once in a non-looping state", 0.5f, false, 0.25f, 1.6, 1},
      {"the very end of a non-looping state, held afterwards", 0.5f, false, 0.5f, 1.6, 1},
      {"not yet reached", 1.0f, false, 0.9f, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int fired = 0;
    AnimState s = state("evented", c.length, c.loop);
    // The handler refers to this iteration's counter, so the state is taken off the list before
    // the counter goes out of scope. That also keeps the name unique for the next case.
    s.events.push_back({c.eventTime, [&fired] { ++fired; }});
    anim->states.push_back(std::move(s));
    anim->play("evented");
    seconds(c.seconds);
    EXPECT_EQ(fired, c.expected);
    anim->states.pop_back();
    anim->play("idle");
  }
}

TEST_F(AnimatorTest, AnEventMayStartAnotherState) {
  AnimState s = state("honk", 1, true);
  s.events.push_back({0.5f, [this] { anim->play("bounce"); }});
  anim->states.push_back(std::move(s));
  anim->play("honk");
  frames(40);
  EXPECT_EQ(anim->currentState(), "bounce");
  // The switch comes at 30 of the 40 frames, leaving 10 for "bounce". The tolerance is a little
  // over one frame, so it may start a frame earlier or later.
  EXPECT_NEAR(anim->stateTime(), 10.0f / 60.0f, 0.02f);
}

TEST_F(AnimatorTest, EventHandlersMayGrowTheStateList) {
  int late = 0;
  AnimState s = state("grow", 1, false);
  // Growing the list may move the running state in memory while its events are being handled. The
  // second event, due at the same time, must still fire exactly once.
  s.events.push_back({0.2f, [this] {
                        for (int i = 0; i < 16; ++i)
                          anim->states.push_back(state("extra" + std::to_string(i), 1, true));
                      }});
  s.events.push_back({0.2f, [&late] { ++late; }});
  anim->states.push_back(std::move(s));
  anim->play("grow");
  frames(30);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(anim->currentState(), "grow");
  // The last of the 16 added states, so finding it shows that the whole batch arrived.
  anim->play("extra15");
  EXPECT_EQ(anim->currentState(), "extra15");
}

// ---- particles ----

class ParticleTest : public EngineTest {
 protected:
  ParticleSystem* system(Vec2 at = {0, 0}) {
    GameObject* o = createObject("fx");
    o->setPosition(at);
    auto* ps = o->addComponent<ParticleSystem>();
    // Outlives the emission tests, the longest of which runs 2 s, so their particle counts equal
    // the number emitted. Tests about ageing set a shorter life.
    ps->lifetime = 10;
    return ps;
  }
};

TEST_F(ParticleTest, EmissionCountsFollowBurstRateCyclesAndTheCap) {
  struct Case {
    const char* label;
    int burst;
    float rate;
    bool looping;
    float duration;
    int maxParticles;
    long frames;
    int expected;
    bool emitting;
  };
  // Looping for 90 frames gives bursts at 0 and 1 s (10) plus 1.5 s at rate 10 (15), so 25. With
  // 0.5 s cycles, 61 frames just pass the third cycle start: 3 * 4 = 12. The cap row would reach
  // 30 without its limit of 8.
  const std::vector<Case> cases = {
      {"first frame: the burst", 5, 10, false, 1, 500, 1, 5, true},
      {"one cycle: burst plus rate", 5, 10, false, 1, 500, 60, 15, false},
      {"a single cycle stops emitting", 5, 10, false, 1, 500, 120, 15, false},
      {"looping: a burst at each cycle start", 5, 10, true, 1, 500, 90, 25, true},
      {"bursts only", 4, 0, true, 0.5f, 500, 61, 12, true},
      {"the cap", 5, 10, true, 1, 8, 120, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ParticleSystem* ps = system();
    ps->burst = c.burst;
    ps->rate = c.rate;
    ps->looping = c.looping;
    ps->duration = c.duration;
    ps->maxParticles = c.maxParticles;
    frames(c.frames);
    EXPECT_EQ(ps->particleCount(), c.expected);
    EXPECT_EQ(ps->isEmitting(), c.emitting);
    // Holds even for finished cycles, because living particles keep a system playing after
    // emission ends.
    EXPECT_TRUE(ps->isPlaying());
    destroy(ps->gameObject());
    frames(1);
  }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  auto run = [this] {
    // Reseeding inside the run makes both runs draw the same random speeds and angles, so
    // positions can be compared exactly.
    Random::seed(99);
    ParticleSystem* ps = system();
    ps->burst = 6;
    ps->speed = 1;
    ps->speedMax = 3;
    ps->spread = 90;
    frames(20);
    std::vector<Vec2> pos;
    for (const Particle& p : ps->particles()) pos.push_back(p.pos);
    destroy(ps->gameObject());
    frames(1);
    return pos;
  };
  const std::vector<Vec2> first = run();
  // Six from the burst and three from the default rate over 20 frames.
  ASSERT_EQ(first.size(), 6u + 3u);
  EXPECT_EQ(run(), first);
}

TEST_F(ParticleTest, ParticlesMoveInTheConeUnderGravityAndChangeSizeAndColour) {
  ParticleSystem* ps = system({1, 1});
  ps->rate = 0;
  ps->burst = 20;
  ps->looping = false;
  ps->direction = 0;
  ps->spread = 20;
  ps->speed = 1;
  ps->speedMax = 3;
  ps->lifetime = 1;
  ps->startSize = 0.2f;
  ps->endSize = 1.0f;
  ps->startColor = {0.2f, 0.4f, 0.6f, 0.8f};
  frames(1);
  ASSERT_EQ(ps->particleCount(), 20);
  for (const Particle& p : ps->particles()) {
    // A particle isn't moved in the frame that emits it, so it still sits at the system's
    // position.
    EXPECT_EQ(p.pos, (Vec2{1, 1}));
    const float angle = std::atan2(p.vel.y, p.vel.x) / kDegToRad;
    // Spread is the full width of the cone, so 20 degrees allows 10 on either side of the
    // direction.
    EXPECT_LE(std::abs(angle), 10 + kEps);
    EXPECT_GE(p.vel.length(), 1 - kEps);
    EXPECT_LE(p.vel.length(), 3 + kEps);
    EXPECT_EQ(p.color, ps->startColor);
    EXPECT_EQ(ps->drawColor(p), ps->startColor);
  }
  // Set only after the launch velocities were checked. The particle is then copied, as the coming
  // frames change it.
  ps->gravity = {0, -10};
  const Particle before = ps->particles()[0];
  frames(30);  // 0.5 s
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.vel.y, before.vel.y - 5, kEps);
  EXPECT_NEAR(p.pos.x, before.pos.x + before.vel.x * 0.5f, kEps);
  // Half of the 1 s life has passed: size is 0.2 + 0.8 * 0.5 = 0.6, and alpha fades from 0.8 to
  // 0.4 while red stays.
  EXPECT_NEAR(p.size, 0.6f, kEps);
  EXPECT_NEAR(ps->drawColor(p).a, 0.4f, kEps);
  EXPECT_EQ(ps->drawColor(p).r, 0.2f);
  ps->fadeOut = false;
  EXPECT_EQ(ps->drawColor(p).a, 0.8f);
}

TEST_F(ParticleTest, StopKeepsPlayingUntilTheLastParticleDies) {
  ParticleSystem* ps = system();
  ps->rate = 0;
  ps->burst = 3;
  ps->lifetime = 0.5f;
  frames(1);
  ASSERT_EQ(ps->particleCount(), 3);
  ps->stop();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  frames(15);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 3);
  // 32 frames in all, about 0.53 s, which is past the 0.5 s lifetime.
  frames(16);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);

  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 3);
  // Passing true also removes the living particles at once, so playing ends without waiting for
  // them.
  ps->stop(true);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  frames(10);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlay) {
  GameObject* o = createObject("fx");
  // Kept inactive while the flag is set, so the system is configured before its object becomes
  // active.
  o->setActive(false);
  auto* ps = o->addComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->burst = 2;
  o->setActive(true);
  frames(10);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->play();
  frames(1);
  // A lower bound, as the rate keeps its default and may add to the burst of 2.
  EXPECT_GE(ps->particleCount(), 2);
}

struct HitCounter : Component {
  int hits = 0;
  std::string lastSystem;
  void onParticleHit(GameObject& system) override {
    ++hits;
    lastSystem = system.name();
  }
};

TEST_F(ParticleTest, AParticleEnteringATriggerNotifiesOncePerEntry) {
  GameObject* wall = createObject("wall");
  wall->setPosition({0, 2, 0});
  auto* box = wall->addComponent<BoxCollider2D>();
  box->isTrigger = true;
  // Centred on y = 2 with height 1, the box spans 1.5 to 2.5, which at 4 units/s gives the times
  // noted below.
  box->size = {2, 1};
  auto* counter = wall->addComponent<HitCounter>();
  auto* muted = wall->addComponent<HitCounter>();
  muted->setEnabled(false);

  // Two particles straight up at 4 units/s: inside the box from 0.375 s to 0.625 s.
  ParticleSystem* ps = system();
  ps->rate = 0;
  ps->burst = 2;
  ps->looping = false;
  ps->spread = 0;
  ps->speed = ps->speedMax = 4;
  ps->lifetime = 2;
  ps->sendCollisions = true;
  frames(30);  // 0.5 s: both inside
  // One hit per particle, although both have spent several frames inside.
  EXPECT_EQ(counter->hits, 2);
  EXPECT_EQ(counter->lastSystem, "fx");
  frames(30);  // out again
  EXPECT_EQ(counter->hits, 2);
  EXPECT_EQ(muted->hits, 0);

  // Without collisions switched on nothing is sent.
  ParticleSystem* quiet = system();
  quiet->rate = 0;
  quiet->burst = 1;
  quiet->spread = 0;
  quiet->speed = quiet->speedMax = 4;
  // About 0.67 s, long enough for the particle to cross the whole box.
  frames(40);
  EXPECT_EQ(counter->hits, 2);
}

}  // namespace
}  // namespace hh::test
