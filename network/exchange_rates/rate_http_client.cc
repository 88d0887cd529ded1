// SPDX-License-Identifier: MIT
#include "network/exchange_rates/rate_http_client.h"

#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/errors/timeout_error.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "network/client/call_cancellable.h"

namespace tarvex {
namespace {

// Performs one GET and reads its body, turning transport failures into the errors RateHttpClient
// promises. A single cancellable runs through both the sending and the reading, so the time limit
// covers the whole exchange and not each step.
constexpr std::size_t kRateAnswerLimit = 4 * 1024 * 1024;
constexpr int kStatusOk = 200;

}  // namespace

SoupRateHttpClient::SoupRateHttpClient(std::shared_ptr<Clock> clock, Clock::Duration limit, std::string trustedPin)
    : clock_(std::move(clock)), limit_(limit),
      http_(HttpClientOptions{.trust = HttpTrust::authorities, .pin = std::move(trustedPin)}) {}

SoupRateHttpClient::~SoupRateHttpClient() = default;

Task<RateHttpAnswer> SoupRateHttpClient::get(std::string url, std::vector<std::pair<std::string, std::string>> headers) {
  CallCancellable cancellable(nullptr, *clock_, limit_);
  // The caller's stop request acts on the same cancellable as the limit, so either one ends the
  // transfer.
  cancellable.cancelOnStop(co_await currentStopToken());
  RateHttpAnswer answer;
  try {
    // The address may carry an access key: it is never put in the error.
    auto sending = http_.get({.url = std::move(url), .headers = std::move(headers)}, cancellable.get(),
                             "Invalid rate service address");
    HttpAnswer sent = co_await std::move(sending);
    answer.status = sent.status();
    // Another status is returned with an empty body, for the caller to judge.
    if (answer.status == kStatusOk) {
      auto reading = sent.readAll(kRateAnswerLimit, cancellable.get(), "The rate service's answer");
      const Bytes body = co_await std::move(reading);
      answer.body.assign(body.begin(), body.end());
    }
  } catch (const HttpTransportError& failure) {
    // The limit also ends the transfer by cancelling it, so it is asked about first; otherwise a
    // timeout could be reported as a cancellation.
    if (cancellable.timedOut()) throw TimeoutError(std::string(kRateTimeoutText));
    if (failure.cancelled()) throw OperationCancelled();
    throw std::runtime_error(failure.what());
  } catch (const ResponseTooLarge&) {
    throw std::runtime_error("The rate service's answer is too large");
  }
  co_return answer;
}

}  // namespace tarvex
