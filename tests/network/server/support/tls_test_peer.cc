// SPDX-License-Identifier: MIT
#include "network/server/support/tls_test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "support/main_loop_pump.h"

namespace tarvex::testing {
namespace {

using namespace std::chrono_literals;

// Takes over `error`: its message is copied into `text` before the error is freed, so the caller
// must not use the pointer again. A null error is accepted and reads as "unknown error".
[[noreturn]] void failWith(const std::string& what, GError* error) {
  const std::string text = what + ": " + (error ? error->message : "unknown error");
  g_clear_error(&error);
  throw std::runtime_error(text);
}

}  // namespace

int connectPlain(int port, const std::string& localAddress, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  // `sin_port` stays 0 from the value initialisation, so the bind below fixes the address and
  // leaves the port to the system.
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  // The chain stops at the first failure, so bind never sees a negative descriptor. A send that
  // takes fewer bytes than given counts as a failure too, and empty `bytes` skip the send.
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 ||
      (!bytes.empty() && ::send(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect from " + localAddress);
  }
  return fd;
}

std::unique_ptr<TlsTestPeer> TlsTestPeer::connect(int port, const std::string& localAddress) {
  std::unique_ptr<TlsTestPeer> peer(new TlsTestPeer());
  GSocketClient* client = g_socket_client_new();
  GSocketAddress* local = g_inet_socket_address_new_from_string(localAddress.c_str(), 0);
  g_socket_client_set_local_address(client, local);
  g_object_unref(local);
  GError* error = nullptr;
  // This connect blocks without pumping the main loop: the kernel completes a TCP connection from
  // the listen backlog, before the server accepts it.
  peer->connection_ = g_socket_client_connect_to_host(client, "127.0.0.1", static_cast<guint16>(port), nullptr, &error);
  g_object_unref(client);
  if (!peer->connection_) failWith("connect", error);

  peer->tls_ = g_tls_client_connection_new(G_IO_STREAM(peer->connection_), nullptr, &error);
  if (!peer->tls_) failWith("TLS", error);
  // Must be connected before the handshake starts, since the signal is emitted during it;
  // returning TRUE accepts the certificate whatever its errors.
  g_signal_connect(peer->tls_, "accept-certificate",
                   G_CALLBACK(+[](GTlsConnection*, GTlsCertificate*, GTlsCertificateFlags) -> gboolean { return TRUE; }),
                   nullptr);
  struct Outcome {
    bool done = false;
    GError* error = nullptr;
  } outcome;
  // Asynchronous because the server answers from the same main loop: a blocking handshake would
  // keep it from running and never end.
  g_tls_connection_handshake_async(
      G_TLS_CONNECTION(peer->tls_), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, &out->error);
        out->done = true;
      },
      &outcome);
  pumpUntilOrThrow([&] { return outcome.done; }, 5s, "TLS handshake");
  if (outcome.error) failWith("TLS handshake", outcome.error);
  return peer;
}

TlsTestPeer::~TlsTestPeer() {
  // Either pointer may be null, as connect() throws with the peer half built. The TLS stream goes
  // first because it wraps the plain connection.
  if (tls_) {
    g_io_stream_close(tls_, nullptr, nullptr);
    g_object_unref(tls_);
  }
  if (connection_) g_object_unref(connection_);
}

void TlsTestPeer::write(const std::string& text) {
  GError* error = nullptr;
  if (!g_output_stream_write_all(g_io_stream_get_output_stream(tls_), text.data(), text.size(), nullptr, nullptr,
                                 &error))
    failWith("write", error);
}

GSocketAddress* TlsTestPeer::localAddress() const {
  return g_socket_connection_get_local_address(connection_, nullptr);
}

long TlsTestPeer::readNow(std::string& into) {
  char buffer[4096];
  GError* error = nullptr;
  const gssize read = g_pollable_input_stream_read_nonblocking(
      G_POLLABLE_INPUT_STREAM(g_io_stream_get_input_stream(tls_)), buffer, sizeof buffer, nullptr, &error);
  // Worked out before the error is cleared. With nothing to read yet the call fails with
  // WOULD_BLOCK, which must not pass for a close; another error, such as a reset, does count as
  // closed.
  const bool none = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
  g_clear_error(&error);
  if (read > 0) into.append(buffer, static_cast<std::size_t>(read));
  if (read == 0 || (read < 0 && !none)) return -1;
  return read > 0 ? read : 0;
}

// Drains what is waiting first, because the end of the stream shows only after the data before it
// has been read.
bool TlsTestPeer::closedNow() {
  std::string dropped;
  long read = 0;
  while ((read = readNow(dropped)) > 0) dropped.clear();
  return read < 0;
}

bool TlsTestPeer::closedByServer() {
  return pumpInStepsUntil([this] { return closedNow(); });
}

// Each step reads until readNow() gives 0 (wait for more) or -1 (closed). On a hang the partial
// text is discarded, so an empty result can also mean that the server closed without sending.
std::string TlsTestPeer::readUntilClosed() {
  std::string received;
  const bool closed = pumpInStepsUntil([&] {
    long read = 0;
    while ((read = readNow(received)) > 0) {
    }
    return read < 0;
  });
  return closed ? received : std::string();
}

}  // namespace tarvex::testing
