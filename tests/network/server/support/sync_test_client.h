// SPDX-License-Identifier: MIT
#pragma once
// A client of a running sync server for tests: HTTPS requests and WebSocket
// sessions over TLS with libsoup's client, trusting exactly the certificate
// whose fingerprint it is given. Every call pumps the real main loop (where
// the server runs too) until its answer is there, with a time limit; a
// timeout or a failed request throws (MainLoopTimeout, std::runtime_error).
// Free of GoogleTest: the sync server's benchmark uses it too.
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/values/value_type.h"

typedef struct _GBytes GBytes;
typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace tarvex::testing {

struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

/// An HTTPS request to 127.0.0.1:`port`.
HttpAnswer httpRequest(int port, const std::string& fingerprint, const std::string& method, const std::string& path);

/// GET requests to 127.0.0.1:`port` sent all at once, each free to take a
/// connection of its own, from the loopback address given (empty: the
/// system's choice), as a terminal fetches the images of a screen. Each
/// answer's status in order, 0 for a request that failed (a connection
/// refused or cut among them).
std::vector<int> concurrentGets(int port, const std::string& fingerprint, const std::string& localAddress,
                                const std::vector<std::string>& paths);

/// A sync message as a client writes it: a fresh id, now, protocol version 3,
/// the type, then `fields` (which may override any of them).
Json clientMessage(const std::string& type, Json fields = Json::object());

class TestSyncSocket {
 public:
  struct Options {
    std::optional<std::string> origin{};  // sent as the Origin header
    std::string path = "/ws";
    /// The address the client connects from (another loopback one stands
    /// for another terminal); empty: the system's choice.
    std::string localAddress{};
  };

  /// Opens a session; check connected() (a refused upgrade leaves the HTTP
  /// status in upgradeStatus()).
  static std::unique_ptr<TestSyncSocket> connect(int port, const std::string& fingerprint, Options options);
  static std::unique_ptr<TestSyncSocket> connect(int port, const std::string& fingerprint) {
    return connect(port, fingerprint, Options{});
  }
  ~TestSyncSocket();

  bool connected() const { return socket_ != nullptr; }
  int upgradeStatus() const { return upgradeStatus_; }
  const std::string& connectError() const { return connectError_; }

  void sendText(const std::string& text);
  /// Sends the message; a new snapshotRequest starts the count of its pages again.
  void send(const Json& message);
  void sendMessage(const std::string& type, Json fields = Json::object()) { send(clientMessage(type, std::move(fields))); }

  /// The next message received (waits for it).
  Json next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// As next(), with the size of the message's text as it came.
  Json next(std::size_t& textBytes, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// Messages received and not yet taken.
  std::size_t pending() const { return received_.size(); }
  /// Takes messages until one of the type comes; the ones before it are
  /// returned too. Without `before` they are let go unread: a message is
  /// parsed into its tree only once something takes it.
  Json nextOfType(const std::string& type, std::vector<Json>* before = nullptr);
  /// Sends a ping and takes everything up to its pong: what the server sent
  /// before answering it (the session's answers come in order).
  std::vector<Json> takeUntilPong();

  /// hello, then its helloAck.
  Json hello(Json payload = Json::object(), std::optional<int> protocolVersion = std::nullopt);
  /// authRequest, then its authResponse.
  Json signIn(const std::string& username, const std::string& password);

  /// Whether each snapshot page is acknowledged as soon as it arrives, as a
  /// terminal does once it has applied it (the default). Without, the server
  /// stops at its window until acknowledgeSnapshotPages().
  void setAcknowledgesSnapshotPages(bool acknowledges) { acknowledgesSnapshotPages_ = acknowledges; }
  /// Acknowledges the snapshot's pages received so far.
  void acknowledgeSnapshotPages();
  /// Snapshot pages received since the last snapshotRequest.
  int snapshotPagesReceived() const { return snapshotPages_; }
  /// Waits until the server closed the session.
  void waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool closed() const { return closed_; }
  int closeCode() const { return closeCode_; }
  void close();

 private:
  TestSyncSocket() = default;
  static void onMessage(SoupWebsocketConnection*, int type, GBytes* bytes, void* self);
  static void onClosed(SoupWebsocketConnection*, void* self);

  /// A message as it came: its text, its "type" read ahead, and its tree
  /// once something needed more of it.
  struct Received {
    std::string text;
    std::string type;
    std::optional<Json> tree;
    Json take();
  };
  Received pop(std::chrono::milliseconds timeout);

  SoupSession* session_ = nullptr;
  SoupWebsocketConnection* socket_ = nullptr;
  int upgradeStatus_ = 0;
  std::string connectError_;
  std::deque<Received> received_;
  bool acknowledgesSnapshotPages_ = true;
  int snapshotPages_ = 0;
  std::string snapshotRequestId_;  // of the last snapshotRequest
  bool closed_ = false;
  int closeCode_ = 0;
};

}  // namespace tarvex::testing
