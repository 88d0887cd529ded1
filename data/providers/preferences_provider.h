// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/preferences/preferences_store.h"
#include "core/providers/provider.h"

namespace tarvex {

/// The per-user preferences store in the application-support folder, opened
/// at the first read; its error when it cannot be opened. Tests override it
/// with a store in a temporary folder.
extern const FutureProvider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;

}  // namespace tarvex
