/*
 * Supplies local wall-clock time as seconds counted from 1970-01-01 without any zone, and converts
 * such counts to and from text. Every LocalClock read goes through one installed calendar, which
 * follows either the system clock or the engine's real time from a chosen start. If none is
 * installed, the first use creates a virtual one.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

#include "platform/time.h"

namespace hh {

namespace {

constexpr std::int64_t kDay = 86400;

// Days from 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant moves day 0 to 1970-01-01: that date has era 4 and doe 135080, and 584388 +
  // 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// Rounds down where plain division rounds toward zero: -1 over 86400 gives -1, so the second
// before 1970 falls on day -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

class SystemCalendar : public Calendar {
 public:
  std::int64_t localSeconds() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Local fields are counted as if there were no zone, so days change at local midnight, and the
    // count jumps when the local clock is shifted.
    return daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * kDay +
           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  }
};

class VirtualCalendar : public Calendar {
 public:
  explicit VirtualCalendar(std::int64_t start)
      : start_(start), from_(Time::realtimeSinceStartup()) {}
  std::int64_t localSeconds() const override {
    // Moves only when the engine runs a frame; the fraction of a second is dropped.
    return start_ + std::int64_t(Time::realtimeSinceStartup() - from_);
  }

 private:
  std::int64_t start_;
  double from_;
};

// Returned by reference so install() can replace it. After a null is installed, the next use
// builds a fresh virtual calendar.
std::unique_ptr<Calendar>& installed() {
  static std::unique_ptr<Calendar> calendar;
  if (!calendar) {
    std::int64_t start = 0;
    LocalClock::parse(kVirtualStart, start);
    calendar = makeVirtualCalendar(start);
  }
  return calendar;
}

}  // namespace

std::unique_ptr<Calendar> makeSystemCalendar() {
  return std::make_unique<SystemCalendar>();
}

std::unique_ptr<Calendar> makeVirtualCalendar(std::int64_t start) {
  return std::make_unique<VirtualCalendar>(start);
}

std::int64_t LocalClock::localSeconds() {
  return installed()->localSeconds();
}

int LocalClock::today() {
  return int(floorDiv(localSeconds(), kDay));
}

void LocalClock::install(std::unique_ptr<Calendar> calendar) {
  installed() = std::move(calendar);
}

// Takes a date, optionally followed by T with hours and minutes, and then by seconds. `out` is
// written only on success.
bool LocalClock::parse(std::string_view text, std::int64_t& out) {
  const std::string s(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used);
  // The consumed length enforces the padding: "2024-3-05" uses 9 characters and is refused.
  if (n < 3 || used != 10) return false;
  if (s.size() > 10) {
    int more = 0;
    const char* rest = s.c_str() + 10;
    if (std::sscanf(rest, "T%2d:%2d%n", &h, &mi, &more) < 2 || (more != 6)) return false;
    rest += more;
    if (*rest) {
      int last = 0;
      if (std::sscanf(rest, ":%2d%n", &sec, &last) < 1 || last != 3 || rest[last]) return false;
    }
  }
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 ||
      sec < 0)
    return false;
  // February is listed with 29 days; the leap test then refuses the 29th in years such as 2100.
  static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
  out = daysFromCivil(y, mo, d) * kDay + h * 3600 + mi * 60 + sec;
  return true;
}

std::string LocalClock::format(std::int64_t t) {
  std::int64_t z = floorDiv(t, kDay);
  // Always 0 to 86399, also for negative times: -1 gives day -1 and second 86399, printed as
  // 1969-12-31T23:59:59.
  const std::int64_t secs = t - z * kDay;
  // The inverse of daysFromCivil.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March, so 10 and 11 are January and February, which the year below then
  // moves into the next calendar year.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
  return buf;
}

}  // namespace hh
