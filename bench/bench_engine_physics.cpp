// Physics benchmarks: one contact step over many colliders spread across a play area.
//
// Colliders are mixed boxes, circles and hexagons, a fifth of them triggers, each object drifting
// a little every step and bouncing inside a 40 x 20 area. Every object carries a behaviour that
// counts its contact notices, so delivery is part of the cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"

namespace hh {
namespace {

constexpr float kWidth = 40, kHeight = 20;

struct ContactCounter : Component {
  long notices = 0;
  void onContactBegin(Collider2D&) override { ++notices; }
  void onContactStay(Collider2D&) override { ++notices; }
  void onContactEnd(Collider2D&) override { ++notices; }
};

// The velocity is in units per step, not per second. The object pointer does not own; the
// benchmarks declare their Engine before the movers, so the list goes first.
struct Mover {
  GameObject* object;
  Vec2 velocity;
};

std::vector<Mover> setUpColliders(int n) {
  // A fixed seed gives the same colliders for the same n, which keeps BM_ContactStep and
  // BM_PlainSweep comparable. The layout depends on the order of the Random calls, so one more
  // draw shifts everything after it.
  Random::seed(7);
  std::vector<Mover> movers;
  movers.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    GameObject* o = createObject("c");
    o->setPosition({Random::range(0.0f, kWidth), Random::range(0.0f, kHeight)});
    Collider2D* c = nullptr;
    const float size = Random::range(0.3f, 1.0f);
    switch (i % 5) {
      case 0:
      case 1: {
        auto* b = o->addComponent<BoxCollider2D>();
        b->size = {size, size * 0.7f};
        // Half of the boxes from case 0 are turned, so that rotated boxes are in the mix too.
        if (i % 10 == 0) o->setRotation(Random::range(0.0f, 90.0f));
        c = b;
        break;
      }
      case 2:
      case 3: {
        auto* k = o->addComponent<CircleCollider2D>();
        k->radius = size * 0.5f;
        c = k;
        break;
      }
      default: {
        auto* p = o->addComponent<PolygonCollider2D>();
        for (int v = 0; v < 6; ++v) {
          // Corners lie 60 degrees apart, counter-clockwise, on a circle of radius size / 2: for
          // size 1 the first is (0.5, 0) and the second about (0.25, 0.433).
          const float a = float(v) * kPi / 3;
          p->points.push_back({std::cos(a) * size * 0.5f, std::sin(a) * size * 0.5f});
        }
        c = p;
        break;
      }
    }
    // The whole `||` is the condition of the `?:`. Two of the five cases toss a coin, which makes
    // 2/5 * 1/2, or one in five, triggers on average; the other cases draw no random number.
    c->isTrigger = i % 5 == 1 || i % 5 == 3 ? Random::value() < 0.5f : false;
    o->addComponent<ContactCounter>();
    const float angle = Random::range(0.0f, 2 * kPi);
    // The speed is 0.02 per step in whatever direction, so crossing the full width of 40 takes at
    // least 2000 steps.
    movers.push_back({o, {std::cos(angle) * 0.02f, std::sin(angle) * 0.02f}});
  }
  return movers;
}

// A position past an edge is still stored and only the velocity turns, so the object may sit up to
// one step outside: from 39.99 it goes to 40.01, flips, and comes back to 39.99.
void drift(std::vector<Mover>& movers) {
  for (Mover& m : movers) {
    Vec3 p = m.object->localPosition();
    p.x += m.velocity.x;
    p.y += m.velocity.y;
    if (p.x < 0 || p.x > kWidth) m.velocity.x = -m.velocity.x;
    if (p.y < 0 || p.y > kHeight) m.velocity.y = -m.velocity.y;
    m.object->setLocalPosition(p);
  }
}

void BM_ContactStep(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  std::vector<Mover> movers = setUpColliders(n);
  PhysicsSystem& physics = *engine.subsystem<PhysicsSystem>();
  // Lets the contacts of the starting layout begin before timing, so the measured steps see mostly
  // running contacts instead of a first step in which every overlap is new.
  for (int i = 0; i < 60; ++i) {
    drift(movers);
    physics.fixedStep();
  }
  long steps = 0;
  double contacts = 0;
  for (auto _ : state) {
    drift(movers);
    physics.fixedStep();
    // Summed over the steps and divided at the end, as the number of contacts changes while the
    // objects drift.
    contacts += double(physics.contactCount());
    ++steps;
  }
  state.counters["ns_per_collider"] = benchmark::Counter(
      double(n) * double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["contacts"] = contacts / double(steps);
  state.counters["colliders"] = n;
}
BENCHMARK(BM_ContactStep)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Pointer and particle routing ask for the colliders under a point many times a frame.
// The baseline of the contact figures: a plain sort-and-sweep over the same colliders' bounding
// boxes, counting overlapping pairs, with no shapes, notices or bookkeeping.
void BM_PlainSweep(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  std::vector<Mover> movers = setUpColliders(n);
  struct Box {
    float minX, minY, maxX, maxY;
  };
  std::vector<float> radius;
  // Half the longer side of each collider's bounds, taken once, which works because drifting moves
  // objects without turning or resizing them. A 1 x 0.7 box gets radius 0.5 and so a 1 x 1 square,
  // which can overlap more than the real shape does.
  for (const Mover& m : movers) {
    const Collider2D* c = m.object->getComponent<Collider2D>();
    const Rect r = c->bounds();
    const Vec2 s = r.size();
    radius.push_back(std::max(s.x, s.y) * 0.5f);
  }
  std::vector<Box> boxes(movers.size());
  long steps = 0;
  double pairs = 0;
  for (auto _ : state) {
    drift(movers);
    // Refilled in mover order on each step, so the sort below may shuffle the boxes without
    // upsetting the match between radius[i] and movers[i].
    for (size_t i = 0; i < movers.size(); ++i) {
      const Vec3 p = movers[i].object->localPosition();
      boxes[i] = {p.x - radius[i], p.y - radius[i], p.x + radius[i], p.y + radius[i]};
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& a, const Box& b) { return a.minX < b.minX; });
    long found = 0;
    // With the boxes sorted by left edge, the inner loop can stop at the first one starting beyond
    // box i, since later ones start no further left. If box i spans 2 to 3, one starting at 2.5 is
    // compared in y and one at 3.1 ends the search. Touching edges count as overlap.
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size() && boxes[j].minX <= boxes[i].maxX; ++j)
        found += boxes[j].minY <= boxes[i].maxY && boxes[i].minY <= boxes[j].maxY;
    benchmark::DoNotOptimize(found);
    pairs += double(found);
    ++steps;
  }
  state.counters["ns_per_collider"] = benchmark::Counter(
      double(n) * double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pairs"] = pairs / double(steps);
}
BENCHMARK(BM_PlainSweep)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_OverlapPoint(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  // The returned list is dropped, but a Mover only points at its object, so the colliders remain.
  setUpColliders(n);
  long queries = 0;
  size_t hits = 0;
  for (auto _ : state) {
    // Walks 40 whole-number points, (0, 0) to (39, 19) with y = x mod 20, and then repeats them.
    const Vec2 p{float(queries % 40), float(queries % 20)};
    hits += Physics2D::overlapPointAll(p).size();
    ++queries;
  }
  benchmark::DoNotOptimize(hits);
  // Divides each query by all n colliders, not by those hit, so a query that skips far colliders
  // shows a small figure.
  state.counters["ns_per_collider"] = benchmark::Counter(
      double(n) * double(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OverlapPoint)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hh
