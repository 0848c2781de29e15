// The real executable where the machine works against it: a file-size limit under its saves, and
// a quit while a remote-config request hangs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "driver_client.h"
#include "harness/store_check.h"

namespace hh::test {
namespace {

// The game started with a resource limit of `bytes` on the files it writes.
class UnderFileSizeLimit {
 public:
  explicit UnderFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit low = old_;
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  // Back to the test's own limit once the game has started with the low one.
  void release() { setrlimit(RLIMIT_FSIZE, &old_); }
  ~UnderFileSizeLimit() { release(); }

 private:
  rlimit old_{};
};

bool logSays(const json& log, const std::string& level, const std::string& what) {
  for (const auto& l : log["lines"])
    if (l["level"] == level && l["text"].get<std::string>().find(what) != std::string::npos)
      return true;
  return false;
}

TEST(HardeningDriver, ASavePastTheFileSizeLimitIsALoggedErrorAndTheGamePlaysOn) {
  std::optional<DriverProcess> g;
  {
    UnderFileSizeLimit limit(64);
    g.emplace(std::vector<std::string>{"--seed", "3"});
    // The first answer: the game is up and wrote its first frame's store under the limit.
    g->ok({{"cmd", "state"}});
    limit.release();
  }
  // The first launch's unlocks are far over 64 bytes: each save fails, and the game goes on.
  g->ok({{"cmd", "advance"}, {"seconds", 4}});
  const json log = g->ok({{"cmd", "log"}});
  EXPECT_TRUE(logSays(log, "error", "cannot save")) << log.dump();
  EXPECT_TRUE(logSays(log, "error", "File too large")) << log.dump();
  g->ok({{"cmd", "tap"}, {"object", "PlayButton"}});
  g->ok({{"cmd", "advance"}, {"seconds", 2}});
  EXPECT_EQ(g->ok({{"cmd", "state"}})["scene"], 1) << "still playing";
  // Whatever was written is whole: the old file or none, never a cut one.
  EXPECT_EQ(storeProblem(g->dir() / "prefs.json"), "");
  g->ok({{"cmd", "quit"}});
  EXPECT_EQ(g->waitExit(), 0);
}

// Accepts connections and never answers them.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        ++accepted_;
        held_.push_back(c);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
    for (int c : held_) ::close(c);
  }
  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::vector<int> held_;
  std::thread thread_;
};

TEST(HardeningDriver, QuittingWhileARemoteConfigRequestHangsEndsCleanly) {
  SilentServer server;
  ASSERT_NE(server.port(), 0);
  const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/config.json";
  for (const bool byQuit : {true, false}) {
    SCOPED_TRACE(byQuit ? "the quit command" : "the end of input");
    const int before = server.accepted();
    ::setenv("HONKHAUL_REMOTE_CONFIG_URL", url.c_str(), 1);
    DriverProcess g({"--seed", "5"});
    ::unsetenv("HONKHAUL_REMOTE_CONFIG_URL");
    // The request starts a second into the menu, on a thread of its own, and waits for an
    // answer that never comes: game time passes until the server has the connection.
    for (int i = 0; i < 1000 && server.accepted() == before; ++i) {
      g.ok({{"cmd", "advance"}, {"seconds", i < 60 ? 0.1 : 0.0}});
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(server.accepted(), before) << "the request reached the server";
    if (byQuit)
      g.ok({{"cmd", "quit"}});
    else
      g.closeInput();
    EXPECT_EQ(g.waitExit(), 0);
    const std::string err = readFile(g.dir() / "stderr.txt");
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err.substr(0, 3000);
  }
}

}  // namespace
}  // namespace hh::test
