// SPDX-License-Identifier: MIT
#include "network/exchange_rates/exchange_rate_service.h"

#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/refusal.h"

namespace tarvex {

// Fetches one provider's rates: a gap in the access data is refused first, then the request is
// built, sent through the HTTP client and, for status 200, its body is read against the base
// currency. Each call works from its own request and answer, with the provider and access data
// unchanged.
Task<ExchangeRates> ExchangeRateService::fetchRates(std::string base) {
  switch (accessGapOf(provider_, access_)) {
    case RateAccessGap::key: throw Refusal(RefusalKind::rateProviderNeedsKey, {std::string(displayName(provider_))});
    case RateAccessGap::address:
      throw Refusal(RefusalKind::rateProviderNeedsAddress, {std::string(displayName(provider_))});
    case RateAccessGap::none: break;
  }
  RateRequest request = rateRequest(provider_, access_, base);
  RateHttpAnswer answer;
  try {
    auto sending = http_->get(std::move(request.url), std::move(request.headers));
    answer = co_await std::move(sending);
  } catch (const TimeoutError&) {
    // Timeouts and cancellations pass through with their type, so callers can tell them from the
    // transport errors rewrapped below.
    throw;
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    // A transport error's text can quote the request, so the access data is masked before it goes
    // on.
    throw std::runtime_error(withoutCredentials(error.what(), access_));
  }
  if (answer.status != 200) throw std::runtime_error(providerErrorText(provider_, answer.status));
  co_return readRateAnswer(provider_, answer.body, base);
}

}  // namespace tarvex
