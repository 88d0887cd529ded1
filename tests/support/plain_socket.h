// SPDX-License-Identifier: MIT
#pragma once
// A socket of another program, for tests of what a server does when its port
// is taken.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::testing {

/// Binds 0.0.0.0:`port` without port sharing (address reuse only where
/// `reuseAddress`), listening for a stream socket; -1 when the bind fails.
/// Port 0 takes a free one.
inline int bindPlainSocket(int type, int port, bool reuseAddress) {
  const int fd = ::socket(AF_INET, type, 0);
  const int on = 1;
  if (reuseAddress) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (type == SOCK_STREAM && ::listen(fd, 4) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// The local port a socket is bound to.
inline int portOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

/// A TCP port that was free a moment ago (bound, read and released).
inline int freeTcpPort() {
  const int fd = bindPlainSocket(SOCK_STREAM, 0, true);
  const int port = portOf(fd);
  ::close(fd);
  return port;
}

/// A UDP port that was free a moment ago.
inline int freeUdpPort() {
  const int fd = bindPlainSocket(SOCK_DGRAM, 0, false);
  const int port = portOf(fd);
  ::close(fd);
  return port;
}

/// A port of one test's own, the same on every run where it can be: `wanted`
/// when no test process of another run has it (a lock file per port, held
/// while this lives) and no socket holds it; otherwise a free one.
class HeldTcpPort {
 public:
  explicit HeldTcpPort(int wanted) {
    const std::string lockPath = "/tmp/tarvex-tests-port-" + std::to_string(wanted) + ".lock";
    lock_ = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
      if (const int probe = bindPlainSocket(SOCK_STREAM, wanted, true); probe >= 0) {
        ::close(probe);
        port_ = wanted;
        return;
      }
    }
    port_ = freeTcpPort();
  }
  /// A port chosen by `name` (a test's name) between 41000 and 48999.
  explicit HeldTcpPort(std::string_view name) : HeldTcpPort(41000 + static_cast<int>(fnv1a(name) % 8000)) {}
  ~HeldTcpPort() {
    if (lock_ >= 0) ::close(lock_);  // and with it the lock
  }
  HeldTcpPort(const HeldTcpPort&) = delete;
  HeldTcpPort& operator=(const HeldTcpPort&) = delete;

  int port() const noexcept { return port_; }

 private:
  static std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  int lock_ = -1;
  int port_ = 0;
};

}  // namespace tarvex::testing
