// SPDX-License-Identifier: MIT
#include "network/server/support/sync_test_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/values/compact_json.h"
#include "data/types/date_time.h"
#include "network/client/tcp_no_delay.h"
#include "network/sync/certificate_fingerprint.h"
#include "network/sync/sync_message.h"
#include "network/sync/websocket_message_signal.h"
#include "support/main_loop_pump.h"

namespace tarvex::testing {
namespace {

// Gives tests the client side of the wire: HTTPS requests and a WebSocket session over libsoup,
// with the server's certificate accepted by its fingerprint. Calls that need an answer pump the
// main loop until a callback has stored the outcome, so a server in the same process can reply
// meanwhile. Messages of a session are queued by the signal handler as they arrive, with their
// type found without building a tree where possible, and the reading methods take them from the
// front in that order. Snapshot pages are counted, and acknowledged if the session does so, on
// arrival and not when they are read.
gboolean acceptPinned(SoupMessage*, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer expected) {
  return certificateFingerprint(certificate) == *static_cast<const std::string*>(expected);
}

// The parameter is an unsigned char because std::tolower is undefined for the negative values that
// a plain char can hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The path brings its own leading slash; nothing is put between it and the port.
std::string urlOf(const char* scheme, int port, const std::string& path) {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

// Reads a message's text up to its top-level "type" string and stops there,
// building nothing: the server writes "type" near the front.
class TypeReader : public nlohmann::json_sax<Json> {
 public:
  // Set only when a top-level string was found; while it is empty, the caller has to parse the
  // whole text.
  std::optional<std::string> type;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  // Depth 1 is directly inside the outermost object. In {"payload":{"type":"a"},"type":"b"} the
  // "a" is met at depth 2 and passed over, then "b" is taken. Returning false makes the parser
  // stop there, with the result already stored.
  bool string(string_t& text) override {
    if (depth_ == 1 && atType_) {
      type = std::move(text);
      return false;
    }
    return value();
  }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // Every key sets the flag anew, so it holds only for the value that follows directly. An
  // outermost array also has depth 1, but without keys of its own the flag stays false there.
  bool key(string_t& name) override {
    atType_ = depth_ == 1 && name == "type";
    return true;
  }
  // Ends the read without a result; what broken text means is left to the full parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // A top-level "type" that is not a string: the whole tree tells.
  bool value() { return !(depth_ == 1 && atType_); }
  // An object or array as the value of "type" stops the read before it is entered; elsewhere it
  // adds one level, which close() takes off again.
  bool open() {
    if (depth_ == 1 && atType_) return false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool atType_ = false;
};

// The message's first top-level "type" (what Json::parse(text).value("type", "")
// reads from a message that has one), or nothing when only the whole tree can
// tell (a "type" that is not a string, or none before the text ends or breaks).
std::optional<std::string> typeAhead(const std::string& text) {
  // The server's own frames open with {"id":"…","type":"…": read by sight
  // when both texts are plain printable ASCII; anything else goes to the reader.
  constexpr std::string_view kOpening = "{\"id\":\"";
  // Begins with the quote that closes the id, so one comparison checks the end of the id and the
  // key after it. In {"id":"a1","type":"pong"} the id starts at 7, idEnd is 9 and the type starts
  // at 9 + 10 = 19.
  constexpr std::string_view kTypeKey = "\",\"type\":\"";
  // A backslash could mean that the quote found is an escaped one and not the end of the string,
  // so such text is refused here and goes to the parser.
  const auto plain = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '\\'; });
  };
  const std::string_view frame(text);
  if (frame.starts_with(kOpening)) {
    const std::size_t idEnd = frame.find('"', kOpening.size());
    // substr() shortens at the end of the text, so a frame cut off after the id compares unequal
    // instead of reading past it.
    if (idEnd != std::string_view::npos && frame.substr(idEnd, kTypeKey.size()) == kTypeKey &&
        plain(frame.substr(kOpening.size(), idEnd - kOpening.size()))) {
      const std::size_t typeStart = idEnd + kTypeKey.size();
      const std::size_t typeEnd = frame.find('"', typeStart);
      if (typeEnd != std::string_view::npos) {
        const std::string_view type = frame.substr(typeStart, typeEnd - typeStart);
        if (plain(type)) return std::string(type);
      }
    }
  }
  TypeReader reader;
  // The returned flag is ignored because it is false both when the type was found, which stops the
  // parser, and when the text is broken; reader.type tells the two apart.
  Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/false);
  return std::move(reader.type);
}

// The caller owns the session returned. Port 0 leaves the choice of the local port to the system,
// so several connections can leave from one address.
SoupSession* sessionFrom(const std::string& localAddress, int maxConnections) {
  if (localAddress.empty()) return soup_session_new_with_options("max-conns-per-host", maxConnections, nullptr);
  GSocketAddress* local = g_inet_socket_address_new_from_string(localAddress.c_str(), 0);
  if (!local) throw std::invalid_argument("not an address: " + localAddress);
  SoupSession* session =
      soup_session_new_with_options("local-address", local, "max-conns-per-host", maxConnections, nullptr);
  // The session holds its own reference to the address, so this one can go.
  g_object_unref(local);
  return session;
}

// One request on the session, pumping until its answer.
HttpAnswer requestOn(SoupSession* session, int port, const std::string& fingerprint, const std::string& method,
                     const std::string& path) {
  SoupMessage* message = soup_message_new(method.c_str(), urlOf("https", port, path).c_str());
  if (!message) throw std::invalid_argument("not a request: " + method + " " + path);
  // The handler gets a pointer to the fingerprint and not a copy, so the string has to outlive the
  // request. It is connected before sending because the TLS handshake happens during the send.
  g_signal_connect(message, "accept-certificate", G_CALLBACK(acceptPinned), const_cast<std::string*>(&fingerprint));
  struct Outcome {
    bool done = false;
    GBytes* body = nullptr;
    std::string error;
  } outcome;
  soup_session_send_and_read_async(
      session, message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        out->body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
        // The error is only recorded here: an exception must not unwind through GLib's C frames,
        // so the throw waits until the pump has returned.
        if (error) out->error = error->message;
        g_clear_error(&error);
        out->done = true;
      },
      &outcome);
  pumpUntilOrThrow([&] { return outcome.done; }, std::chrono::seconds(5), "HTTP answer to " + path);
  // Only a request without an answer counts as failed; a 404 sets no error and is returned with
  // its status.
  if (!outcome.error.empty()) {
    g_object_unref(message);
    throw std::runtime_error(method + " " + path + " failed: " + outcome.error);
  }
  HttpAnswer answer;
  answer.status = static_cast<int>(soup_message_get_status(message));
  SoupMessageHeadersIter iter;
  const char* name = nullptr;
  const char* value = nullptr;
  // HTTP header names ignore case, so they are stored in lower case. A header that comes twice
  // keeps its last value.
  soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
  while (soup_message_headers_iter_next(&iter, &name, &value)) answer.headers[lower(name)] = value;
  if (outcome.body) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(outcome.body, &size));
    // The data pointer of an empty body may be null, which assign() does not accept even with size
    // 0.
    answer.body.assign(data ? data : "", size);
    g_bytes_unref(outcome.body);
  }
  g_object_unref(message);
  return answer;
}

}  // namespace

// Each call has a session of its own, so no connection is reused from an earlier one. The session
// is a bare reference, which is why both the normal and the throwing path release it.
HttpAnswer httpRequest(int port, const std::string& fingerprint, const std::string& method, const std::string& path) {
  SoupSession* session = soup_session_new();
  try {
    HttpAnswer answer = requestOn(session, port, fingerprint, method, path);
    g_object_unref(session);
    return answer;
  } catch (...) {
    g_object_unref(session);
    throw;
  }
}

// Starts all the requests before pumping, so that they are under way together, and gives the
// statuses in the order of the paths, whatever order the answers come in. A request that fails
// keeps its 0: with the second of three failing, the result can be 200, 0, 200.
std::vector<int> concurrentGets(int port, const std::string& fingerprint, const std::string& localAddress,
                                const std::vector<std::string>& paths) {
  // Allows one connection for each path, since the requests would otherwise queue for the few that
  // libsoup opens to one host by default. An empty list still asks for 1.
  SoupSession* session = sessionFrom(localAddress, static_cast<int>(std::max<std::size_t>(paths.size(), 1)));
  struct Pending {
    std::vector<int> statuses;
    std::size_t done = 0;
  } pending;
  pending.statuses.assign(paths.size(), 0);
  struct Request {
    Pending* pending;
    SoupMessage* message;
    std::size_t index;
  };
  // The callbacks hold plain pointers to these objects, so each is allocated on its own: when the
  // vector grows it moves the owners, not the requests.
  std::vector<std::unique_ptr<Request>> requests;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SoupMessage* message = soup_message_new("GET", urlOf("https", port, paths[i]).c_str());
    if (!message) throw std::invalid_argument("not a path: " + paths[i]);
    g_signal_connect(message, "accept-certificate", G_CALLBACK(acceptPinned), const_cast<std::string*>(&fingerprint));
    requests.push_back(std::make_unique<Request>(Request{&pending, message, i}));
    soup_session_send_and_read_async(
        session, message, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* request = static_cast<Request*>(data);
          GError* error = nullptr;
          GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
          if (body) g_bytes_unref(body);
          if (!error) request->pending->statuses[request->index] = static_cast<int>(soup_message_get_status(request->message));
          g_clear_error(&error);
          // Failures count as done too, or a single refused connection would hold the wait until
          // its time limit.
          ++request->pending->done;
        },
        requests.back().get());
  }
  pumpUntilOrThrow([&] { return pending.done == paths.size(); }, std::chrono::seconds(10), "the answers to the GETs");
  for (auto& request : requests) g_object_unref(request->message);
  g_object_unref(session);
  return pending.statuses;
}

Json clientMessage(const std::string& type, Json fields) {
  Json message = Json::object();
  message["id"] = generateMessageId();
  message["type"] = type;
  message["protocolVersion"] = 3;
  message["timestamp"] = DateTime::now().toIso8601();
  // Comes last so that the given fields replace the defaults: {"protocolVersion": 2} sends 2
  // instead of 3.
  for (auto& [key, value] : fields.items()) message[key] = value;
  return message;
}

// A refused upgrade does not throw: the object comes back without a connection, and its status and
// error text tell what happened.
std::unique_ptr<TestSyncSocket> TestSyncSocket::connect(int port, const std::string& fingerprint, Options options) {
  std::unique_ptr<TestSyncSocket> socket(new TestSyncSocket());
  if (options.localAddress.empty()) {
    socket->session_ = soup_session_new();
  } else {
    GSocketAddress* local = g_inet_socket_address_new_from_string(options.localAddress.c_str(), 0);
    if (!local) throw std::invalid_argument("not an address: " + options.localAddress);
    socket->session_ = soup_session_new_with_options("local-address", local, nullptr);
    g_object_unref(local);
  }
  SoupMessage* message = soup_message_new("GET", urlOf("wss", port, options.path).c_str());
  sendWithoutDelay(message);
  auto pinned = std::make_shared<std::string>(fingerprint);
  g_signal_connect(message, "accept-certificate", G_CALLBACK(acceptPinned), pinned.get());
  struct Outcome {
    bool done = false;
    SoupWebsocketConnection* connection = nullptr;
    std::string error;
  } outcome;
  soup_session_websocket_connect_async(
      socket->session_, message, options.origin ? options.origin->c_str() : nullptr, nullptr, G_PRIORITY_DEFAULT,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        out->connection = soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
        if (error) out->error = error->message;
        g_clear_error(&error);
        out->done = true;
      },
      &outcome);
  pumpUntilOrThrow([&] { return outcome.done; }, std::chrono::seconds(5), "WebSocket upgrade");
  // Read before the message is released. An accepted upgrade has status 101; a refusal has the
  // status the server answered with.
  socket->upgradeStatus_ = static_cast<int>(soup_message_get_status(message));
  socket->connectError_ = outcome.error;
  g_object_unref(message);
  if (outcome.connection) {
    socket->socket_ = outcome.connection;
    // Zero means no limit; above a limit libsoup would end the session with an error.
    soup_websocket_connection_set_max_incoming_payload_size(socket->socket_, 0);  // snapshots can be large
    // Zero turns off libsoup's periodic pings, so the server sees none that the test did not ask
    // for.
    soup_websocket_connection_set_keepalive_interval(socket->socket_, 0);
    // Both handlers get the object's plain address, which stays the same when the unique_ptr is
    // moved; the destructor disconnects them.
    connectWebSocketMessage(socket->socket_, &TestSyncSocket::onMessage, socket.get());
    g_signal_connect(socket->socket_, "closed", G_CALLBACK(&TestSyncSocket::onClosed), socket.get());
  }
  return socket;
}

TestSyncSocket::~TestSyncSocket() {
  if (socket_) {
    // Goes first, so that closing or releasing the connection cannot call a handler on an object
    // that is being destroyed. The close below is only started; close() is the one that waits for
    // it.
    g_signal_handlers_disconnect_by_data(socket_, this);
    if (soup_websocket_connection_get_state(socket_) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(socket_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
    g_object_unref(socket_);
  }
  if (session_) g_object_unref(session_);
}

void TestSyncSocket::onMessage(SoupWebsocketConnection*, int, GBytes* bytes, void* self) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  auto* socket = static_cast<TestSyncSocket*>(self);
  // The text is copied because the bytes belong to the signal's sender and may be gone after the
  // handler returns.
  Received message{std::string(data ? data : "", size), {}, std::nullopt};
  if (std::optional<std::string> type = typeAhead(message.text)) {
    message.type = std::move(*type);
  } else {
    // The tree built to find the type is kept, so that take() does not parse the same text again.
    message.tree = Json::parse(message.text);
    message.type = message.tree->value("type", "");
  }
  if (message.type == "snapshotChunk") {
    // Counted before the acknowledgement, which carries the new total: after the third page it
    // says 3. Doing this on arrival lets the pages be acknowledged even while the test waits for
    // another message.
    ++socket->snapshotPages_;
    if (socket->acknowledgesSnapshotPages_) socket->acknowledgeSnapshotPages();
  }
  socket->received_.push_back(std::move(message));
}

// Good for one call, since a kept tree is moved out. Otherwise the text is parsed only now, so
// messages that are passed over without being taken cost no parse.
Json TestSyncSocket::Received::take() { return tree ? std::move(*tree) : Json::parse(text); }

void TestSyncSocket::acknowledgeSnapshotPages() {
  sendMessage("snapshotRequest",
              Json{{"payload", Json{{"requestId", snapshotRequestId_}, {"pagesApplied", snapshotPages_}}}});
}

void TestSyncSocket::send(const Json& message) {
  // A snapshotRequest without pagesApplied begins a new transfer: the count restarts, and its id
  // becomes the requestId of the acknowledgements. One with pagesApplied is itself an
  // acknowledgement and must leave the count alone, or the page after the third would be reported
  // as 1 instead of 4.
  if (message.value("type", "") == "snapshotRequest" &&
      !(message.contains("payload") && message["payload"].is_object() && message["payload"].contains("pagesApplied"))) {
    snapshotPages_ = 0;
    snapshotRequestId_ = message.value("id", "");
  }
  sendText(compactJson(message));  // as the sync client writes its messages
}

// Messages already queued are kept, and pop() hands them out before it reports the close.
void TestSyncSocket::onClosed(SoupWebsocketConnection* connection, void* self) {
  auto* socket = static_cast<TestSyncSocket*>(self);
  socket->closed_ = true;
  socket->closeCode_ = soup_websocket_connection_get_close_code(connection);
}

// Sends the text as it stands, so a test can send malformed messages; the snapshot count is kept
// in send() and does not see what is sent directly from here.
void TestSyncSocket::sendText(const std::string& text) {
  if (!socket_) throw std::logic_error("sending on a session that is not connected");
  soup_websocket_connection_send_text(socket_, text.c_str());
}

TestSyncSocket::Received TestSyncSocket::pop(std::chrono::milliseconds timeout) {
  // A burst's frames arrive together: those already here are taken without pumping.
  if (received_.empty())
    pumpUntilOrThrow([&] { return !received_.empty() || closed_; }, timeout, "a message from the server");
  // Reached only when the close ended the wait, since a wait that runs out has already thrown.
  if (received_.empty()) throw MainLoopTimeout("the session closed without a message");
  Received message = std::move(received_.front());
  received_.pop_front();
  return message;
}

Json TestSyncSocket::next(std::chrono::milliseconds timeout) { return pop(timeout).take(); }

Json TestSyncSocket::next(std::size_t& textBytes, std::chrono::milliseconds timeout) {
  Received message = pop(timeout);
  // The size of the text as received, which the tree written out again need not match.
  textBytes = message.text.size();
  return message.take();
}

// The 5 seconds count for each message and not for the whole search, so a stream of other messages
// prolongs it. Those passed over leave the queue: they go to `before` in arrival order or, when it
// is null, are dropped, and a later call does not find them.
Json TestSyncSocket::nextOfType(const std::string& type, std::vector<Json>* before) {
  for (;;) {
    Received message = pop(std::chrono::seconds(5));
    if (message.type == type) return message.take();
    if (before) before->push_back(message.take());
  }
}

// The pong serves as a marker: messages arrive in the order sent, so whatever the server sent
// before answering the ping is ahead of it. An empty result therefore shows that nothing was sent
// until then, without waiting out a time limit. The pong itself is not in the list.
std::vector<Json> TestSyncSocket::takeUntilPong() {
  sendMessage("ping");
  std::vector<Json> before;
  nextOfType("pong", &before);
  return before;
}

Json TestSyncSocket::hello(Json payload, std::optional<int> protocolVersion) {
  Json fields = Json::object();
  fields["payload"] = std::move(payload);
  // Left out when not given, so that a test can choose the version only where it matters.
  if (protocolVersion) fields["protocolVersion"] = *protocolVersion;
  sendMessage("hello", std::move(fields));
  return nextOfType("helloAck");
}

// A refusal is an authResponse too and is returned like a success, so the caller has to look at
// the payload's "success".
Json TestSyncSocket::signIn(const std::string& username, const std::string& password) {
  sendMessage("authRequest", Json{{"payload", Json{{"username", username}, {"password", password}}}});
  return nextOfType("authResponse");
}

// Messages that arrive meanwhile do not end the wait; they stay queued and can be read afterwards.
void TestSyncSocket::waitClosed(std::chrono::milliseconds timeout) {
  pumpUntilOrThrow([&] { return closed_; }, timeout, "the server to close the session");
}

// Needs a session whose upgrade succeeded, because without a connection no "closed" signal comes
// and the wait runs out. The close is started only on an open connection; one that the server is
// already closing is just waited for.
void TestSyncSocket::close() {
  if (socket_ && soup_websocket_connection_get_state(socket_) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_close(socket_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  pumpUntilOrThrow([&] { return closed_; }, std::chrono::seconds(5), "the session to close");
}

}  // namespace tarvex::testing
