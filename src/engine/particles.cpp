/*
 * Runs a particle emitter: spawns particles in bursts and at a steady rate, ages and moves them,
 * and tells objects when a particle enters one of their colliders. update() drives a frame in a
 * set order: living particles advance first, then new ones are emitted, then hits are delivered.
 * play() and stop() mostly set flags that emitFor() consumes, so emission happens in the next
 * update and not inside the call. After emission ends, playing_ stays true until the last particle
 * is gone.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "platform/collider.h"
#include "platform/random.h"
#include "platform/time.h"

namespace hh {

namespace {
// Absorbs the rounding of summed frame times so a 1 s cycle at 10/s gives exactly 10 particles.
constexpr float kSlack = 1e-4f;
constexpr float kMinDuration = 1e-3f;
// Bounds the cycles one long frame can run through.
constexpr int kMaxCyclesPerFrame = 64;
constexpr size_t kInitialReserve = 64;
}  // namespace

Color ParticleSystem::drawColor(const Particle& p) const {
  Color c = p.color;
  // Fades linearly with age: at age 0.5 of a life of 2, alpha is multiplied by 0.75.
  if (fadeOut && p.life > 0) c.a *= std::clamp(1.0f - p.age / p.life, 0.0f, 1.0f);
  return c;
}

void ParticleSystem::awake() {
  particles_.reserve(std::min<size_t>(kInitialReserve, size_t(std::max(0, maxParticles))));
  if (playOnAwake) play();
}

void ParticleSystem::play() {
  emitting_ = true;
  burstDue_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  playing_ = true;
}

void ParticleSystem::stop(bool clear) {
  emitting_ = false;
  burstDue_ = false;
  if (clear) particles_.clear();
  playing_ = !particles_.empty();
}

void ParticleSystem::emit(int n) {
  const GameObject* o = gameObject();
  if (!o || n <= 0) return;
  const int room = std::max(0, maxParticles - int(particles_.size()));
  // Particles beyond the free room are dropped, not queued: emitFor() lowers its debt by the full
  // request either way.
  n = std::min(n, room);
  const Vec2 origin = o->position().xy();
  // A speedMax below speed collapses the range to speed itself.
  const float hi = std::max(speed, speedMax);
  for (int i = 0; i < n; ++i) {
    Particle p;
    // The spread is centred on direction: 90 with a spread of 30 gives angles from 75 to 105
    // degrees.
    const float angle = (direction + Random::range(-0.5f * spread, 0.5f * spread)) * kDegToRad;
    const float v = Random::range(speed, hi);
    p.pos = origin;
    p.vel = {std::cos(angle) * v, std::sin(angle) * v};
    p.life = lifetime;
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    return p.age >= p.life;
  });
  for (Particle& p : particles_) {
    p.vel = p.vel + gravity * dt;
    p.pos = p.pos + p.vel * dt;
    p.size = lerp(startSize, endSize, p.life > 0 ? p.age / p.life : 1);
  }
}

void ParticleSystem::emitFor(float dt) {
  const float cycle = std::max(duration, kMinDuration);
  float left = dt;
  for (int pass = 0; emitting_ && pass < kMaxCyclesPerFrame; ++pass) {
    if (burstDue_) {
      emit(burst);
      burstDue_ = false;
    }
    const float span = std::min(left, cycle - cycleTime_);
    cycleTime_ += span;
    left -= span;
    emitDebt_ += rate * span;
    // The fraction carries over: rate 10 over 0.25 s owes 2.5, so two are emitted and 0.5 stays
    // owed.
    const int whole = int(std::floor(emitDebt_ + kSlack));
    if (whole > 0) {
      emit(whole);
      emitDebt_ = std::max(0.0f, emitDebt_ - float(whole));
    }
    if (cycleTime_ + kSlack < cycle) break;
    if (!looping) {
      emitting_ = false;
      break;
    }
    cycleTime_ = 0;
    burstDue_ = true;
    // With no time left, the next cycle's burst waits for the next frame.
    if (left <= kSlack) break;
  }
}

void ParticleSystem::deliverHits() {
  GameObject* self = gameObject();
  if (!self) return;
  const ObjectRef selfRef(self);
  PhysicsSystem* physics = PhysicsSystem::current();
  if (!physics) return;
  // Handles of the components to tell, gathered first: handlers may add or remove components.
  static thread_local std::vector<Handle> notify;
  static thread_local std::vector<Collider2D*> hits;
  // Indexed, not iterated: a handler that calls emit() can grow particles_ and move its storage.
  for (size_t i = 0; i < particles_.size(); ++i) {
    hits.clear();
    physics->overlapPointAll(particles_[i].pos, hits);
    // The collider last reported for this particle. While the particle stays in it, entering a
    // second, overlapping collider is not reported.
    const Handle was = particles_[i].inside;
    bool still = false;
    for (Collider2D* c : hits) still = still || c->handle() == was;
    if (still) continue;
    Collider2D* entered = hits.empty() ? nullptr : hits.front();
    particles_[i].inside = entered ? entered->handle() : Handle{};
    if (!entered) continue;
    GameObject* target = entered->gameObject();
    if (!target || target->destroyed()) continue;
    notify.clear();
    for (auto& c : target->components()) notify.push_back(c->handle());
    for (Handle h : notify) {
      Component* c = detail::resolveComponent(h);
      GameObject* sys = selfRef.get();
      if (!sys) return;
      if (c && c->isActiveAndEnabled()) c->onParticleHit(*sys);
    }
    // A handler may have cleared or stopped this system.
    if (i >= particles_.size()) break;
  }
}

void ParticleSystem::update() {
  const float dt = Time::deltaTime();
  simulate(dt);
  if (emitting_) emitFor(dt);
  if (sendCollisions) deliverHits();
  playing_ = emitting_ || !particles_.empty();
}

}  // namespace hh
