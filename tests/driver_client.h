#pragma once
// A honkhaul process driven through its automation protocol on pipes, for tests that play the
// real executable. Every wait is bounded, so a hang fails the test instead of stalling it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver_pipe.h"

namespace hh::test {

using json = nlohmann::json;

// Longest wait for one answer; a hang fails the test instead of stalling it.
inline constexpr int kAnswerTimeoutMs = 20000;

// A data directory that outlives one process, so a test can start the game again on it; made
// empty and removed after.
class KeptDataDir {
 public:
  explicit KeptDataDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("hh_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~KeptDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  KeptDataDir(const KeptDataDir&) = delete;
  KeptDataDir& operator=(const KeptDataDir&) = delete;
  std::filesystem::path path;
};

// honkhaul --headless --drive on pipes, with its stderr in a file of its data directory.
class DriverProcess {
 public:
  // `args` follow "--headless --drive"; without `dataDir` a fresh one is made and removed after.
  // Without "--seed" in `extra` the game runs on seed 1, as every test does, unless `freshSeed`
  // asks for the launch's own seed.
  explicit DriverProcess(const std::vector<std::string>& extra, std::filesystem::path dataDir = {},
                         bool freshSeed = false)
      : ownsDir_(dataDir.empty()) {
    dir_ = ownsDir_
               ? std::filesystem::temp_directory_path() /
                     ("hh_driver_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++))
               : std::move(dataDir);
    if (ownsDir_) std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::vector<std::string> args = {"--headless", "--drive", "--data-dir", dir_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!freshSeed && std::find(extra.begin(), extra.end(), "--seed") == extra.end())
      args.insert(args.end(), {"--seed", "1"});
    pipe_.emplace(HH_HONKHAUL_EXE, args, dir_ / "stderr.txt");
  }

  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;
  ~DriverProcess() {
    pipe_.reset();
    std::error_code ec;
    if (ownsDir_) std::filesystem::remove_all(dir_, ec);
  }

  const std::filesystem::path& dir() const { return dir_; }

  void send(std::string_view bytes) {
    ASSERT_TRUE(pipe_->send(bytes, kAnswerTimeoutMs)) << "the driver stopped reading";
  }

  // The next answer line, or nothing if none came in time or the output ended.
  std::optional<std::string> line() { return pipe_->line(kAnswerTimeoutMs); }

  json answer() {
    auto l = line();
    if (!l) {
      ADD_FAILURE() << "no answer";
      return json{{"error", "no answer"}};
    }
    json j = json::parse(*l, nullptr, false);
    EXPECT_TRUE(j.is_object()) << "not a JSON object: " << *l;
    return j;
  }

  json ask(const json& cmd) {
    send(cmd.dump() + "\n");
    return answer();
  }

  // Asks and expects {"ok": true}.
  json ok(const json& cmd) {
    json a = ask(cmd);
    EXPECT_EQ(a.value("ok", false), true) << cmd.dump() << " -> " << a.dump();
    return a;
  }

  void closeInput() { pipe_->closeInput(); }

  // The exit status, waiting a bounded time; -1 if it did not exit normally in time.
  int waitExit() {
    const auto status = pipe_->wait(20000);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }

  bool ownsDir_;
  std::filesystem::path dir_;
  std::optional<DriverPipe> pipe_;
};

// How a play script lets game time pass: empty sends plain `advance` commands; a script that
// must close a full-screen ad whenever one opens passes its own.
using PassTime = std::function<void(double seconds)>;
inline void passTime(DriverProcess& g, const PassTime& pass, double seconds) {
  if (pass)
    pass(seconds);
  else
    g.ok({{"cmd", "advance"}, {"seconds", seconds}});
}

}  // namespace hh::test
