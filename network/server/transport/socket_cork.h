// SPDX-License-Identifier: MIT
#pragma once
// Frames written in one burst leave a session's socket together.
#include <libsoup/soup.h>

#include <vector>

namespace tarvex {

/// While it lives, the TCP sockets under the given WebSocket connections hold
/// back partial segments (TCP_CORK), so that a burst of small frames (a
/// command's change events) goes out as a few full segments instead of one
/// each; whatever is held leaves when it ends. The bytes are the same. Only
/// for writes made without waiting in between. A connection whose socket
/// cannot be found is left as it is.
class SocketCork {
 public:
  SocketCork() = default;
  ~SocketCork();
  SocketCork(const SocketCork&) = delete;
  SocketCork& operator=(const SocketCork&) = delete;

  void add(SoupWebsocketConnection* connection);

 private:
  std::vector<GSocket*> sockets_;  // references of our own
};

}  // namespace tarvex
