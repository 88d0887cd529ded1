// SPDX-License-Identifier: MIT
#pragma once
// GET requests to the sync server over HTTPS, trusting only the pinned
// certificate (certificate_pin.h). One client keeps one session, so requests
// reuse its connections. Every request has its deadlines on the clock and a
// cap on the body it accepts.
//
// Main loop only.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "data/types/bytes.h"
#include "network/client/http_client.h"

namespace tarvex {

struct HttpReply {
  int status = 0;
  /// The body of a 200 answer; other answers' bodies are not read.
  Bytes body;
};

class PinnedHttpClient {
 public:
  struct Options {
    /// Until the request is written (connection and TLS handshake included).
    Clock::Duration connectTimeout = std::chrono::seconds(10);
    /// Until the response head has arrived, from the start.
    Clock::Duration responseTimeout = std::chrono::seconds(30);
    /// Until the whole body has arrived, from the start.
    Clock::Duration downloadTimeout = std::chrono::seconds(60);
    /// Bodies above this size are refused (declared or while reading).
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
  };

  PinnedHttpClient(std::string pin, std::shared_ptr<Clock> clock, Options options);
  ~PinnedHttpClient();
  PinnedHttpClient(const PinnedHttpClient&) = delete;
  PinnedHttpClient& operator=(const PinnedHttpClient&) = delete;

  /// GET `url` ("https://…", already percent-encoded).
  /// @throw CertificatePinMismatch (nothing was sent); TimeoutError; ResponseTooLarge;
  /// std::invalid_argument for an address that does not parse; std::runtime_error
  /// with the transport's error, or "HTTP client closed" after close();
  /// OperationCancelled on a stop request.
  Task<HttpReply> get(std::string url);

  /// Refuses later requests; requests under way finish normally.
  void close() noexcept { closed_ = true; }
  bool isClosed() const noexcept { return closed_; }

 private:
  std::shared_ptr<Clock> clock_;
  Options options_;
  HttpClient http_;
  bool closed_ = false;
};

}  // namespace tarvex
