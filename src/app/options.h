#pragma once
// Command-line options of honkhaul.

#include <cstdint>
#include <optional>
#include <string>

namespace hh {

struct Options {
  bool headless = false;
  bool drive = false;
  bool offline = false;
  bool help = false;
  // Device libraries' own messages (ALSA's) on the terminal.
  bool verbose = false;
  // The random numbers' seed; without --seed every launch draws a fresh one (freshSeed).
  std::optional<uint64_t> seed;
  std::string dataDir;
  // A small scene set instead of the game's: "driver" or "render".
  std::string demo;
  std::string screenshot;
  double after = 0;
  double seconds = 0;
  int scene = 0;
  // A virtual local clock starting here ("2027-01-04T09:00:00"); empty: the device's own clock
  // in a window, kVirtualStart headless.
  std::string clock;
};

bool parseOptions(int argc, char** argv, Options& out, std::string& error);
// A seed that differs from launch to launch: the system's entropy, the clock and the process.
uint64_t freshSeed();
const char* usage();

}  // namespace hh
