#pragma once
// Particle systems with simple emission. A system with `sendCollisions` tells the components of a
// collider's object (onParticleHit) when one of its particles enters that collider.

#include <string>
#include <vector>

#include "platform/object.h"

namespace hh {

struct Particle {
  Vec2 pos, vel;
  float age = 0, life = 1, size = 0.2f, rotation = 0;
  Color color;
  Handle inside;  // collider the particle is in, for enter notices
};

class ParticleSystem : public Component {
 public:
  std::string sprite = "fx/particle_dot";
  bool playOnAwake = true;
  bool looping = true;
  float duration = 1;  // seconds of emission per cycle
  float rate = 10;     // particles per second
  int burst = 0;       // particles at the start of each cycle
  float speed = 2, speedMax = 2;
  float lifetime = 1;
  float direction = 90;  // world degrees, 0 = +x
  float spread = 30;     // full cone angle, degrees
  Vec2 gravity{0, 0};
  float startSize = 0.2f, endSize = 0.2f;
  Color startColor{1, 1, 1, 1};
  bool fadeOut = true;
  int maxParticles = 500;
  bool sendCollisions = false;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  void play();
  void stop(bool clear = false);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Whether new particles are still being emitted (isPlaying also covers the living ones).
  bool isEmitting() const { return emitting_; }
  // A particle's colour as drawn: its start colour, fading out over its life when fadeOut is on.
  Color drawColor(const Particle& p) const;

  void awake() override;
  void update() override;

 private:
  void emit(int n);
  void simulate(float dt);
  void emitFor(float dt);
  void deliverHits();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDue_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
};

}  // namespace hh
