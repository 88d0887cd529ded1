// SPDX-License-Identifier: MIT
#include "network/client/tcp_no_delay.h"

#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

namespace tarvex {
namespace {

// Turns off Nagle's algorithm on the connection a libsoup message opens. sendWithoutDelay() must
// be called before the message is sent, so that the handler sees the connected event, when the
// socket exists; a failure to set the option is ignored.
void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer) noexcept {
  if (event != G_SOCKET_CLIENT_CONNECTED || !G_IS_SOCKET_CONNECTION(connection)) return;
  GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection));
  g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
}

}  // namespace

void sendWithoutDelay(SoupMessage* message) {
  g_signal_connect(message, "network-event", G_CALLBACK(&onNetworkEvent), nullptr);
}

}  // namespace tarvex
