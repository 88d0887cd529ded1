// SPDX-License-Identifier: MIT
#include "support/restartable_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace tarvex::testing {
namespace {

// Below 32768, where Linux's default ephemeral range begins, and above the
// ports services usually hold.
constexpr int kFirstPort = 20000;
// Inclusive, as uniform_int_distribution can draw both bounds.
constexpr int kLastPort = 32000;

// Tries the port by binding it on all interfaces, then closes the socket, so a true result
// reserves nothing.
bool isFree(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return false;
  // Without address reuse, old connections in TIME_WAIT would make a port look taken.
  const int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return bound;
}

}  // namespace

int restartablePort() {
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> ports(kFirstPort, kLastPort);
  // Draws may repeat; the cap makes a machine with hardly a free port end in the exception, not an
  // endless loop.
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = ports(random);
    if (isFree(port)) return port;
  }
  throw std::runtime_error("no free port below the ephemeral range");
}

}  // namespace tarvex::testing
