#pragma once
// A honkhaul process driven through its automation protocol on pipes, for tests that play the
// real executable. Every wait is bounded, so a hang fails the test instead of stalling it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace hh::test {

using json = nlohmann::json;

// Longest wait for one answer; a hang fails the test instead of stalling it.
inline constexpr int kAnswerTimeoutMs = 20000;

// honkhaul --headless --drive on pipes, with its stderr in a file of its data directory.
class DriverProcess {
 public:
  // `args` follow "--headless --drive"; without `dataDir` a fresh one is made and removed after.
  explicit DriverProcess(const std::vector<std::string>& extra, std::filesystem::path dataDir = {})
      : ownsDir_(dataDir.empty()) {
    ::signal(SIGPIPE, SIG_IGN);
    dir_ = ownsDir_
               ? std::filesystem::temp_directory_path() /
                     ("hh_driver_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++))
               : std::move(dataDir);
    if (ownsDir_) std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const std::string err = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string exe = HH_HONKHAUL_EXE;
    std::vector<std::string> args = {exe, "--headless", "--drive", "--data-dir", dir_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + exe);
    ::fcntl(toChild_, F_SETFL, ::fcntl(toChild_, F_GETFL) | O_NONBLOCK);
  }

  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;
  ~DriverProcess() {
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (ownsDir_) std::filesystem::remove_all(dir_, ec);
  }

  const std::filesystem::path& dir() const { return dir_; }

  // Writes everything, collecting answers meanwhile so neither side can block the other.
  void send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      pollfd p[2] = {{toChild_, POLLOUT, 0}, {fromChild_, POLLIN, 0}};
      const int n = ::poll(p, 2, kAnswerTimeoutMs);
      ASSERT_GT(n, 0) << "the driver stopped reading";
      if (p[1].revents & (POLLIN | POLLHUP)) readSome();
      if (p[0].revents & (POLLERR | POLLHUP)) FAIL() << "the driver closed its input";
      if (p[0].revents & POLLOUT) {
        const ssize_t w = ::write(toChild_, bytes.data() + done, bytes.size() - done);
        if (w > 0) done += size_t(w);
      }
    }
  }

  // The next answer line, or nothing if none came in time or the output ended.
  std::optional<std::string> line() {
    for (;;) {
      const size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return l;
      }
      if (eof_) return std::nullopt;
      pollfd p{fromChild_, POLLIN, 0};
      if (::poll(&p, 1, kAnswerTimeoutMs) <= 0) return std::nullopt;
      readSome();
    }
  }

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

  void closeInput() {
    ::close(toChild_);
    toChild_ = -1;
  }

  // The exit status, waiting a bounded time; -1 if it did not exit normally in time.
  int waitExit() {
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
  void readSome() {
    char chunk[65536];
    const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
    if (n <= 0)
      eof_ = true;
    else
      buf_.append(chunk, size_t(n));
  }

  bool ownsDir_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  std::string buf_;
  bool eof_ = false;
  bool exited_ = false;
};

}  // namespace hh::test
