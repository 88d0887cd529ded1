// SPDX-License-Identifier: MIT
#pragma once
// The one HTTP client of the application over libsoup: a session with its
// trust rule, requests sent on it and their bodies read chunk by chunk. The
// sync server's requests, the exchange rates, the updater, the demo photos and
// the server scan all go through it; each keeps its own deadlines and limits
// around it.
//
// Trust:
// - authorities: the system's certificate authorities; a pin given beside them
//   trusts one more certificate (a local test server's).
// - pinnedOnly: no authority at all, exactly the pinned certificate, checked
//   during the handshake and again on the peer once the head has arrived.
// - anyCertificate: whatever the server shows; only for anonymous questions
//   whose answer is checked before anything is trusted (the server scan).
//
// Main loop only.
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "data/types/bytes.h"

typedef struct _SoupMessage SoupMessage;
typedef struct _SoupSession SoupSession;

namespace tarvex {

class CertificatePinCheck;

/// The body of an answer is larger than the caller accepts.
class ResponseTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The transport failed (the GIO error's text), or the request's cancellable
/// was cancelled (cancelled()).
class HttpTransportError : public std::runtime_error {
 public:
  HttpTransportError(const std::string& text, bool cancelled) : std::runtime_error(text), cancelled_(cancelled) {}
  bool cancelled() const noexcept { return cancelled_; }

 private:
  bool cancelled_;
};

enum class HttpTrust { authorities, pinnedOnly, anyCertificate };

struct HttpClientOptions {
  HttpTrust trust = HttpTrust::authorities;
  /// pinnedOnly: the one certificate trusted; authorities: one more trusted
  /// beside them, or empty.
  std::string pin = {};
  /// Empty: libsoup's own.
  std::string userAgent = {};
  /// libsoup's idle limit on each socket read or write, in seconds; 0: none.
  unsigned ioTimeoutSeconds = 0;
};

struct HttpRequest {
  /// "https://…", already percent-encoded.
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers = {};
  /// Off: a redirect is answered as it came (the caller follows it by hand).
  bool followRedirects = true;
  /// Sets TCP_NODELAY on a new connection.
  bool sendWithoutDelay = false;
  /// Called once the request's head is written (connection and handshake done).
  std::function<void()> onWritten = {};
};

/// One answer whose head has arrived; its body is read with read().
class HttpAnswer {
 public:
  HttpAnswer(HttpAnswer&&) noexcept;
  HttpAnswer& operator=(HttpAnswer&&) noexcept;
  ~HttpAnswer();

  int status() const;
  /// The header's value, or none.
  std::optional<std::string> header(const char* name) const;
  /// The Content-Length the server declared, when it declared one.
  std::optional<std::int64_t> declaredLength() const;

  /// The next part of the body, at most `upTo` bytes; empty at its end.
  /// @throw HttpTransportError
  Task<Bytes> read(std::size_t upTo, GCancellable* cancellable);
  /// The whole body, refused when above `maxBytes` (declared or while reading).
  /// @throw ResponseTooLarge with `what` naming the answer; HttpTransportError
  Task<Bytes> readAll(std::size_t maxBytes, GCancellable* cancellable, std::string what);

 private:
  friend class HttpClient;
  HttpAnswer();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// GET the request's address and wait for the answer's head.
  /// @throw std::invalid_argument for an address that does not parse (its
  /// text is `invalidAddressText`, so that one carrying a key is not shown);
  /// CertificatePinMismatch (nothing was sent); HttpTransportError
  Task<HttpAnswer> get(HttpRequest request, GCancellable* cancellable, std::string invalidAddressText = {});

  /// Ends every request under way and closes the connections.
  void abort();

 private:
  HttpClientOptions options_;
  SoupSession* session_;
};

}  // namespace tarvex
