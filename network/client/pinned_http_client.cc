// SPDX-License-Identifier: MIT
#include "network/client/pinned_http_client.h"

#include <libsoup/soup.h>


#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/errors/timeout_error.h"
#include "network/client/call_cancellable.h"
#include "network/client/certificate_pin.h"
#include "network/client/tcp_no_delay.h"

namespace tarvex {
namespace {

constexpr gsize kReadChunk = 64 * 1024;

struct HttpObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// What the request's written-headers signal and its two inner deadlines
// share; they may outlive the coroutine that started them.
struct RequestState {
  GCancellable* cancellable = nullptr;  // the call's (CallCancellable), while it lives
  bool requestWritten = false;
  const char* expired = nullptr;  // the inner deadline that cancelled the request
};

// One GIO call in flight.
struct Call {
  Completer<void> done;
  GInputStream* stream = nullptr;
  GBytes* bytes = nullptr;
  GError* error = nullptr;
  ~Call() {
    if (stream) g_object_unref(stream);
    if (bytes) g_bytes_unref(bytes);
    g_clear_error(&error);
  }
};

void onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Call>> holder(static_cast<std::shared_ptr<Call>*>(data));
  Call& call = **holder;
  call.stream = soup_session_send_finish(SOUP_SESSION(source), result, &call.error);
  call.done.complete();
}

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Call>> holder(static_cast<std::shared_ptr<Call>*>(data));
  Call& call = **holder;
  call.bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &call.error);
  call.done.complete();
}

void onWroteHeaders(SoupMessage*, gpointer data) { (*static_cast<std::shared_ptr<RequestState>*>(data))->requestWritten = true; }

void deleteState(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<RequestState>*>(data); }

Subscription deadline(Clock& clock, Clock::Duration after, const char* name, std::shared_ptr<RequestState> state,
                      bool onlyBeforeWriting) {
  return clock.schedule(
      after,
      [state, name, onlyBeforeWriting] {
        if (onlyBeforeWriting && state->requestWritten) return;
        if (!state->expired) state->expired = name;
        if (state->cancellable) g_cancellable_cancel(state->cancellable);
      },
      false);
}

[[noreturn]] void throwFailure(const Call& call, const RequestState& state, const CallCancellable& cancellable,
                               const std::string& server, const PinnedHttpClient::Options& options) {
  const char* expired = state.expired ? state.expired : cancellable.timedOut() ? "download" : nullptr;
  if (expired) {
    const auto limit = std::string(expired) == "connection" ? options.connectTimeout
                       : std::string(expired) == "response" ? options.responseTimeout
                                                             : options.downloadTimeout;
    throw TimeoutError("HTTP " + std::string(expired) + " to " + server + " timed out after " +
                       std::to_string(limit.count()) + " ms");
  }
  if (call.error && g_error_matches(call.error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) throw OperationCancelled();
  throw std::runtime_error(call.error ? call.error->message : "HTTP request failed");
}

}  // namespace

PinnedHttpClient::PinnedHttpClient(std::string pin, std::shared_ptr<Clock> clock, Options options)
    : pin_(std::move(pin)), clock_(std::move(clock)), options_(options), session_(newPinnedSession()) {}

PinnedHttpClient::~PinnedHttpClient() { g_object_unref(session_); }

Task<HttpReply> PinnedHttpClient::get(std::string url) {
  if (closed_) throw std::runtime_error("HTTP client closed");
  const std::string server = serverLabelOf(url);
  SoupMessage* rawMessage = soup_message_new("GET", url.c_str());
  if (!rawMessage) throw std::invalid_argument("Invalid HTTP address: " + url);
  std::unique_ptr<SoupMessage, HttpObjectUnref> message(rawMessage);
  CertificatePinCheck pinCheck(message.get(), pin_);
  sendWithoutDelay(message.get());

  auto state = std::make_shared<RequestState>();
  g_signal_connect_data(message.get(), "wrote-headers", G_CALLBACK(&onWroteHeaders),
                        new std::shared_ptr<RequestState>(state), &deleteState, GConnectFlags(0));
  // The session keeps its own references: hold the client's too while the request runs.
  std::unique_ptr<SoupSession, HttpObjectUnref> session(SOUP_SESSION(g_object_ref(session_)));
  // The whole request has the download deadline; the connection and the
  // response head have their shorter ones inside it.
  CallCancellable call(nullptr, *clock_, options_.downloadTimeout);
  call.cancelOnStop(co_await currentStopToken());
  state->cancellable = call.get();
  struct Detach {
    RequestState& state;
    ~Detach() { state.cancellable = nullptr; }
  } detach{*state};
  Subscription connectDeadline = deadline(*clock_, options_.connectTimeout, "connection", state, true);
  Subscription responseDeadline = deadline(*clock_, options_.responseTimeout, "response", state, false);
  GCancellable* cancellable = call.get();

  auto sending = std::make_shared<Call>();
  soup_session_send_async(session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable, &onSent,
                          new std::shared_ptr<Call>(sending));
  co_await sending->done.task();
  connectDeadline.cancel();
  responseDeadline.cancel();
  if (!sending->stream) {
    pinCheck.throwIfRefused(server);
    throwFailure(*sending, *state, call, server, options_);
  }
  pinCheck.verifyPeer(server);

  HttpReply reply;
  reply.status = static_cast<int>(soup_message_get_status(message.get()));
  if (reply.status != SOUP_STATUS_OK) co_return reply;  // the body is dropped with the stream

  SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      soup_message_headers_get_content_length(headers) > static_cast<goffset>(options_.maxBodyBytes))
    throw ResponseTooLarge("The answer of " + server + " declares " +
                           std::to_string(soup_message_headers_get_content_length(headers)) +
                           " bytes, more than the " + std::to_string(options_.maxBodyBytes) + " accepted");
  for (;;) {
    auto reading = std::make_shared<Call>();
    g_input_stream_read_bytes_async(sending->stream, kReadChunk, G_PRIORITY_DEFAULT, cancellable, &onRead,
                                    new std::shared_ptr<Call>(reading));
    co_await reading->done.task();
    if (!reading->bytes) throwFailure(*reading, *state, call, server, options_);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(reading->bytes, &size));
    if (size == 0) break;
    if (reply.body.size() + size > options_.maxBodyBytes)
      throw ResponseTooLarge("The answer of " + server + " is larger than the " +
                             std::to_string(options_.maxBodyBytes) + " bytes accepted");
    reply.body.insert(reply.body.end(), data, data + size);
  }
  co_return reply;
}

}  // namespace tarvex
