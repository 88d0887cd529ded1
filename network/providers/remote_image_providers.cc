// SPDX-License-Identifier: MIT
#include "network/providers/remote_image_providers.h"

#include <optional>
#include <stdexcept>

#include "core/utils/app_logger.h"
#include "network/client/discovered_server.h"
#include "network/client/sync_server_address.h"
#include "network/providers/sync_client_session.h"

namespace tarvex {
namespace {

// The server of the session as discovery names it; none without one or for
// an address that does not read (then the device's own server is asked).
std::optional<DiscoveredServer> serverOf(const SyncClientSession& session) {
  // Builds the image service for the server the session names, with the index and settings that go
  // beside it. A change in the session, the settings or the client options runs the service's
  // factory again: serverOf turns the session's url into host and port, these give the base
  // address, and the filled options go into a new service.
  if (!session.connectedServer) return std::nullopt;
  try {
    const SyncServerAddress address = SyncServerAddress::parse(session.connectedServer->url);
    return DiscoveredServer{.name = session.connectedServer->name, .ipAddress = address.host, .port = address.port};
  } catch (const std::invalid_argument& error) {
    AppLogger::warning(std::string("RemoteImageService: unreadable server address: ") + error.what());
    return std::nullopt;
  }
}

}  // namespace

// Watches nothing, so a session change that replaces the image service leaves the counts in place.
const Provider<std::shared_ptr<RemoteImageIndex>> remoteImageIndexProvider(
    [](Ref&) { return std::make_shared<RemoteImageIndex>(); }, {.name = "remoteImageIndexProvider"});

const Provider<RemoteImageServiceSettings> remoteImageServiceSettingsProvider(
    [](Ref&) { return RemoteImageServiceSettings{}; }, {.name = "remoteImageServiceSettingsProvider"});

const Provider<std::shared_ptr<RemoteImageService>> remoteImageServiceProvider(
    [](Ref& ref) {
      const SyncClientSession session = ref.watch(syncClientProvider);
      const RemoteImageServiceSettings settings = ref.watch(remoteImageServiceSettingsProvider);
      const SyncClientOptions options = ref.watch(syncClientOptionsProvider);
      const std::optional<DiscoveredServer> server = serverOf(session);

      RemoteImageServiceOptions service;
      // The pointer leads into the local optional, so it is good only while this factory runs.
      service.baseAddress = imageBaseAddress(server ? &*server : nullptr);
      // serverOf gives a server only when connectedServer is set, so the dereference holds. With
      // an unreadable address the session's fingerprint is left out too, and is not paired with
      // the device's own server.
      if (server) service.certificateFingerprint = session.connectedServer->certificateFingerprint;
      service.clock = options.clock ? options.clock : systemClock();
      service.applicationSupportFolder = settings.applicationSupportFolder;
      service.http = settings.http;
      std::shared_ptr<RemoteImageService> images = RemoteImageService::create(std::move(service));
      // The callback has its own reference, so dispose() reaches the service even when nobody else
      // still holds it.
      ref.onDispose([images] { images->dispose(); });
      return images;
    },
    {.name = "remoteImageServiceProvider"});

}  // namespace tarvex
