// SPDX-License-Identifier: MIT
#include "network/server/transport/shared_listening_socket.h"

#include <gio/gio.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>

namespace tarvex {
namespace {

// Connections the kernel completes before we accept them. GSocket's own 10
// drops a real terminal's connection as soon as a few strangers connect at
// once; the kernel lowers this to its own limit (net.core.somaxconn).
constexpr int kListenBacklog = 4096;

[[noreturn]] void failWith(GError* error) {
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  throw std::runtime_error(text);
}

}  // namespace

GSocket* openSharedListeningSocket(int port) {
  GError* error = nullptr;
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
  if (!socket) failWith(error);
  if (!g_socket_set_option(socket, SOL_SOCKET, SO_REUSEPORT, 1, &error)) {
    g_object_unref(socket);
    failWith(error);
  }
  GInetAddress* any = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(any, static_cast<guint16>(port));
  g_object_unref(any);
  // allow_reuse sets SO_REUSEADDR: a restart does not wait for TIME_WAIT.
  const bool bound = g_socket_bind(socket, address, /*allow_reuse=*/TRUE, &error);
  g_object_unref(address);
  g_socket_set_listen_backlog(socket, kListenBacklog);
  if (!bound || !g_socket_listen(socket, &error)) {
    g_object_unref(socket);
    failWith(error);
  }
  return socket;
}

int localPortOf(GSocket* socket) {
  GError* error = nullptr;
  GSocketAddress* address = g_socket_get_local_address(socket, &error);
  if (!address) failWith(error);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address));
  g_object_unref(address);
  return port;
}

}  // namespace tarvex
