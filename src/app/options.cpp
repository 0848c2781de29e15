/*
 * Turns the command line into an Options value and makes a seed for launches that name none.
 * parseOptions walks the arguments once from left to right and writes into the caller's Options as
 * it goes, so after a failure the fields set before the bad argument stay set. Nothing here
 * prints: a failure comes back as false with a message, and main puts the program's name before it
 * and usage() after it.
 */
#include "app/options.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string_view>

#include "platform/clock.h"

namespace hh {

namespace {
// The whole string must be a number that is finite and not negative: "1.5" passes, while "1.5s",
// "", "-1", "inf" and "1e999" fail and leave `out` untouched.
bool toDouble(const char* s, double& out) {
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an older error would otherwise be
  // taken for this one.
  errno = 0;
  double v = std::strtod(s, &end);
  if (errno || end == s || *end || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}
// One step of splitmix64: spreads the bits of a sum of sources over the whole seed.
uint64_t mix(uint64_t x) {
  // Each operation can be undone modulo 2^64, so two different inputs never give the same result.
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

uint64_t freshSeed() {
  uint64_t s = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
  // The first reading is mixed together with this one before the process id comes in; a plain xor
  // of the raw values could let similar bits cancel out.
  s = mix(s ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  s = mix(s ^ uint64_t(::getpid()));
  // Entropy where the system has it (the browser's comes from its crypto source).
  try {
    std::random_device rd;
    // random_device gives 32 bits a call, so two calls fill the 64. If it throws, s still holds
    // the clocks and the process id.
    s = mix(s ^ (uint64_t(rd()) << 32 | rd()));
  } catch (...) {
  }
  return s;
}

const char* usage() {
  // One line an option: README.md's Play section lists the same options.
  return "usage: honkhaul [OPTION...]\n"
         "  --headless            no window and no sound: a virtual clock of 1/60 s frames\n"
         "  --drive               read JSON commands on stdin, answer on stdout, with or without\n"
         "                        the window (docs/automation.md)\n"
         "  --seed N              seed the game's random numbers (without it every launch draws\n"
         "                        a fresh one)\n"
         "  --data-dir DIR        where progress is kept (default ~/.local/share/honkhaul)\n"
         "  --offline             start as if the device had no network\n"
         "  --scene I             start on build index I (default 0, the main menu)\n"
         "  --seconds S           quit after S seconds of play\n"
         "  --screenshot FILE     save the window to FILE (PNG) after --after seconds\n"
         "  --after SECONDS       when --screenshot is taken\n"
         "  --demo NAME           a small scene set instead of the game: driver, render, machines\n"
         "  --clock T             a virtual local clock from T, such as 2027-01-04T09:00:00\n"
         "  --verbose             let the sound libraries print their own messages\n"
         "  --help, -h            print this and quit\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Moves i past the value, so the loop doesn't read it as an option. The next argument is taken
    // as it is, even when it starts with dashes.
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--drive") {
      o.drive = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument after --help still fails the call.
      o.help = true;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      errno = 0;
      unsigned long long s = std::strtoull(v, &end, 10);
      if (errno || end == v || *end) {
        error = "--seed takes a whole number";
        return false;
      }
      // The optional keeps "--seed 0" apart from no seed at all.
      o.seed = s;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--demo") {
      if (!value(v)) return false;
      o.demo = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (a == "--after") {
      // A missing value ends here too, and this message replaces the one from value().
      if (!value(v) || !toDouble(v, o.after)) {
        error = "--after takes seconds";
        return false;
      }
    } else if (a == "--seconds") {
      if (!value(v) || !toDouble(v, o.seconds)) {
        error = "--seconds takes seconds";
        return false;
      }
    } else if (a == "--clock") {
      std::int64_t at = 0;
      if (!value(v) || !LocalClock::parse(v, at)) {
        error = "--clock takes a local time such as 2027-01-04T09:00:00";
        return false;
      }
      // `at` only proves that the text parses; main parses the kept text again when it installs
      // the calendar.
      o.clock = v;
    } else if (a == "--scene") {
      double d = 0;
      // "2" and "2.0" pass, "2.5" doesn't. The limit of 1000 keeps the cast to int in range; main
      // checks the index against the scene list.
      if (!value(v) || !toDouble(v, d) || d != std::floor(d) || d > 1000) {
        error = "--scene takes a build index";
        return false;
      }
      o.scene = int(d);
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  return true;
}

}  // namespace hh
