// SPDX-License-Identifier: MIT
#pragma once
// One bound UDP socket of the discovery protocol, on any IPv4 address, with
// its source on the main context while watched. Both the server's
// announcement and a client's discovery use it.
#include <glib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GSocket GSocket;
typedef struct _GSource GSource;

namespace tarvex {

class UdpChannel {
 public:
  struct Datagram {
    std::string bytes;
    std::string address;
    std::uint16_t port = 0;
  };
  /// Gets every event of the socket (error and hang-up come with or without
  /// a read) and answers whether to keep watching; it may destroy the channel.
  using Handler = std::function<gboolean(GIOCondition)>;

  /// Binds 0.0.0.0:`port` (0: an ephemeral port) with address reuse on, port
  /// reuse off, time-to-live 1 (nothing is routed beyond the shop's network)
  /// and broadcasting on. @throw std::runtime_error with the bind's error.
  explicit UdpChannel(std::uint16_t port);
  ~UdpChannel();
  UdpChannel(const UdpChannel&) = delete;
  UdpChannel& operator=(const UdpChannel&) = delete;

  GSocket* socket() const { return socket_; }
  std::uint16_t port() const;

  void watch(Handler handler);
  /// One waiting datagram, or none; throws on a socket error.
  std::optional<Datagram> receive();
  /// The pending socket error as text (reading it clears it).
  std::string takeError();

 private:
  static gboolean dispatch(GSocket*, GIOCondition condition, gpointer self);

  GSocket* socket_ = nullptr;
  GSource* source_ = nullptr;
  Handler handler_;
  std::string buffer_;
};

/// Sends one datagram from `socket` to `address` (an IP address text) on
/// `port`; throws std::runtime_error on failure.
using DatagramSender = std::function<void(GSocket* socket, const std::string& address, std::uint16_t port,
                                          std::string_view bytes)>;

/// The real send: g_socket_send_to.
void sendDatagram(GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes);

}  // namespace tarvex
