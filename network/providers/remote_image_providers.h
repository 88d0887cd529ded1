// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>

#include "core/providers/provider.h"
#include "network/client/pinned_http_client.h"
#include "network/client/remote_image_index.h"
#include "network/client/remote_image_service.h"

namespace tarvex {

/// The one image-count index of the process (starts empty, never stored).
extern const Provider<std::shared_ptr<RemoteImageIndex>> remoteImageIndexProvider;

/// Where the image service keeps its disk cache and how long its requests
/// may take; tests give a folder of their own.
struct RemoteImageServiceSettings {
  /// Empty: the user's application-support folder.
  std::filesystem::path applicationSupportFolder;
  PinnedHttpClient::Options http;
};

extern const Provider<RemoteImageServiceSettings> remoteImageServiceSettingsProvider;

/// The image service of the session's server (its address and pinned
/// certificate), or of the device's own server while none is connected.
/// Made anew at every change of the session's published state (connecting,
/// connected, reconnecting, another server), the old one disposed: the
/// memory cache starts empty again, the disk cache stays. Kept alive.
extern const Provider<std::shared_ptr<RemoteImageService>> remoteImageServiceProvider;

}  // namespace tarvex
