// Engine benchmarks: one frame's update of many tweens and delayed calls.
//
// A counting allocator wraps operator new; every benchmark reports the allocations made per
// frame once warmed up (AllocsPerFrame), which must be 0 for the tween and delayed-call updates.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/tween_manager.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace {
// Atomic because any thread may allocate; relaxed order is enough for a plain count. It is
// constant-initialised, so allocations made by other static initialisers find it ready.
std::atomic<long> gAllocs{0};
}

// malloc may return null for a size of 0, which would be taken for running out of memory, hence
// the minimum of one byte. The news here use malloc and the deletes free, and they must change
// together. The overloads for over-aligned types are not replaced here, so this count leaves them
// out.
void* operator new(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace hh {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Restarts a finite tween from its completion callback, so completions happen every frame.
void chain(GameObject* o, int kind, float seconds) {
  ObjectRef ref(o);
  Tween t;
  const float s = seconds;
  // The kind stays the same along a chain, so an object keeps repeating one sort of tween. The
  // target flips on the current value, so each restart has a distance to cover: an object at x = 5
  // heads for -5, and the next tween heads for 5 again.
  switch (kind % 4) {
    case 0:
      t = Tweens::moveX(o, o->position().x > 0 ? -5.0f : 5.0f, s);
      break;
    case 1:
      t = Tweens::scale(o, o->localScale().x > 1 ? 0.5f : 1.5f, s);
      break;
    case 2:
      t = Tweens::rotate(o, o->rotation() > 0 ? -90.0f : 90.0f, s);
      break;
    default:
      t = Tweens::jump(o, {o->position().x, 0, 0}, 1.0f, 1, s);
      break;
  }
  // The callback keeps an ObjectRef instead of the raw pointer and looks the object up when it
  // runs; if that yields null, the chain simply ends.
  t.onComplete([ref, kind, s] {
    if (GameObject* g = ref.get()) chain(g, kind, s);
  });
}

// Starts one tween on each of n new objects, a fifth of them in each case below. Cases 0 to 2 loop
// without end; the last two restart through chain. The kinds vary there because 5 and 4 share no
// factor: i = 3, 8, 13, 18 give kinds 3, 0, 1, 2.
void setUpTweens(int n) {
  for (int i = 0; i < n; ++i) {
    GameObject* o = createObject("t");
    o->setPosition({float(i % 100) * 0.1f, 0, 0});
    switch (i % 5) {
      case 0:
        Tweens::move(o, {3, 2, 0}, 1.0f).loops(-1, LoopType::Yoyo);
        break;
      case 1:
        Tweens::localMoveY(o, 4, 0.7f).ease(Ease::Linear).loops(-1);
        break;
      case 2:
        Tweens::scale(o, 2, 0.9f).ease(Ease::InQuint).loops(-1, LoopType::Yoyo);
        break;
      // Short finite tweens whose completion starts the next: callbacks fire every frame.
      case 3:
        // Durations run from 0.05 to 0.11 s, about 3 to 7 frames, so the completions of different
        // objects do not all fall in the same frame.
        chain(o, i, 0.05f + 0.01f * float(i % 7));
        break;
      default:
        chain(o, i + 1, 0.3f);
        break;
    }
  }
}

void BM_TweenFrame(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  // Reserved before any tween exists, at twice the one running tween per object that setUpTweens
  // starts.
  engine.tweens().reserve(size_t(n) * 2);
  setUpTweens(n);
  // 120 frames are two seconds, longer than the longest tween here (1 s), so loops have wrapped
  // and chains have restarted before allocations are counted.
  for (int i = 0; i < 120; ++i) engine.tweens().update(float(kFrame), float(kFrame));
  const long before = gAllocs.load();
  long frames = 0;
  for (auto _ : state) {
    engine.tweens().update(float(kFrame), float(kFrame));
    ++frames;
  }
  // Read before the counters are filled in, because adding a named counter can itself allocate.
  const long allocs = gAllocs.load() - before;
  state.counters["AllocsPerFrame"] = double(allocs) / double(frames);
  // The rate is tweens updated per second, and inverting it gives seconds per tween: 1000 tweens
  // over 1000 frames in 0.01 s come to 1e-8 s, which is 10 ns.
  state.counters["ns_per_tween"] = benchmark::Counter(
      double(n) * double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["tweens"] = n;
  // Hands n to the complexity fit asked for at registration, which checks that the cost grows
  // linearly.
  state.SetComplexityN(n);
}
BENCHMARK(BM_TweenFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(64000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The baseline of the tween figures: the same mix of moves, scales and restarts as a plain
// struct-of-arrays loop over dense transforms, with no objects, handles or callbacks.
struct PlainTweens {
  // Parallel arrays: index i in each of these, down to `axes`, describes one tween, so `add` must
  // push to all of them. `transforms` is separate; the caller sizes it to cover each target index
  // before `update` runs.
  std::vector<float> fromX, fromY, fromZ, toX, toY, toZ, elapsed, invDuration, duration;
  std::vector<int> target;
  std::vector<unsigned char> ease, yoyo, axes;
  std::vector<Vec3> transforms;

  // `seconds` must not be 0, as its reciprocal is stored. `e` picks the curve: 1 is quadratic
  // ease-out, 2 quintic ease-in, and other values are linear. `axisMask` has bit 1 for x, 2 for y
  // and 4 for z, so 7 writes all three.
  void add(int object, Vec3 from, Vec3 to, float seconds, unsigned char e, bool bounce,
           unsigned char axisMask) {
    fromX.push_back(from.x), fromY.push_back(from.y), fromZ.push_back(from.z);
    toX.push_back(to.x), toY.push_back(to.y), toZ.push_back(to.z);
    elapsed.push_back(0), duration.push_back(seconds), invDuration.push_back(1 / seconds);
    target.push_back(object), ease.push_back(e), yoyo.push_back(bounce), axes.push_back(axisMask);
  }

  void update(float dt) {
    const size_t n = target.size();
    for (size_t i = 0; i < n; ++i) {
      float e = elapsed[i] + dt;
      // The overshoot carries into the next leg: a 0.3 s tween at 0.295 s steps to 0.3117 and
      // restarts at 0.0117. Only one duration is taken off per update, so dt must not exceed the
      // shortest duration; here that is 0.05 s against a step of 0.0167. A yoyo swaps its ends and
      // runs back, while the others start over.
      if (e >= duration[i]) {
        e -= duration[i];
        if (yoyo[i]) {
          std::swap(fromX[i], toX[i]);
          std::swap(fromY[i], toY[i]);
          std::swap(fromZ[i], toZ[i]);
        }
      }
      elapsed[i] = e;
      // Multiplying by a rounded reciprocal can land just above 1, so the result is capped.
      const float t = std::min(e * invDuration[i], 1.0f);
      float k = t;
      // Halfway through, at t = 0.5, curve 1 gives 0.75 and curve 2 gives 0.03125.
      if (ease[i] == 1) {
        k = t * (2 - t);
      } else if (ease[i] == 2) {
        const float t2 = t * t;
        k = t2 * t2 * t;
      }
      Vec3& out = transforms[size_t(target[i])];
      if (axes[i] & 1) out.x = fromX[i] + (toX[i] - fromX[i]) * k;
      if (axes[i] & 2) out.y = fromY[i] + (toY[i] - fromY[i]) * k;
      if (axes[i] & 4) out.z = fromZ[i] + (toZ[i] - fromZ[i]) * k;
    }
  }
};

void BM_PlainTweenLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  PlainTweens p;
  // The first n slots hold positions and the next n hold scales; with n = 1000, the scale tween
  // for i = 2 writes slot 1002.
  p.transforms.resize(size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    const Vec3 at{float(i % 100) * 0.1f, 0, 0};
    switch (i % 5) {
      case 0:
        p.add(i, at, {3, 2, 0}, 1.0f, 1, true, 7);
        break;
      case 1:
        p.add(i, at, {at.x, 4, 0}, 0.7f, 0, false, 2);
        break;
      case 2:
        p.add(n + i, {1, 1, 1}, {2, 2, 2}, 0.9f, 2, true, 7);
        break;
      case 3:
        // The same durations as the chained tweens in setUpTweens, with a bounce in place of the
        // restart from a callback.
        p.add(i, at, {5, 0, 0}, 0.05f + 0.01f * float(i % 7), 1, true, 1);
        break;
      default:
        p.add(i, at, {-5, 0, 0}, 0.3f, 1, true, 1);
        break;
    }
  }
  for (int i = 0; i < 120; ++i) p.update(float(kFrame));
  const long before = gAllocs.load();
  long frames = 0;
  for (auto _ : state) {
    p.update(float(kFrame));
    // Together these make the compiler treat the transforms as read on each pass, so the loop's
    // writes cannot be dropped.
    benchmark::DoNotOptimize(p.transforms.data());
    benchmark::ClobberMemory();
    ++frames;
  }
  state.counters["AllocsPerFrame"] = double(gAllocs.load() - before) / double(frames);
  state.counters["ns_per_tween"] = benchmark::Counter(
      double(n) * double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainTweenLoop)->Arg(1000)->Arg(10000)->Arg(64000)->Unit(benchmark::kMicrosecond);

struct Pinger : Component {
  long calls = 0;
  void ping() { ++calls; }
};

void BM_DelayedCallFrame(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  engine.scheduler().reserve(size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    GameObject* o = createObject("p");
    // First calls come after 0 to 0.09 s and periods run from 0.02 to 0.06 s, a little over one
    // frame to under four.
    auto* p = o->addComponent<Pinger>();
    // Periods spread over a few frames, so every frame runs a share of them.
    p->invokeRepeating(&Pinger::ping, 0.01f * float(i % 10), 0.02f + 0.01f * float(i % 5));
  }
  // The scheduler is given an absolute time, so the measured loop must carry on from where the
  // warm-up left this clock.
  double now = 0;
  for (int i = 0; i < 120; ++i) {
    now += kFrame;
    engine.scheduler().run(now, engine.world());
  }
  const long before = gAllocs.load();
  long frames = 0;
  for (auto _ : state) {
    now += kFrame;
    engine.scheduler().run(now, engine.world());
    ++frames;
  }
  state.counters["AllocsPerFrame"] = double(gAllocs.load() - before) / double(frames);
  // Divides by the waiting repeaters times frames, not by the pings that ran, so the figure is the
  // cost per scheduled call per frame.
  state.counters["ns_per_call"] = benchmark::Counter(
      double(n) * double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(n);
}
BENCHMARK(BM_DelayedCallFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(64000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// A whole engine frame with both kinds running.
void BM_EngineFrame(benchmark::State& state) {
  Log::setEcho(false);
  const int n = int(state.range(0));
  Engine engine;
  engine.tweens().reserve(size_t(n) * 2);
  engine.scheduler().reserve(size_t(n) * 2);
  setUpTweens(n);
  for (int i = 0; i < n; ++i) {
    GameObject* o = createObject("p");
    // With no delay and one shared period these fall due together, about every third frame, unlike
    // the spread periods in BM_DelayedCallFrame.
    o->addComponent<Pinger>()->invokeRepeating(&Pinger::ping, 0, 0.05f);
  }
  for (int i = 0; i < 120; ++i) engine.frame(kFrame);
  const long before = gAllocs.load();
  long frames = 0;
  for (auto _ : state) {
    engine.frame(kFrame);
    ++frames;
  }
  state.counters["AllocsPerFrame"] = double(gAllocs.load() - before) / double(frames);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000)->Arg(64000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hh

BENCHMARK_MAIN();
