// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/providers/provider.h"
#include "network/client/remote_image_index.h"

namespace tarvex {

/// The one image-count index of the process (starts empty, never stored).
extern const Provider<std::shared_ptr<RemoteImageIndex>> remoteImageIndexProvider;

}  // namespace tarvex
