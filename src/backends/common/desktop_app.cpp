/*
 * Judges whether the machine is online from its network interfaces, and opens web addresses by
 * starting xdg-open as a separate process. A forced answer, from the constructor or a later
 * override, goes before the interfaces.
 */
#include "backends/common/desktop_app.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/log.h"

extern char** environ;

namespace hh {

// No host is contacted, so true means only that a link is up. A failing getifaddrs reads as
// offline.
bool anyNetworkInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

DesktopAppServices::DesktopAppServices(bool offline) {
  // Without `offline` the override stays empty rather than true, so the interfaces still decide.
  if (offline) override_ = false;
}

bool DesktopAppServices::internetReachable() {
  return override_ ? *override_ : anyNetworkInterfaceUp();
}

bool DesktopAppServices::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    Log::error("openUrl: refusing a non-web address");
    return false;
  }
  // No shell: the address is one argument of xdg-open, never parsed as a command line.
  std::string address(url);
  // The argument vector needs writable, null-terminated strings, which a string_view does not
  // promise.
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener must not read our input or write into our output (the driver answers there).
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the message uses `rc` and not errno.
  if (rc != 0) {
    Log::error(std::string("openUrl: cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  // Reaps the child, which would otherwise stay a zombie after it exits, without making the caller
  // wait. `pid` is copied because the function returns first.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  Log::info("openUrl: opening " + address);
  // True means the opener was started; its exit status is not looked at.
  return true;
}

}  // namespace hh
