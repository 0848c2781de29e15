#pragma once
// The local calendar: which day it is where the device is. The play-time limit counts per local
// day. A calendar either follows the device's own clock or is a virtual one that starts at a set
// moment and moves on with Time::realtimeSinceStartup(), so that headless runs and tests see the
// same days from the same commands.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hh {

class Calendar {
 public:
  virtual ~Calendar() = default;
  // Seconds since 1970-01-01 00:00:00 of the local wall clock (the time zone's offset applied).
  virtual std::int64_t localSeconds() const = 0;
};

struct LocalClock {
  static std::int64_t localSeconds();
  // Days since 1970-01-01 in local time.
  static int today();
  // Until one is installed, a virtual calendar starting at kVirtualStart.
  static void install(std::unique_ptr<Calendar> calendar);
  // "2027-01-04T09:00:00" (seconds or the whole time may be left out) as local seconds.
  static bool parse(std::string_view text, std::int64_t& out);
  static std::string format(std::int64_t localSeconds);
};

// Where a virtual calendar starts unless told otherwise: a Monday morning.
inline constexpr std::string_view kVirtualStart = "2027-01-04T09:00:00";

// The device's own clock and time zone.
std::unique_ptr<Calendar> makeSystemCalendar();
// Starts at `start` and runs with Time::realtimeSinceStartup() from the moment it is made.
std::unique_ptr<Calendar> makeVirtualCalendar(std::int64_t start);

}  // namespace hh
