// SPDX-License-Identifier: MIT
#include "network/client/server_status_probe.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "network/client/http_client.h"

namespace tarvex {
namespace {

// A status answer is a few dozen bytes; anything longer is not our server.
constexpr std::size_t kMaxAnswer = 16 * 1024;

// The probe's requests are ended whatever way the probe ends.
struct ProbeSession {
  // The scan only lists candidates: it cannot know the server's certificate
  // yet. Pairing with the chosen server pins its fingerprint afterwards, and
  // nothing but this anonymous question is ever sent before that.
  HttpClient http{HttpClientOptions{.trust = HttpTrust::anyCertificate}};
  GCancellable* cancellable = g_cancellable_new();
  ~ProbeSession() {
    g_cancellable_cancel(cancellable);
    http.abort();
    g_object_unref(cancellable);
  }
};

// Cancels the step in flight when `limit` has passed.
Subscription deadline(Clock& clock, Clock::Duration limit, GCancellable* cancellable) {
  g_object_ref(cancellable);
  auto held = std::shared_ptr<GCancellable>(cancellable, [](GCancellable* c) { g_object_unref(c); });
  return clock.schedule(limit, [held] { g_cancellable_cancel(held.get()); }, false);
}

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
  Bytes body;
  try {
    Subscription limitOpen = deadline(*clock, limit, probe.cancellable);
    auto sending = probe.http.get({.url = url}, probe.cancellable);
    HttpAnswer answer = co_await std::move(sending);
    limitOpen.cancel();
    Subscription limitBody = deadline(*clock, limit, probe.cancellable);
    auto reading = answer.readAll(kMaxAnswer, probe.cancellable, "The status answer");
    body = co_await std::move(reading);
  } catch (const HttpTransportError&) {
    co_return std::nullopt;
  } catch (const ResponseTooLarge&) {
    co_return std::nullopt;
  } catch (const std::invalid_argument&) {
    co_return std::nullopt;
  }
  co_return serverFromStatusAnswer(address, port, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace tarvex
