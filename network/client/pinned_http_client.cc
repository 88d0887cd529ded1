// SPDX-License-Identifier: MIT
#include "network/client/pinned_http_client.h"

#include "core/async/cancellation.h"
#include "core/errors/timeout_error.h"
#include "network/client/call_cancellable.h"
#include "network/client/certificate_pin.h"

namespace tarvex {
namespace {

// Runs one pinned GET under three deadlines that end it through the same cancellable. The
// connection and response timers note their name in a shared RequestState before they cancel,
// while the download limit belongs to CallCancellable. The transport reports each of these only as
// a cancellation, so throwFailure reads the notes back to tell a timeout from a stop request or a
// real error. The timers are all set before the request is sent, so their limits overlap and do
// not add up.
constexpr std::size_t kStatusOk = 200;

// What the request's written-headers hook and its two inner deadlines share;
// they may outlive the coroutine that started them.
struct RequestState {
  GCancellable* cancellable = nullptr;  // the call's (CallCancellable), while it lives
  bool requestWritten = false;
  const char* expired = nullptr;  // the inner deadline that cancelled the request
};

Subscription deadline(Clock& clock, Clock::Duration after, const char* name, std::shared_ptr<RequestState> state,
                      bool onlyBeforeWriting) {
  return clock.schedule(
      after,
      [state, name, onlyBeforeWriting] {
        // With the default limits, a request written after 4 seconds makes the connection timer do
        // nothing when it fires at 10; the response limit at 30 still holds.
        if (onlyBeforeWriting && state->requestWritten) return;
        // The first deadline to expire keeps its name; a later one must not change what is
        // reported.
        if (!state->expired) state->expired = name;
        if (state->cancellable) g_cancellable_cancel(state->cancellable);
      },
      false);
}

[[noreturn]] void throwFailure(const HttpTransportError& failure, const RequestState& state,
                               const CallCancellable& cancellable, const std::string& server,
                               const PinnedHttpClient::Options& options) {
  // The inner deadlines come first, as they are the more precise cause; "download" is named only
  // when neither of them expired.
  const char* expired = state.expired ? state.expired : cancellable.timedOut() ? "download" : nullptr;
  if (expired) {
    const auto limit = std::string(expired) == "connection" ? options.connectTimeout
                       : std::string(expired) == "response" ? options.responseTimeout
                                                             : options.downloadTimeout;
    throw TimeoutError("HTTP " + std::string(expired) + " to " + server + " timed out after " +
                       std::to_string(limit.count()) + " ms");
  }
  if (failure.cancelled()) throw OperationCancelled();
  throw std::runtime_error(failure.what());
}

}  // namespace

PinnedHttpClient::PinnedHttpClient(std::string pin, std::shared_ptr<Clock> clock, Options options)
    : clock_(std::move(clock)), options_(options),
      http_(HttpClientOptions{.trust = HttpTrust::pinnedOnly, .pin = std::move(pin)}) {}

PinnedHttpClient::~PinnedHttpClient() = default;

Task<HttpReply> PinnedHttpClient::get(std::string url) {
  if (closed_) throw std::runtime_error("HTTP client closed");
  const std::string server = serverLabelOf(url);
  auto state = std::make_shared<RequestState>();
  // The whole request has the download deadline; the connection and the
  // response head have their shorter ones inside it.
  CallCancellable call(nullptr, *clock_, options_.downloadTimeout);
  call.cancelOnStop(co_await currentStopToken());
  state->cancellable = call.get();
  // Declared after the call, so it is destroyed before it: a timer or hook that still holds the
  // state then finds null and not a freed cancellable.
  struct Detach {
    RequestState& state;
    ~Detach() { state.cancellable = nullptr; }
  } detach{*state};
  Subscription connectDeadline = deadline(*clock_, options_.connectTimeout, "connection", state, true);
  Subscription responseDeadline = deadline(*clock_, options_.responseTimeout, "response", state, false);

  HttpReply reply;
  try {
    auto sending = http_.get({.url = url, .sendWithoutDelay = true, .onWritten = [state] { state->requestWritten = true; }},
                             call.get());
    HttpAnswer answer = co_await std::move(sending);
    // The head has arrived, so from here on only the download limit covers the body.
    connectDeadline.cancel();
    responseDeadline.cancel();
    reply.status = answer.status();
    if (reply.status != kStatusOk) co_return reply;  // the body is dropped with the stream
    auto reading = answer.readAll(options_.maxBodyBytes, call.get(), "The answer of " + server);
    reply.body = co_await std::move(reading);
  } catch (const HttpTransportError& failure) {
    // Only transport errors are translated; a pin mismatch or a body that is too large passes
    // through unchanged.
    throwFailure(failure, *state, call, server, options_);
  }
  co_return reply;
}

}  // namespace tarvex
