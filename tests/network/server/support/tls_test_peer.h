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

class TlsTestPeer {
 public:
  /// Connects to 127.0.0.1:`port` from `localAddress` and ends the handshake,
  /// pumping the main loop. @throw std::runtime_error when either fails.
  static std::unique_ptr<TlsTestPeer> connect(int port, const std::string& localAddress = "127.0.0.1");
  ~TlsTestPeer();
  TlsTestPeer(const TlsTestPeer&) = delete;
  TlsTestPeer& operator=(const TlsTestPeer&) = delete;

  void write(const std::string& text);
  /// Pumps until the server has closed the connection; false when it is
  /// still open after the limit. What arrives meanwhile is dropped.
  bool closedByServer(std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  TlsTestPeer() = default;
  /// -1: closed; 0: nothing now; else the bytes read into `into`.
  long readNow(std::string& into);

  GSocketConnection* connection_ = nullptr;
  GIOStream* tls_ = nullptr;
};

}  // namespace tarvex::testing
