// SPDX-License-Identifier: MIT
#include "network/exchange_rates/rate_http_client.h"

#include <libsoup/soup.h>

#include <optional>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/errors/timeout_error.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "network/client/call_cancellable.h"
#include "network/client/certificate_pin.h"

namespace tarvex {
namespace {

constexpr gsize kRateAnswerLimit = 4 * 1024 * 1024;

struct RateCall {
  Completer<void> done;
  GBytes* bytes = nullptr;
  GError* error = nullptr;
  ~RateCall() {
    if (bytes) g_bytes_unref(bytes);
    g_clear_error(&error);
  }
};

void onRateAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<RateCall>> holder(static_cast<std::shared_ptr<RateCall>*>(data));
  RateCall& call = **holder;
  call.bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &call.error);
  call.done.complete();
}

}  // namespace

SoupRateHttpClient::SoupRateHttpClient(std::shared_ptr<Clock> clock, Clock::Duration limit, std::string trustedPin)
    : clock_(std::move(clock)), limit_(limit), trustedPin_(std::move(trustedPin)), session_(soup_session_new()) {}

SoupRateHttpClient::~SoupRateHttpClient() { g_object_unref(session_); }

Task<RateHttpAnswer> SoupRateHttpClient::get(std::string url, std::vector<std::pair<std::string, std::string>> headers) {
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  // The address may carry an access key: it is never put in the error.
  if (raw == nullptr) throw std::invalid_argument("Invalid rate service address");
  std::unique_ptr<SoupMessage, decltype(&g_object_unref)> message(raw, &g_object_unref);
  SoupMessageHeaders* requestHeaders = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : headers) soup_message_headers_replace(requestHeaders, name.c_str(), value.c_str());
  std::optional<CertificatePinCheck> pin;
  if (!trustedPin_.empty()) pin.emplace(message.get(), trustedPin_);

  CallCancellable cancellable(nullptr, *clock_, limit_);
  cancellable.cancelOnStop(co_await currentStopToken());
  auto call = std::make_shared<RateCall>();
  std::unique_ptr<SoupSession, decltype(&g_object_unref)> session(SOUP_SESSION(g_object_ref(session_)), &g_object_unref);
  soup_session_send_and_read_async(session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable.get(), &onRateAnswer,
                                   new std::shared_ptr<RateCall>(call));
  co_await call->done.task();
  cancellable.endDeadline();
  if (call->bytes == nullptr) {
    if (cancellable.timedOut()) throw TimeoutError(std::string(kRateTimeoutText));
    if (call->error && g_error_matches(call->error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) throw OperationCancelled();
    throw std::runtime_error(call->error ? call->error->message : "HTTP request failed");
  }
  RateHttpAnswer answer;
  answer.status = static_cast<int>(soup_message_get_status(message.get()));
  if (answer.status == SOUP_STATUS_OK) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(call->bytes, &size));
    if (size > kRateAnswerLimit) throw std::runtime_error("The rate service's answer is too large");
    answer.body.assign(data, size);
  }
  co_return answer;
}

}  // namespace tarvex
