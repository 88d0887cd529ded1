// SPDX-License-Identifier: MIT
#include "presentation/routing/route_guards.h"

#include <algorithm>

namespace tarvex {

// Evaluates route guards against a snapshot of the app's state, without reading or changing
// anything itself. needsOf tells the caller what to gather for a guard list, decideGuards runs the
// list through decideGuard, and decideRoute does so for the whole chain above a route. The role
// test here serves both the working-turn guard and maySell.
bool isSellingRole(UserRole role) {
  return role == UserRole::admin || role == UserRole::manager || role == UserRole::cashier ||
         role == UserRole::waiter;
}

GuardOutcome decideGuard(const RouteGuard& guard, const GuardInputs& inputs) {
  switch (guard.kind) {
    case GuardKind::auth:
      if (inputs.user) return GuardOutcome::proceed;
      return inputs.mode == SyncOperationMode::local ? GuardOutcome::showStartupMode : GuardOutcome::showSignIn;
    case GuardKind::adminSetup:
      // The administrator matters in server mode alone; local and client modes pass whatever
      // hasAdmin says.
      if (inputs.mode != SyncOperationMode::server || inputs.hasAdmin) return GuardOutcome::proceed;
      return GuardOutcome::showAdminSetup;
    case GuardKind::role: {
      if (!inputs.user || !guard.module) return GuardOutcome::refuseUnauthorized;
      const auto& modules = inputs.user->modules;
      return std::find(modules.begin(), modules.end(), *guard.module) != modules.end()
                 ? GuardOutcome::proceed
                 : GuardOutcome::refuseUnauthorized;
    }
    case GuardKind::workingTurn:
      // The role is tested before the turn, so a role that does not sell is told it is
      // unauthorized even when no turn is open.
      if (!inputs.user || !isSellingRole(inputs.user->role)) return GuardOutcome::refuseUnauthorized;
      return inputs.turnOpen ? GuardOutcome::proceed : GuardOutcome::refuseNoOpenTurn;
    case GuardKind::adminDebug:
      return inputs.user && inputs.user->role == UserRole::admin ? GuardOutcome::proceed
                                                                  : GuardOutcome::refuseUnauthorized;
  }
  // Reached only by a kind outside the enumerators above, which is refused.
  return GuardOutcome::refuseUnauthorized;
}

GuardOutcome decideGuards(const std::vector<RouteGuard>& guards, const GuardInputs& inputs) {
  // Order decides the answer: on a server with no administrator and nobody signed in, RootRoute
  // lists adminSetup before auth, so the outcome is showAdminSetup, not showSignIn. An empty list
  // proceeds.
  for (const RouteGuard& guard : guards) {
    const GuardOutcome outcome = decideGuard(guard, inputs);
    if (outcome != GuardOutcome::proceed) return outcome;
  }
  return GuardOutcome::proceed;
}

GuardOutcome decideRoute(std::string_view routeName, const GuardInputs& inputs) {
  return decideGuards(guardsOnTheWay(routeName), inputs);
}

GuardNeeds needsOf(const std::vector<RouteGuard>& guards, SyncOperationMode mode) {
  GuardNeeds needs;
  for (const RouteGuard& guard : guards) {
    // Outside server mode the adminSetup guard passes without looking at hasAdmin, so that query
    // is spared.
    if (guard.kind == GuardKind::adminSetup && mode == SyncOperationMode::server) needs.hasAdmin = true;
    if (guard.kind == GuardKind::workingTurn) needs.turn = true;
  }
  return needs;
}

}  // namespace tarvex
