// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/platform/link_launcher.h"

struct TarvexAppHost;

namespace tarvex {

/// Links opened by the engine's link plug-in ("url_launcher"), the program's
/// registered facility for them; a link no handler takes answers false.
std::shared_ptr<LinkLauncher> pluginLinkLauncher(TarvexAppHost* host);

}  // namespace tarvex
