// SPDX-License-Identifier: MIT
// The server's listening socket: a crowd that connects at once, before any
// accept, waits whole in the kernel's queue (a queue of a few would drop all
// but the first few, and a real terminal with them).
#include "network/server/transport/shared_listening_socket.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvex {
namespace {

TEST(SharedListeningSocket, ACrowdConnectingAtOnceWaitsWholeInTheQueueUntilAccepted) {
  GSocket* listening = openSharedListeningSocket(0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(localPortOf(listening)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  constexpr int kCrowd = 300;
  std::vector<pollfd> crowd;
  for (int i = 0; i < kCrowd; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int started = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ASSERT_TRUE(started == 0 || errno == EINPROGRESS) << std::strerror(errno);
    crowd.push_back(pollfd{fd, POLLOUT, 0});
  }
  // Each connect completes once the kernel has queued it; nothing accepts here.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<pollfd> waiting = crowd;
  while (!waiting.empty() && std::chrono::steady_clock::now() < guard) {
    ASSERT_GE(::poll(waiting.data(), waiting.size(), 1000), 0);
    std::erase_if(waiting, [](const pollfd& entry) { return (entry.revents & (POLLOUT | POLLERR | POLLHUP)) != 0; });
  }
  EXPECT_TRUE(waiting.empty()) << waiting.size() << " connections were never queued";
  const auto failed = std::count_if(crowd.begin(), crowd.end(), [](const pollfd& entry) {
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0;
  });
  EXPECT_EQ(failed, 0);

  for (const pollfd& entry : crowd) ::close(entry.fd);
  g_object_unref(listening);
}

}  // namespace
}  // namespace tarvex
