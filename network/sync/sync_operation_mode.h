// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

/// What this installation is: on its own, the shop's server, or a terminal
/// that works through a server.
enum class SyncOperationMode { local, server, client };

std::string_view nameOf(SyncOperationMode mode);
std::optional<SyncOperationMode> syncOperationModeFromName(std::string_view name);

/// Holds the operation mode in memory; every launch starts `local`. A set to
/// the mode already held publishes nothing, so dependants are rebuilt only on
/// a real change.
class SyncModeNotifier : public Notifier<SyncOperationMode> {
 public:
  SyncModeNotifier() : Notifier(SyncOperationMode::local) {}
  void setLocalMode() { setState(SyncOperationMode::local); }
  void setServerMode() { setState(SyncOperationMode::server); }
  void setClientMode() { setState(SyncOperationMode::client); }
};

extern const NotifierProvider<SyncModeNotifier> syncModeProvider;
/// True while the mode is `server`; follows the mode, disposed when unwatched.
extern const Provider<bool> isServerModeProvider;
/// True while the mode is `client`; follows the mode, disposed when unwatched.
extern const Provider<bool> isClientModeProvider;

}  // namespace tarvex
