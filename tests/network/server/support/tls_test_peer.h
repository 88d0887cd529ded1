// SPDX-License-Identifier: MIT
#pragma once
// A bare TLS connection to the sync server for tests of what the server does
// with a connection before any HTTP of ours: it connects from a loopback
// address of the test's choice, ends its TLS handshake (trusting any
// certificate) and then writes only what the test gives it.
#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>

namespace tarvex::testing {

/// A plain TCP connection to 127.0.0.1:`port` from `localAddress` that has
/// sent `bytes` and nothing more: its descriptor, the caller's to close.
/// @throw std::runtime_error when it cannot connect.
int connectPlain(int port, const std::string& localAddress, const std::string& bytes = {});

class TlsTestPeer {
 public:
  /// Connects to 127.0.0.1:`port` from `localAddress` and ends the handshake,
  /// pumping the main loop. @throw std::runtime_error when either fails.
  static std::unique_ptr<TlsTestPeer> connect(int port, const std::string& localAddress = "127.0.0.1");
  ~TlsTestPeer();
  TlsTestPeer(const TlsTestPeer&) = delete;
  TlsTestPeer& operator=(const TlsTestPeer&) = delete;

  void write(const std::string& text);
  /// Its end of the connection: the remote address the server sees (a new reference).
  GSocketAddress* localAddress() const;
  /// Whether the server has closed the connection by now. What arrived is dropped.
  bool closedNow();
  /// Pumps until the server has closed the connection; false only on a hang.
  bool closedByServer();
  /// Pumps until the server has closed the connection: all it sent meanwhile
  /// (empty on a hang).
  std::string readUntilClosed();

 private:
  TlsTestPeer() = default;
  /// -1: closed; 0: nothing now; else the bytes read into `into`.
  long readNow(std::string& into);

  GSocketConnection* connection_ = nullptr;
  GIOStream* tls_ = nullptr;
};

}  // namespace tarvex::testing
