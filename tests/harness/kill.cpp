// hh_kill: SIGKILL at random moments while the preference store writes, then reads what is left
// the way the next launch would. Three kinds of trial, in turn:
//  - store: a process saves numbered batches of eleven keys (plus keys added and deleted) through
//    FilePrefs; after the kill every key of the file must carry the last acknowledged batch or the
//    one after it, never a mix;
//  - first launch: the game starts on an empty data directory and is killed while it writes the
//    starting unlocks; the file then holds all of them or none;
//  - play: the game loads scenes that write keys, from a data directory that has been played.
// Every file left must load cleanly (whole, every value valid), and no temporary file may pile up.
//
//   hh_kill [--trials N] [--exe PATH] [--seed S] [--dir DIR]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/common/file_prefs.h"
#include "driver_pipe.h"
#include "harness/store_check.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int kBatchKeys = 10;

struct Options {
  long trials = 150;
  std::string exe = HH_HONKHAUL_EXE;
  uint64_t seed = 1;
  fs::path dir;
};

int temporaries(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().filename().string().find(".tmp") != std::string::npos;
  return n;
}

class Trials {
 public:
  explicit Trials(const Options& opt) : opt_(opt), rng_(opt.seed) {}

  int run() {
    const fs::path storeDir = opt_.dir / "store";
    const fs::path playDir = opt_.dir / "play";
    fs::create_directories(storeDir);
    fs::create_directories(playDir);
    for (long t = 0; t < opt_.trials; ++t) {
      const int kind = int(t % 5);
      std::string problem;
      if (kind < 2) {
        problem = storeTrial(storeDir);
        ++storeTrials_;
      } else if (kind < 4) {
        problem = firstLaunchTrial(opt_.dir / "first");
        ++firstTrials_;
      } else {
        problem = playTrial(playDir);
        ++playTrials_;
      }
      if (!problem.empty()) {
        ++failures_;
        if (failures_ <= 20) std::fprintf(stderr, "FAIL trial %ld: %s\n", t, problem.c_str());
      }
    }
    std::printf(
        "kill: %ld trials (%ld store batches, %ld first launches, %ld play): %ld failed; "
        "%ld killed mid-write (a temporary file left)\n",
        opt_.trials, storeTrials_, firstTrials_, playTrials_, failures_, midWrite_);
    return failures_ == 0 ? 0 : 1;
  }

 private:
  long uniformMicros(long hi) { return std::uniform_int_distribution<long>(0, hi)(rng_); }

  // After a kill: counts a temporary left behind, then lets FilePrefs clean up as a launch would,
  // opening each store of `files`.
  std::string afterKill(const fs::path& dir, std::initializer_list<fs::path> files) {
    if (temporaries(dir) > 0) ++midWrite_;
    for (const fs::path& file : files) {
      hh::FilePrefs reopened(file);
      if (!reopened.quarantined().empty()) return "the store was moved aside on reopening";
    }
    if (temporaries(dir) > 0) return "temporary files are left after a launch";
    return {};
  }

  std::string storeTrial(const fs::path& dir) {
    const fs::path file = dir / "prefs.json";
    int fds[2];
    if (::pipe(fds) != 0) return "pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      hh::Log::setEcho(false);
      hh::FilePrefs p(file);
      std::mt19937 r(unsigned(::getpid()));
      // Keys are built with append: gcc 12's -O3 warns falsely (restrict) on "literal" + string.
      const auto key = [](const char* prefix, unsigned n) {
        std::string k(prefix);
        k.append(std::to_string(n));
        return k;
      };
      for (int b = p.getInt("batch", 0) + 1;; ++b) {
        for (int k = 0; k < kBatchKeys; ++k) p.setInt(key("k", unsigned(k)), b);
        p.setInt("batch", b);
        p.setInt(key("extra", unsigned(r() % 50)), b);
        p.deleteKey(key("extra", unsigned(r() % 50)));
        p.flush();
        if (::write(fds[1], &b, sizeof b) != sizeof b) ::_exit(3);
      }
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(uniformMicros(40000)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    int acked = lastBatch_, b = 0;
    while (::read(fds[0], &b, sizeof b) == sizeof b) acked = b;
    ::close(fds[0]);

    hh::PrefsFileContent c;
    if (std::string p = hh::test::storeProblem(file, &c); !p.empty()) return "store: " + p;
    const auto batch = c.values.find("batch");
    const int onDisk = batch == c.values.end() ? 0 : batch->second;
    if (onDisk != acked && onDisk != acked + 1)
      return "store: batch " + std::to_string(onDisk) + " on disk after batch " +
             std::to_string(acked) + " was saved";
    for (int k = 0; k < kBatchKeys; ++k) {
      const auto it = c.values.find("k" + std::to_string(k));
      const int v = it == c.values.end() ? 0 : it->second;
      if (v != onDisk)
        return "store: a mix of batches: k" + std::to_string(k) + " = " + std::to_string(v) +
               " in batch " + std::to_string(onDisk);
    }
    lastBatch_ = onDisk;
    return afterKill(dir, {file});
  }

  // Starts the game on `dir` and kills it `micros` after it was started, or after it answered
  // `commands` when `micros` is negative (the calibration run, which quits instead).
  long game(const fs::path& dir, const std::vector<json>& commands, long micros) {
    const auto began = std::chrono::steady_clock::now();
    hh::test::DriverPipe g(opt_.exe,
                           {"--headless", "--drive", "--seed", "1", "--data-dir", dir.string()},
                           dir / "stderr.txt");
    std::string all;
    for (const json& c : commands) all += c.dump() + "\n";
    if (micros >= 0) {
      g.send(all, 30000);
      std::this_thread::sleep_until(began + std::chrono::microseconds(micros));
      g.kill();
      return micros;
    }
    g.send(all + "{\"cmd\":\"quit\"}\n", 30000);
    for (size_t i = 0; i <= commands.size(); ++i) g.line(30000);
    const long took = long(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count());
    g.wait(30000);
    return took;
  }

  static std::vector<json> firstLaunchCommands() {
    return {{{"cmd", "advance"}, {"seconds", 0.2}}};
  }

  std::string firstLaunchTrial(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    // Kill times spread over the whole start, measured once.
    if (firstLaunchMicros_ == 0) {
      firstLaunchMicros_ = game(dir, firstLaunchCommands(), -1);
      fs::remove_all(dir, ec);
      fs::create_directories(dir);
    }
    game(dir, firstLaunchCommands(), uniformMicros(firstLaunchMicros_ * 3 / 2));
    const fs::path file = dir / "prefs.json";
    hh::PrefsFileContent c;
    if (std::string p = hh::test::storeProblem(file, &c); !p.empty()) return "first launch: " + p;
    std::vector<std::string> keys = {"FirstTime", "house1unlocked", "house1expand"};
    for (int n = 1; n <= 8; ++n) keys.push_back("Truck1unlockedhouse" + std::to_string(n));
    int present = 0;
    std::string missing;
    for (const auto& k : keys) {
      const bool has = c.values.count(k) != 0;
      present += has;
      if (!has && missing.empty()) missing = k;
    }
    if (present != 0 && present != int(keys.size()))
      return "first launch: " + std::to_string(present) + " of " + std::to_string(keys.size()) +
             " starting unlocks saved; " + missing + " missing";
    return afterKill(dir, {file});
  }

  std::string playTrial(const fs::path& dir) {
    std::vector<json> commands = {{{"cmd", "advance"}, {"seconds", 0.1}}};
    for (int i = 0; i < 6; ++i) {
      commands.push_back({{"cmd", "load"}, {"scene", int(uniformMicros(12))}});
      commands.push_back({{"cmd", "app"}, {"event", i % 2 ? "pause" : "blur"}});
      commands.push_back({{"cmd", "advance"}, {"seconds", 0.3}});
    }
    if (playMicros_ == 0) playMicros_ = game(dir, commands, -1);
    game(dir, commands, uniformMicros(playMicros_));
    hh::PrefsFileContent c;
    if (std::string p = hh::test::storeProblem(dir / "prefs.json", &c); !p.empty())
      return "play: " + p;
    if (std::string p = hh::test::storeProblem(dir / "services.json", &c); !p.empty())
      return "play, services store: " + p;
    // The game keeps two stores, and a launch opens both.
    return afterKill(dir, {dir / "prefs.json", dir / "services.json"});
  }

  const Options& opt_;
  std::mt19937_64 rng_;
  long storeTrials_ = 0, firstTrials_ = 0, playTrials_ = 0, failures_ = 0, midWrite_ = 0;
  int lastBatch_ = 0;
  long firstLaunchMicros_ = 0, playMicros_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--trials")
      opt.trials = std::atol(argv[i + 1]);
    else if (a == "--exe")
      opt.exe = argv[i + 1];
    else if (a == "--seed")
      opt.seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (a == "--dir")
      opt.dir = argv[i + 1];
    else
      argc = -1;
  }
  if (argc < 0 || argc % 2 == 0 || opt.trials <= 0) {
    std::fprintf(stderr, "usage: hh_kill [--trials N] [--exe PATH] [--seed S] [--dir DIR]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const bool ownDir = opt.dir.empty();
  if (ownDir) opt.dir = fs::temp_directory_path() / ("hh_kill_" + std::to_string(::getpid()));
  fs::remove_all(opt.dir);
  fs::create_directories(opt.dir);
  const int rc = Trials(opt).run();
  if (rc == 0 && ownDir) fs::remove_all(opt.dir);
  return rc;
}
