// SPDX-License-Identifier: MIT
#include "network/providers/remote_image_providers.h"

namespace tarvex {

const Provider<std::shared_ptr<RemoteImageIndex>> remoteImageIndexProvider(
    [](Ref&) { return std::make_shared<RemoteImageIndex>(); }, {.name = "remoteImageIndexProvider"});

}  // namespace tarvex
