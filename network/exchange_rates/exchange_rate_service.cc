// SPDX-License-Identifier: MIT
#include "network/exchange_rates/exchange_rate_service.h"

#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/errors/timeout_error.h"

namespace tarvex {

Task<ExchangeRates> ExchangeRateService::fetchRates(std::string base) {
  RateRequest request = rateRequest(provider_, access_, base);
  RateHttpAnswer answer;
  try {
    auto sending = http_->get(std::move(request.url), std::move(request.headers));
    answer = co_await std::move(sending);
  } catch (const TimeoutError&) {
    throw;
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    throw std::runtime_error(withoutCredentials(error.what(), access_));
  }
  if (answer.status != 200) throw std::runtime_error(providerErrorText(provider_, answer.status));
  co_return readRateAnswer(provider_, answer.body, base);
}

}  // namespace tarvex
