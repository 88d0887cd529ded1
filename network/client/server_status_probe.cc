// SPDX-License-Identifier: MIT
#include "network/client/server_status_probe.h"

#include <libsoup/soup.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "core/async/completion.h"

namespace tarvex {
namespace {

// A status answer is a few dozen bytes; anything longer is not our server.
constexpr std::size_t kMaxAnswer = 16 * 1024;

template <class T>
using GObjectRef = std::shared_ptr<T>;

template <class T>
GObjectRef<T> adopt(T* object) {
  return GObjectRef<T>(object, [](T* o) {
    if (o != nullptr) g_object_unref(o);
  });
}

// The session is aborted whatever way the probe ends.
struct ProbeSession {
  GObjectRef<SoupSession> session = adopt(soup_session_new());
  GObjectRef<GCancellable> cancellable = adopt(g_cancellable_new());
  ~ProbeSession() {
    g_cancellable_cancel(cancellable.get());
    soup_session_abort(session.get());
  }
};

// Cancels the step in flight when `limit` has passed.
Subscription deadline(Clock& clock, Clock::Duration limit, const GObjectRef<GCancellable>& cancellable) {
  return clock.schedule(limit, [cancellable] { g_cancellable_cancel(cancellable.get()); }, false);
}

struct BodyRead {
  std::shared_ptr<std::vector<char>> buffer;
  gsize size = 0;
};

}  // namespace

std::optional<DiscoveredServer> serverFromStatusAnswer(const std::string& address, int port, std::string_view body) {
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) return std::nullopt;
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto status = json.find("status");
  if (status == json.end() || *status != "ok") return std::nullopt;

  std::int64_t clients = 0;
  if (const auto found = json.find("clients"); found != json.end() && !found->is_null()) {
    if (!found->is_number_integer()) return std::nullopt;
    clients = found->get<std::int64_t>();
  }
  std::string name = "Tarvex POS Server (" + address + ")";
  if (const auto found = json.find("name"); found != json.end() && !found->is_null()) {
    if (!found->is_string()) return std::nullopt;
    name = found->get<std::string>();
  }
  return DiscoveredServer{std::move(name), address, port, {{"clients", std::to_string(clients)}}};
}

Task<std::optional<DiscoveredServer>> probeServerStatus(std::string address, int port, std::shared_ptr<Clock> clock,
                                                        Clock::Duration limit) {
  const std::string url = "https://" + address + ":" + std::to_string(port) + "/api/status";
  ProbeSession probe;
  auto message = adopt(soup_message_new("GET", url.c_str()));
  if (!message) co_return std::nullopt;
  // The scan only lists candidates: it cannot know the server's certificate
  // yet. Pairing with the chosen server pins its fingerprint afterwards, and
  // nothing but this anonymous question is ever sent before that.
  g_signal_connect(message.get(), "accept-certificate",
                   G_CALLBACK(+[](SoupMessage*, GTlsCertificate*, GTlsCertificateFlags) -> gboolean { return TRUE; }),
                   nullptr);
  Completer<GObjectRef<GInputStream>> opened;
  {
    Subscription limitOpen = deadline(*clock, limit, probe.cancellable);
    soup_session_send_async(
        probe.session.get(), message.get(), G_PRIORITY_DEFAULT, probe.cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Completer<GObjectRef<GInputStream>>> done(static_cast<Completer<GObjectRef<GInputStream>>*>(data));
          GError* error = nullptr;
          GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
          g_clear_error(&error);
          done->complete(adopt(stream));
        },
        new Completer<GObjectRef<GInputStream>>(opened));
    auto waitOpened = opened.task();
    GObjectRef<GInputStream> stream = co_await std::move(waitOpened);
    if (!stream) co_return std::nullopt;

    limitOpen.cancel();
    Subscription limitBody = deadline(*clock, limit, probe.cancellable);
    Completer<BodyRead> read;
    struct ReadCall {
      Completer<BodyRead> done;
      BodyRead body;
    };
    auto* call = new ReadCall{read, {std::make_shared<std::vector<char>>(kMaxAnswer + 1), 0}};
    g_input_stream_read_all_async(
        stream.get(), call->body.buffer->data(), call->body.buffer->size(), G_PRIORITY_DEFAULT,
        probe.cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<ReadCall> call(static_cast<ReadCall*>(data));
          GError* error = nullptr;
          const bool ok = g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &call->body.size, &error);
          g_clear_error(&error);
          if (!ok) call->body.size = kMaxAnswer + 1;  // counts as no answer
          call->done.complete(call->body);
        },
        call);
    auto waitBody = read.task();
    const BodyRead body = co_await std::move(waitBody);
    if (body.size > kMaxAnswer) co_return std::nullopt;
    co_return serverFromStatusAnswer(address, port, std::string_view(body.buffer->data(), body.size));
  }
}

}  // namespace tarvex
