// SPDX-License-Identifier: MIT
#pragma once
// One fetch of the current rates from one web rate service: one GET, at most
// 10 seconds for the whole answer, the answer read into an ordered code-to-
// rate map. It keeps nothing between fetches and retries nothing.
#include <memory>
#include <string>

#include "core/async/task.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "network/exchange_rates/rate_http_client.h"

namespace tarvex {

class ExchangeRateService {
 public:
  ExchangeRateService(ExchangeProvider provider, ExchangeRateAccess access, std::shared_ptr<RateHttpClient> http)
      : provider_(provider), access_(std::move(access)), http_(std::move(http)) {}

  ExchangeProvider provider() const noexcept { return provider_; }

  /// The rates against `base`.
  /// @throw Refusal rateProviderNeedsKey or rateProviderNeedsAddress, before
  /// any request, when the access lacks what the provider needs; TimeoutError "Timeout al consultar tasas"; std::runtime_error
  /// "Error del proveedor <name>: <status>" for a status other than 200, or
  /// the transport's error (credentials masked); the answer's read errors
  /// (readRateAnswer).
  Task<ExchangeRates> fetchRates(std::string base);

 private:
  ExchangeProvider provider_;
  ExchangeRateAccess access_;
  std::shared_ptr<RateHttpClient> http_;
};

}  // namespace tarvex
