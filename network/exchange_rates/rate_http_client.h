// SPDX-License-Identifier: MIT
#pragma once
// The one HTTPS GET of an exchange-rate fetch, answered whole within its time
// limit. The public services are trusted through the system's certificate
// authorities; a test server's own certificate can be trusted by its pin.
//
// Main loop only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "network/client/http_client.h"

namespace tarvex {

struct RateHttpAnswer {
  int status = 0;
  std::string body;  // read only for status 200
};

class RateHttpClient {
 public:
  virtual ~RateHttpClient() = default;
  /// @throw TimeoutError when no whole answer came within the limit;
  /// std::runtime_error with the transport's error otherwise.
  virtual Task<RateHttpAnswer> get(std::string url, std::vector<std::pair<std::string, std::string>> headers) = 0;
};

class SoupRateHttpClient final : public RateHttpClient {
 public:
  /// `trustedPin`: the SHA-256 fingerprint of one more certificate to trust
  /// (a local test server's); empty trusts the authorities alone.
  SoupRateHttpClient(std::shared_ptr<Clock> clock, Clock::Duration limit, std::string trustedPin = {});
  ~SoupRateHttpClient() override;
  SoupRateHttpClient(const SoupRateHttpClient&) = delete;
  SoupRateHttpClient& operator=(const SoupRateHttpClient&) = delete;

  Task<RateHttpAnswer> get(std::string url, std::vector<std::pair<std::string, std::string>> headers) override;

 private:
  std::shared_ptr<Clock> clock_;
  Clock::Duration limit_;
  HttpClient http_;
};

}  // namespace tarvex
