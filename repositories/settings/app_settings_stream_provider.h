// SPDX-License-Identifier: MIT
#pragma once

#include "core/providers/provider.h"
#include "data/daos/steps/settings.h"

namespace tarvex {

class Ref;

/// The whole settings table, key to value, through the settings repository
/// of the current operation mode (a client's shows the server's business
/// settings with its own device-local keys); a new map after every change,
/// and the stream of the new repository when the mode changes. Disposed when
/// nothing watches it.
extern const StreamProvider<SettingsMap> appSettingsStreamProvider;

/// The current map of appSettingsStreamProvider, watched; an empty map while
/// it loads or after it failed, so every reader falls back to its default.
SettingsMap watchCurrentSettings(Ref& ref);

}  // namespace tarvex
