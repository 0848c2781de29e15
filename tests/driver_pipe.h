#pragma once
// A honkhaul process on pipes: its standard input and output, its stderr in a file. Every wait is
// bounded. Used by the GoogleTest client (driver_client.h) and by the soak and kill harnesses.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace hh::test {

class DriverPipe {
 public:
  // Starts `exe` with `args` (argv[0] is added); stderr goes to `stderrFile`, appended.
  DriverPipe(const std::string& exe, const std::vector<std::string>& args,
             const std::filesystem::path& stderrFile) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe");
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    ::fcntl(toChild_, F_SETFD, FD_CLOEXEC);
    ::fcntl(fromChild_, F_SETFD, FD_CLOEXEC);
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + exe);
    }
    ::fcntl(toChild_, F_SETFL, ::fcntl(toChild_, F_GETFL) | O_NONBLOCK);
  }

  DriverPipe(const DriverPipe&) = delete;
  DriverPipe& operator=(const DriverPipe&) = delete;
  ~DriverPipe() {
    closeInput();
    if (fromChild_ >= 0) ::close(fromChild_);
    kill();
  }

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }

  // Writes everything, collecting answers meanwhile so neither side can block the other; false
  // if the process stopped reading for `timeoutMs` or closed its input.
  bool send(std::string_view bytes, int timeoutMs) {
    size_t done = 0;
    while (done < bytes.size()) {
      if (toChild_ < 0) return false;
      pollfd p[2] = {{toChild_, POLLOUT, 0}, {fromChild_, POLLIN, 0}};
      if (::poll(p, 2, timeoutMs) <= 0) return false;
      if (p[1].revents & (POLLIN | POLLHUP)) readSome();
      if (p[0].revents & (POLLERR | POLLHUP)) return false;
      if (p[0].revents & POLLOUT) {
        const ssize_t w = ::write(toChild_, bytes.data() + done, bytes.size() - done);
        if (w > 0) done += size_t(w);
      }
    }
    return true;
  }

  // The next line, or nothing if none came within `timeoutMs` or the output ended.
  std::optional<std::string> line(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return l;
      }
      if (eof_) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return std::nullopt;
      pollfd p{fromChild_, POLLIN, 0};
      if (::poll(&p, 1, int(left)) <= 0) return std::nullopt;
      readSome();
    }
  }

  void closeInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
  }

  // The raw wait status once the process has ended, waiting up to `timeoutMs`.
  std::optional<int> wait(int timeoutMs) {
    if (exited_) return status_;
    for (int waited = 0;; waited += 5) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = status;
        return status;
      }
      if (waited >= timeoutMs) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // SIGKILL and reap, if it still runs.
  void kill() {
    if (pid_ <= 0 || exited_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    status_ = status;
  }

 private:
  void readSome() {
    char chunk[65536];
    const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
    if (n <= 0)
      eof_ = true;
    else
      buf_.append(chunk, size_t(n));
  }

  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  std::string buf_;
  bool eof_ = false;
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace hh::test
