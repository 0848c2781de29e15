// The local calendar the daily play time counts by: local times read and written back, the
// days they fall on, and a virtual calendar that moves with the frames.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "platform/clock.h"

namespace hh::test {
namespace {

// Checks that LocalClock reads text into seconds since 1970-01-01 and writes them back, and that
// today() and localSeconds() follow the calendar installed last. The second test parses its start
// time and hands it to makeVirtualCalendar. That calendar is shared by the whole process, so the
// test ends by installing one at kVirtualStart again.
TEST(LocalClockTest, LocalTimesReadBackAndFallOnTheirDays) {
  const struct {
    const char* text;
    int day;  // days since 1970-01-01
    const char* written;
  } cases[] = {
      {"1970-01-01", 0, "1970-01-01T00:00:00"},
      {"1970-01-01T23:59:59", 0, "1970-01-01T23:59:59"},
      {"2000-02-29T12:00", 11016, "2000-02-29T12:00:00"},
      {"2027-01-04T09:00:00", 20822, "2027-01-04T09:00:00"},
      {"2027-12-31T23:59:59", 21183, "2027-12-31T23:59:59"},
      {"2028-02-29T00:00:01", 21243, "2028-02-29T00:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t t = 0;
    ASSERT_TRUE(LocalClock::parse(c.text, t));
    // The division drops the time of day: 2000-02-29T12:00 is 11016 * 86400 + 43200 seconds and
    // still gives 11016.
    EXPECT_EQ(t / 86400, c.day);
    EXPECT_EQ(LocalClock::format(t), c.written);
  }
  for (const char* bad :
       {"", "2027-1-04", "2027-02-29", "1900-03-01", "2027-01-04T24:00", "2027-01-04T09:60",
        "2027-01-04 09:00", "2027-01-04T09:00:00Z", "2027-13-01", "2027-04-31", "tomorrow"}) {
    std::int64_t t = 0;
    // 1900-03-01 is a real day but lies before 1970, and it is refused like the malformed ones.
    EXPECT_FALSE(LocalClock::parse(bad, t)) << bad;
  }
}

TEST(LocalClockTest, AVirtualCalendarRunsWithEveryFrameAndCrossesMidnight) {
  Engine engine;
  std::int64_t start = 0;
  ASSERT_TRUE(LocalClock::parse("2027-01-04T23:59:00", start));
  LocalClock::install(makeVirtualCalendar(start));
  const int monday = LocalClock::today();
  // This reaches 23:59:59.5, written without its fraction; one second more is 00:00:00.5 of the
  // next day.
  engine.advance(59.5);
  EXPECT_EQ(LocalClock::today(), monday);
  EXPECT_EQ(LocalClock::format(LocalClock::localSeconds()), "2027-01-04T23:59:59");
  engine.advance(1);
  EXPECT_EQ(LocalClock::today(), monday + 1);
  LocalClock::install(makeVirtualCalendar(start));
  EXPECT_EQ(LocalClock::today(), monday) << "a calendar set back reads the earlier day";
  ASSERT_TRUE(LocalClock::parse(kVirtualStart, start));
  LocalClock::install(makeVirtualCalendar(start));
}

}  // namespace
}  // namespace hh::test
