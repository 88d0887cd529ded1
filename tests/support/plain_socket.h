// SPDX-License-Identifier: MIT
#pragma once
// A socket of another program, for tests of what a server does when its port
// is taken.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace tarvex::testing
