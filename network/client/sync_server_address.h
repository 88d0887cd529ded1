// SPDX-License-Identifier: MIT
#pragma once
// The sync server as a client names it: "ws://" + address + ":" + port +
// "/ws", as discovery gives it. The server speaks TLS only, so the socket is
// always opened as "wss://" to the same host, port and path.
#include <string>

namespace tarvex {

struct SyncServerAddress {
  std::string host;
  int port = 0;
  std::string path;

  /// Reads "ws://", "wss://", "http://" or "https://" addresses; a missing
  /// port is the scheme's default, a missing path "/ws".
  /// @throw std::invalid_argument for anything else.
  static SyncServerAddress parse(const std::string& url);

  /// "wss://host:port/path" (an IPv6 host in brackets).
  std::string secureWebSocketUrl() const;
  /// "host:port", as the connection's messages name the server.
  std::string hostAndPort() const { return host + ":" + std::to_string(port); }
};

}  // namespace tarvex
