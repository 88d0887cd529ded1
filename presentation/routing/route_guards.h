// SPDX-License-Identifier: MIT
#pragma once
// What each route guard decides, as pure functions over the state it reads:
// the operation mode, the signed-in user with its modules, whether an
// administrator exists, whether the sync server runs and whether a working
// turn is open. The navigator gathers that state and acts on the outcome.
#include <optional>
#include <string>
#include <vector>

#include "data/models/user_view_model.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/routing/route_tree.h"

namespace tarvex {

struct GuardInputs {
  SyncOperationMode mode = SyncOperationMode::local;
  std::optional<UserViewModel> user{};
  bool hasAdmin = false;
  bool serverRunning = false;
  /// A current turn without an end time.
  bool turnOpen = false;
};

enum class GuardOutcome {
  proceed,
  /// AppException::unauthorized is published and the navigation stops.
  refuseUnauthorized,
  /// AppException::noOpenWorkingTurn is published and the navigation stops.
  refuseNoOpenTurn,
  /// Nobody signed in on a device in local mode: the choice of mode first.
  showStartupMode,
  /// Nobody signed in on a server or a client: the sign-in.
  showSignIn,
  /// A server without an administrator: the administrator set-up.
  showAdminSetup,
};

GuardOutcome decideGuard(const RouteGuard& guard, const GuardInputs& inputs);

/// The guards in order; the first that does not proceed decides.
GuardOutcome decideGuards(const std::vector<RouteGuard>& guards, const GuardInputs& inputs);
/// All the guards on the way to the route.
GuardOutcome decideRoute(std::string_view routeName, const GuardInputs& inputs);

/// Which of the state a guard list needs read (reading is work: a query, a turn).
struct GuardNeeds {
  bool hasAdmin = false;
  bool turn = false;
};
GuardNeeds needsOf(const std::vector<RouteGuard>& guards, SyncOperationMode mode);

/// Whether the role sells (may open the point of sale).
bool isSellingRole(UserRole role);

// The tab the root view opens after a sign-in or after a turn closes is
// firstPermittedTab (presentation/root/root_tabs.h), decided by these guards.

}  // namespace tarvex
