// SPDX-License-Identifier: MIT
#include "network/client/http_client.h"

#include "core/async/completion.h"
#include "network/client/certificate_pin.h"
#include "network/client/tcp_no_delay.h"
#include "network/sync/soup_library.h"

namespace tarvex {
namespace {

// Wraps libsoup's callback calls in coroutines. get() builds a message, applies the trust rule,
// starts the send and suspends; the GIO callback stores a stream or an error in a shared HttpCall
// and completes it, which lets the coroutine go on. The answer then owns a session reference, the
// message, any pin check and the body stream, so its body can be read after the client is gone.
// read() follows the same pattern for one part, and readAll() loops over it under a size cap.
struct HttpObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// One GIO call in flight; it may outlive the coroutine that started it.
struct HttpCall {
  Completer<void> done;
  GInputStream* stream = nullptr;
  GBytes* bytes = nullptr;
  GError* error = nullptr;
  // Frees whatever nobody took: get() moves the stream out on success, while read() copies the
  // bytes and leaves them here. A stream that arrives after its coroutine is gone is released here
  // too.
  ~HttpCall() {
    if (stream) g_object_unref(stream);
    if (bytes) g_bytes_unref(bytes);
    g_clear_error(&error);
  }
  [[noreturn]] void throwFailure() const {
    // Keeps a cancellation apart from a real failure, since the caller may have to report it as a
    // timeout or a stop.
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    throw HttpTransportError(error ? error->message : "HTTP request failed", cancelled);
  }
};

void onHttpSent(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the heap-allocated shared_ptr that went through the C callback as its data, so that
  // it is freed on return.
  std::unique_ptr<std::shared_ptr<HttpCall>> holder(static_cast<std::shared_ptr<HttpCall>*>(data));
  (*holder)->stream =
      libsoup().soup_session_send_finish(reinterpret_cast<SoupSession*>(source), result, &(*holder)->error);
  (*holder)->done.complete();
}

void onHttpRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<HttpCall>> holder(static_cast<std::shared_ptr<HttpCall>*>(data));
  (*holder)->bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &(*holder)->error);
  (*holder)->done.complete();
}

// The written-headers hook outlives nothing it points at: the message holds
// the only copy and frees it with its handler.
void onWroteHeaders(SoupMessage*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }
void deleteHook(gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }

gboolean acceptAnyCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer) { return TRUE; }

SoupSession* newSession(const HttpClientOptions& options) {
  SoupSession* session = options.trust == HttpTrust::pinnedOnly ? newPinnedSession() : libsoup().soup_session_new();
  if (!options.userAgent.empty()) libsoup().soup_session_set_user_agent(session, options.userAgent.c_str());
  if (options.ioTimeoutSeconds > 0) libsoup().soup_session_set_timeout(session, options.ioTimeoutSeconds);
  return session;
}

}  // namespace

struct HttpAnswer::Parts {
  std::unique_ptr<SoupSession, HttpObjectUnref> session;  // held while the body is read
  std::unique_ptr<SoupMessage, HttpObjectUnref> message;
  std::unique_ptr<CertificatePinCheck> pin;
  std::unique_ptr<GInputStream, HttpObjectUnref> body;
  ~Parts() {
    // The body stream before the pin check and the message it watches.
    body.reset();
    pin.reset();
  }
};

HttpAnswer::HttpAnswer() : parts_(std::make_unique<Parts>()) {}
// A moved-from answer has no Parts: it may only be assigned to or destroyed.
HttpAnswer::HttpAnswer(HttpAnswer&&) noexcept = default;
HttpAnswer& HttpAnswer::operator=(HttpAnswer&&) noexcept = default;
// Defaulted here and not in the header, because the unique_ptr can only delete Parts where that
// type is complete.
HttpAnswer::~HttpAnswer() = default;

int HttpAnswer::status() const { return static_cast<int>(libsoup().soup_message_get_status(parts_->message.get())); }

std::optional<std::string> HttpAnswer::header(const char* name) const {
  const char* value =
      libsoup().soup_message_headers_get_one(libsoup().soup_message_get_response_headers(parts_->message.get()), name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::int64_t> HttpAnswer::declaredLength() const {
  SoupMessageHeaders* headers = libsoup().soup_message_get_response_headers(parts_->message.get());
  // For a chunked answer libsoup would give a length of 0, which would read as an empty body, so
  // the encoding is asked first.
  if (libsoup().soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  return static_cast<std::int64_t>(libsoup().soup_message_headers_get_content_length(headers));
}

Task<Bytes> HttpAnswer::read(std::size_t upTo, GCancellable* cancellable) {
  auto reading = std::make_shared<HttpCall>();
  // The callback gets a shared_ptr of its own: the HttpCall must still exist when GIO reports
  // back, even if this coroutine was destroyed while waiting.
  g_input_stream_read_bytes_async(parts_->body.get(), upTo, G_PRIORITY_DEFAULT, cancellable, &onHttpRead,
                                  new std::shared_ptr<HttpCall>(reading));
  co_await reading->done.task();
  // The end of the body is an empty GBytes, not a null one, so null means the read failed.
  if (!reading->bytes) reading->throwFailure();
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(reading->bytes, &size));
  co_return Bytes(data, data + size);
}

Task<Bytes> HttpAnswer::readAll(std::size_t maxBytes, GCancellable* cancellable, std::string what) {
  constexpr std::size_t kChunk = 64 * 1024;
  // Refuses on the head alone, before any of the body is read into memory.
  if (const auto declared = declaredLength(); declared && *declared > static_cast<std::int64_t>(maxBytes))
    throw ResponseTooLarge(what + " declares " + std::to_string(*declared) + " bytes, more than the " +
                           std::to_string(maxBytes) + " accepted");
  Bytes body;
  for (;;) {
    auto reading = read(kChunk, cancellable);
    const Bytes part = co_await std::move(reading);
    if (part.empty()) break;
    // The server may declare no length, so the sum is checked before each part is added. With a
    // cap of 100000, a full first part of 65536 fits; a second full one would make 131072 and is
    // refused.
    if (body.size() + part.size() > maxBytes)
      throw ResponseTooLarge(what + " is larger than the " + std::to_string(maxBytes) + " bytes accepted");
    body.insert(body.end(), part.begin(), part.end());
  }
  co_return body;
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)), session_(newSession(options_)) {}

HttpClient::~HttpClient() { g_object_unref(session_); }

void HttpClient::abort() { libsoup().soup_session_abort(session_); }

// The client must outlive this coroutine, which reads options_ again after the wait.
Task<HttpAnswer> HttpClient::get(HttpRequest request, GCancellable* cancellable, std::string invalidAddressText) {
  SoupMessage* raw = libsoup().soup_message_new("GET", request.url.c_str());
  if (raw == nullptr)
    throw std::invalid_argument(invalidAddressText.empty() ? "Invalid HTTP address: " + request.url : invalidAddressText);
  HttpAnswer answer;
  HttpAnswer::Parts& parts = *answer.parts_;
  parts.message.reset(raw);
  SoupMessage* message = raw;
  SoupMessageHeaders* headers = libsoup().soup_message_get_request_headers(message);
  // Replaces instead of appending: when a name is given twice, the last value is the one sent.
  for (const auto& [name, value] : request.headers)
    libsoup().soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (!request.followRedirects) libsoup().soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  if (request.sendWithoutDelay) sendWithoutDelay(message);
  if (request.onWritten)
    g_signal_connect_data(message, "wrote-headers", G_CALLBACK(&onWroteHeaders),
                          new std::function<void()>(std::move(request.onWritten)), &deleteHook, GConnectFlags(0));
  // Under authorities the signal comes only for a certificate the system did not accept, so the
  // pin check there adds one certificate and takes none away. Under pinnedOnly the session has no
  // authorities, and the check decides alone.
  switch (options_.trust) {
    case HttpTrust::anyCertificate:
      g_signal_connect(message, "accept-certificate", G_CALLBACK(&acceptAnyCertificate), nullptr);
      break;
    case HttpTrust::pinnedOnly:
      parts.pin = std::make_unique<CertificatePinCheck>(message, options_.pin);
      break;
    case HttpTrust::authorities:
      if (!options_.pin.empty()) parts.pin = std::make_unique<CertificatePinCheck>(message, options_.pin);
      break;
  }
  // The session keeps its own references: hold the client's too while the request runs.
  parts.session.reset(static_cast<SoupSession*>(g_object_ref(session_)));

  auto sending = std::make_shared<HttpCall>();
  libsoup().soup_session_send_async(parts.session.get(), message, G_PRIORITY_DEFAULT, cancellable, &onHttpSent,
                                    new std::shared_ptr<HttpCall>(sending));
  co_await sending->done.task();
  if (!sending->stream) {
    // Asked before the transport error is thrown, because GIO's text would show a refused pin as
    // just another TLS failure.
    if (options_.trust == HttpTrust::pinnedOnly) parts.pin->throwIfRefused(serverLabelOf(request.url));
    sending->throwFailure();
  }
  // Ownership moves to the answer; without the exchange, HttpCall's destructor would release the
  // same stream again.
  parts.body.reset(std::exchange(sending->stream, nullptr));
  if (options_.trust == HttpTrust::pinnedOnly) parts.pin->verifyPeer(serverLabelOf(request.url));
  co_return answer;
}

}  // namespace tarvex
