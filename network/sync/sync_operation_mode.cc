// SPDX-License-Identifier: MIT
#include "network/sync/sync_operation_mode.h"

#include <memory>

namespace tarvex {

// Turns operation modes into their texts and back, and defines the provider that holds the mode
// with two boolean providers that watch it.
std::string_view nameOf(SyncOperationMode mode) {
  switch (mode) {
    case SyncOperationMode::server: return "server";
    case SyncOperationMode::client: return "client";
    // Leaves the switch for the shared return, so a value outside the enum also reads as "local".
    case SyncOperationMode::local: break;
  }
  return "local";
}

std::optional<SyncOperationMode> syncOperationModeFromName(std::string_view name) {
  // Searches through nameOf, so both directions share one spelling; a mode missing from this list
  // would never be found.
  for (auto mode : {SyncOperationMode::local, SyncOperationMode::server, SyncOperationMode::client}) {
    if (nameOf(mode) == name) return mode;
  }
  return std::nullopt;
}

const NotifierProvider<SyncModeNotifier> syncModeProvider(
    [](Ref&) { return std::make_shared<SyncModeNotifier>(); }, {.name = "syncModeProvider"});

const Provider<bool> isServerModeProvider(
    [](Ref& ref) { return ref.watch(syncModeProvider) == SyncOperationMode::server; },
    {.autoDispose = true, .name = "isServerModeProvider"});

const Provider<bool> isClientModeProvider(
    [](Ref& ref) { return ref.watch(syncModeProvider) == SyncOperationMode::client; },
    {.autoDispose = true, .name = "isClientModeProvider"});

}  // namespace tarvex
