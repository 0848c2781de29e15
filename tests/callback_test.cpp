// The inline callback: whatever it captures is called, copied, moved and destroyed exactly as
// often as the value says, whether it moves as bytes, through its own move or from the heap.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/callback.h"
#include "platform/object.h"

namespace hh::test {
namespace {

// A capture that counts its lives: a bad move (bytes copied where a move was needed, or a
// destructor skipped or run twice) shows in the count.
struct Tally {
  int alive = 0;
};
struct Counted {
  Tally* tally;
  int value;
  explicit Counted(Tally* t, int v) : tally(t), value(v) { ++tally->alive; }
  Counted(const Counted& o) : tally(o.tally), value(o.value) { ++tally->alive; }
  Counted(Counted&& o) noexcept : tally(o.tally), value(o.value) { ++tally->alive; }
  ~Counted() { --tally->alive; }
};

using Fn = InplaceFunction<int()>;

struct Kind {
  const char* name;
  // Makes a callback returning `v`; `tally` counts the lives of what it holds, if it counts.
  Fn (*make)(Tally* tally, int v);
};

const Kind kKinds[] = {
    {"handles and numbers, moved as bytes",
     [](Tally*, int v) {
       const ObjectRef ref;
       const float scale = 2;
       return Fn([ref, v, scale] { return ref ? -1 : int(float(v) * scale) / 2; });
     }},
    {"a capture with its own move",
     [](Tally* t, int v) { return Fn([c = Counted(t, v)] { return c.value; }); }},
    {"a shared pointer",
     [](Tally*, int v) {
       auto p = std::make_shared<int>(v);
       return Fn([p] { return *p; });
     }},
    {"too big to keep inline",
     [](Tally* t, int v) {
       std::array<int, 32> big{};
       big[31] = v;
       return Fn([big, c = Counted(t, 0)] { return big[31] + c.value; });
     }},
};

TEST(InplaceFunctionTest, MovesCopiesAndDestroysKeepEveryCaptureAccountedFor) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Tally tally;
    {
      Fn a = k.make(&tally, 7);
      const int held = tally.alive;
      ASSERT_TRUE(a);
      EXPECT_EQ(a(), 7);

      Fn b(std::move(a));
      EXPECT_FALSE(a) << "a moved-from callback is empty";
      EXPECT_EQ(b(), 7);
      EXPECT_EQ(tally.alive, held);

      // Over one that holds a value: the old one is destroyed, the new one taken.
      Fn c = k.make(&tally, 9);
      c = std::move(b);
      EXPECT_FALSE(b);
      EXPECT_EQ(c(), 7);
      EXPECT_EQ(tally.alive, held);

      Fn& self = c;
      c = std::move(self);
      EXPECT_EQ(c(), 7) << "moving onto itself keeps it";

      const Fn d = c;
      EXPECT_EQ(d(), 7);
      EXPECT_EQ(c(), 7) << "a copy leaves the original whole";
      EXPECT_EQ(tally.alive, 2 * held);

      c = nullptr;
      EXPECT_FALSE(c);
      EXPECT_EQ(tally.alive, held);

      // Moved out and back, as a completion leaves its tween and runs.
      Fn e = k.make(&tally, 3);
      Fn out(std::move(e));
      e = std::move(out);
      EXPECT_EQ(e(), 3);
    }
    EXPECT_EQ(tally.alive, 0);
  }
}

}  // namespace
}  // namespace hh::test
