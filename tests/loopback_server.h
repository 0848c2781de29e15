#pragma once
// A loopback HTTP server for tests that fetch a remote configuration, in process or through the
// real executable: one thread on 127.0.0.1 that answers every request with the same bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace hh::test {

inline std::string httpReply(int status, const std::string& body, bool withLength = true,
                             const std::string& extraHeaders = "") {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " Canned\r\n";
  r += "Content-Type: application/json\r\nConnection: close\r\n" + extraHeaders;
  if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

// One thread on 127.0.0.1 at an ephemeral port, answering every request with the same bytes,
// or reading the request and never answering. Stops and joins when it goes out of scope.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string reply, bool hang = false)
      : reply_(std::move(reply)), hang_(hang) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len)) {
      ADD_FAILURE() << "loopback server could not listen";
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/flags.json"; }
  int requests() const { return requests_; }

  // A port with nothing listening on it.
  static int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  // Waits up to `ms` for `fd` to become readable, giving up early when the server stops.
  bool readable(int fd, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 10) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) return true;
    }
    return false;
  }
  void serve() {
    while (!stop_) {
      if (!readable(fd_, 20)) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++requests_;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos && readable(c, 2000)) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      if (hang_) {
        // Holds the connection until the client gives up or the server stops (10 s at most).
        while (readable(c, 10000) && ::recv(c, buf, sizeof buf, 0) > 0) {
        }
      } else {
        size_t sent = 0;
        while (sent < reply_.size()) {
          const ssize_t n = ::send(c, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += size_t(n);
        }
        ::shutdown(c, SHUT_WR);
      }
      ::close(c);
    }
  }

  std::string reply_;
  bool hang_ = false;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace hh::test
