// The delayed-call queue against a plain model: a list searched for the earliest (due, order of
// scheduling) call on every step. Calls schedule and cancel others while they run.

#include <random>

#include "engine/scheduler.h"
#include "test_util.h"

namespace hh::test {
namespace {

struct Idle : Component {};

// What both queues are asked to do; a firing call draws its own actions from a seeded stream, so
// both see the same requests for as long as they fire in the same order.
struct Script {
  virtual ~Script() = default;
  virtual void add(int id, int owner, double due, float period) = 0;
  virtual void cancel(int owner) = 0;

  void fired(int id) {
    log.push_back(id);
    const int roll = int(rng() % 100);
    if (roll < 6 && nextId < 4000) {
      const double delays[] = {0, 0, 0.004, 0.02, 0.2};
      add(nextId++, int(rng() % kOwners), now + delays[rng() % 5], roll < 2 ? 0.03f : -1.0f);
    } else if (roll < 8) {
      cancel(int(rng() % kOwners));
    }
  }

  static constexpr int kOwners = 24;
  std::mt19937 rng{7};
  std::vector<int> log;
  double now = 0;
  int nextId = 1000;
};

struct Real : Script {
  explicit Real(Engine& engine) : world(engine.world()) {
    for (int i = 0; i < kOwners; ++i)
      owners.push_back(createObject("o")->addComponent<Idle>()->handle());
  }
  void add(int id, int owner, double due, float period) override {
    queue.add(
        owners[size_t(owner)], nullptr, [this, id] { fired(id); }, due, period);
  }
  void cancel(int owner) override { queue.cancel(owners[size_t(owner)], nullptr, true); }
  void run(double t) {
    now = t;
    queue.run(t, world);
  }

  const World& world;
  std::vector<Handle> owners;
  Scheduler queue;
};

struct Model : Script {
  struct Call {
    double due;
    long order;
    int id, owner;
    float period;
  };
  void add(int id, int owner, double due, float period) override {
    calls.push_back({due, order++, id, owner, period});
  }
  void cancel(int owner) override {
    std::erase_if(calls, [&](const Call& c) { return c.owner == owner; });
  }
  void run(double t) {
    now = t;
    for (;;) {
      auto first = calls.end();
      for (auto it = calls.begin(); it != calls.end(); ++it)
        if (it->due <= t && (first == calls.end() || it->due < first->due ||
                             (it->due == first->due && it->order < first->order)))
          first = it;
      if (first == calls.end()) return;
      const Call c = *first;
      calls.erase(first);
      if (c.period >= 0) add(c.id, c.owner, c.due + c.period, c.period);
      fired(c.id);
    }
  }

  std::vector<Call> calls;
  long order = 0;
};

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, FiresInTheOrderOfAPlainSortedList) {
  Real real(engine);
  Model model;
  std::mt19937 rng(11);
  // Few distinct times, so many calls share one; -0 and +0 are the same time.
  const double dues[] = {-1, -0.0, 0.0, 0.01, 0.05, 0.05, 0.1, 0.5, 1.0 / 60};
  const float periods[] = {-1, -1, 0.01f, 1.0f / 60, 0.05f, 0.25f};
  for (int id = 0; id < 600; ++id) {
    const int owner = int(rng() % Script::kOwners);
    const double due = dues[rng() % 9];
    const float period = periods[rng() % 6];
    real.add(id, owner, due, period);
    model.add(id, owner, due, period);
  }
  double t = 0;
  for (int frame = 0; frame < 240; ++frame) {
    // Now and then a long frame, which repeating calls catch up on.
    t += frame % 50 == 49 ? 0.7 : 1.0 / 60;
    real.run(t);
    model.run(t);
    if (frame % 30 == 29) {
      const int owner = int(rng() % Script::kOwners);
      real.cancel(owner);
      model.cancel(owner);
    }
    ASSERT_EQ(real.log, model.log) << "frame " << frame;
    ASSERT_EQ(real.queue.size(), model.calls.size()) << "frame " << frame;
  }
  EXPECT_GT(real.log.size(), 5000u);
  EXPECT_GT(real.nextId, 1100) << "calls scheduled from inside calls ran";
}

}  // namespace
}  // namespace hh::test
