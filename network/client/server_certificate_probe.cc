// SPDX-License-Identifier: MIT
#include "network/client/server_certificate_probe.h"

#include <stdexcept>
#include <utility>

#include "network/client/certificate_pin.h"
#include "network/client/pinned_http_client.h"
#include "network/client/server_port_check.h"
#include "network/client/sync_server_address.h"

namespace tarvex {

Task<std::string> readServerCertificateFingerprint(std::string host, int port, std::shared_ptr<Clock> clock,
                                                   Clock::Duration timeout) {
  // A plain answer first when nothing listens there at all.
  auto reachable = checkServerPort(host, port, clock, timeout, nullptr);
  co_await std::move(reachable);

  PinnedHttpClient::Options options;
  options.connectTimeout = timeout;
  options.responseTimeout = timeout;
  options.downloadTimeout = timeout;
  // An empty pin trusts no certificate: the handshake stops at the
  // certificate, which the refusal names.
  PinnedHttpClient client("", std::move(clock), options);
  const SyncServerAddress address{host, port, "/api/status"};
  std::string url = address.secureWebSocketUrl();
  url.replace(0, 3, "https");  // "wss" → "https", same host, port and path
  try {
    auto request = client.get(url);
    co_await std::move(request);
  } catch (const CertificatePinMismatch& refusal) {
    if (!refusal.presented().empty()) co_return refusal.presented();
    throw;
  }
  throw std::runtime_error("The server at " + address.hostAndPort() + " showed no certificate");
}

}  // namespace tarvex
