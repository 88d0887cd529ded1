// SPDX-License-Identifier: MIT
#include "network/server/transport/socket_cork.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>

namespace tarvex {
namespace {

// The socket under a stream: TLS and libsoup's own wrapper each keep the
// stream they stand on.
GSocket* socketUnder(GIOStream* stream) {
  for (int depth = 0; stream && depth < 4; ++depth) {
    if (G_IS_SOCKET_CONNECTION(stream)) return g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream));
    GIOStream* base = nullptr;
    for (const char* property : {"base-io-stream", "base-iostream"}) {
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(stream), property)) {
        g_object_get(stream, property, &base, nullptr);
        break;
      }
    }
    if (!base) return nullptr;
    g_object_unref(base);  // the stream above holds it
    stream = base;
  }
  return nullptr;
}

}  // namespace

void SocketCork::add(SoupWebsocketConnection* connection) {
  GSocket* socket = socketUnder(soup_websocket_connection_get_io_stream(connection));
  if (!socket || std::find(sockets_.begin(), sockets_.end(), socket) != sockets_.end()) return;
  if (!g_socket_set_option(socket, IPPROTO_TCP, TCP_CORK, 1, nullptr)) return;
  sockets_.push_back(G_SOCKET(g_object_ref(socket)));
}

SocketCork::~SocketCork() {
  for (GSocket* socket : sockets_) {
    g_socket_set_option(socket, IPPROTO_TCP, TCP_CORK, 0, nullptr);
    g_object_unref(socket);
  }
}

}  // namespace tarvex
