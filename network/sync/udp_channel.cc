// SPDX-License-Identifier: MIT
#include "network/sync/udp_channel.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/async/main_context.h"
#include "core/async/spawn.h"

namespace tarvex {
namespace {

// The largest UDP payload; a datagram never needs more.
constexpr std::size_t kMaxDatagram = 65535;

// Takes ownership of `error`: the message is copied before the error is freed, so callers must not
// touch it afterwards. A null error gives "unknown error".
std::runtime_error errorOf(GError* error) {
  std::runtime_error failure(error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return failure;
}

std::runtime_error errnoError(const char* what) {
  return std::runtime_error(std::string(what) + ": " + g_strerror(errno));
}

}  // namespace

UdpChannel::UdpChannel(std::uint16_t port) {
  // GLib's own bind turns port reuse on for datagram sockets together with
  // address reuse, so the descriptor is bound here and handed over after.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw errnoError("socket");
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    // The text is built before close, which may itself change errno.
    auto failure = errnoError("SO_REUSEADDR");
    ::close(fd);
    throw failure;
  }
  sockaddr_in any{};
  any.sin_family = AF_INET;
  // Port and address go into the structure in network byte order.
  any.sin_port = htons(port);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    auto failure = std::runtime_error("Failed to bind 0.0.0.0:" + std::to_string(port) + ": " + g_strerror(errno));
    ::close(fd);
    throw failure;
  }
  GError* error = nullptr;
  // On success the GSocket owns the descriptor, and closing the socket closes it. On failure the
  // descriptor is still ours, hence the close below.
  socket_ = g_socket_new_from_fd(fd, &error);
  if (socket_ == nullptr) {
    ::close(fd);
    throw errorOf(error);
  }
  // receive() relies on this: with nothing waiting it must return at once instead of stalling the
  // main context.
  g_socket_set_blocking(socket_, FALSE);
  g_socket_set_broadcast(socket_, TRUE);
  g_socket_set_ttl(socket_, 1);
  buffer_.resize(kMaxDatagram);
}

// The source goes first, because its callback holds a bare pointer to this channel. Destroying it
// detaches it from the context; the unref drops the reference kept since watch().
UdpChannel::~UdpChannel() {
  if (source_ != nullptr) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  g_socket_close(socket_, nullptr);
  g_object_unref(socket_);
}

// Asks the socket rather than remembering the constructor's argument, so a channel bound with port
// 0 reports the port the system chose. Gives 0 when the address cannot be read.
std::uint16_t UdpChannel::port() const {
  GSocketAddress* local = g_socket_get_local_address(socket_, nullptr);
  if (local == nullptr) return 0;
  const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
  g_object_unref(local);
  return port;
}

void UdpChannel::watch(Handler handler) {
  // The handler is stored before the source is attached, so the first dispatch finds it in place.
  handler_ = std::move(handler);
  source_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
  g_source_set_callback(source_, G_SOURCE_FUNC(&UdpChannel::dispatch), this, nullptr);
  g_source_attach(source_, mainContext());
}

std::optional<UdpChannel::Datagram> UdpChannel::receive() {
  GSocketAddress* from = nullptr;
  GError* error = nullptr;
  // The buffer is reused by every call, so the bytes are copied out below, cut to the received
  // size.
  const gssize size = g_socket_receive_from(socket_, &from, buffer_.data(), buffer_.size(), nullptr, &error);
  if (size < 0) {
    // An empty queue is the normal end of reading, not a failure. A datagram of zero bytes is
    // different: it comes back as a Datagram with empty bytes.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_clear_error(&error);
      return std::nullopt;
    }
    throw errorOf(error);
  }
  Datagram datagram;
  datagram.bytes.assign(buffer_.data(), static_cast<std::size_t>(size));
  // Without an IPv4 or IPv6 sender the address stays empty and the port 0.
  if (from != nullptr && G_IS_INET_SOCKET_ADDRESS(from)) {
    auto* inet = G_INET_SOCKET_ADDRESS(from);
    gchar* text = g_inet_address_to_string(g_inet_socket_address_get_address(inet));
    datagram.address = text;
    g_free(text);
    datagram.port = g_inet_socket_address_get_port(inet);
  }
  if (from != nullptr) g_object_unref(from);
  return datagram;
}

std::string UdpChannel::takeError() {
  gint code = 0;
  // A hang-up with no pending error leaves the code at 0 and reads as "socket closed", as does a
  // failed query.
  if (!g_socket_get_option(socket_, SOL_SOCKET, SO_ERROR, &code, nullptr) || code == 0) {
    return "socket closed";
  }
  return g_strerror(code);
}

gboolean UdpChannel::dispatch(GSocket*, GIOCondition condition, gpointer self) {
  // A copy: the handler may free the channel that holds it.
  Handler handler = static_cast<UdpChannel*>(self)->handler_;
  try {
    // After this call `self` may be gone, so nothing below uses it. G_SOURCE_REMOVE as the answer
    // ends the watch.
    return handler(condition);
  } catch (...) {
    // An exception must not unwind through GLib's C frames. It is reported here and the watch goes
    // on.
    reportUncaughtError(std::current_exception());
    return G_SOURCE_CONTINUE;
  }
}

void sendDatagram(GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes) {
  // Parses numeric addresses only; a host name is not looked up and ends in the exception below.
  GInetAddress* inet = g_inet_address_new_from_string(address.c_str());
  if (inet == nullptr) throw std::runtime_error("Invalid internet address '" + address + "'");
  GSocketAddress* target = g_inet_socket_address_new(inet, port);
  // The target address keeps its own reference to `inet`, so ours can go before the send.
  g_object_unref(inet);
  GError* error = nullptr;
  const gssize sent = g_socket_send_to(socket, target, bytes.data(), bytes.size(), nullptr, &error);
  g_object_unref(target);
  if (sent < 0) throw errorOf(error);
}

}  // namespace tarvex
