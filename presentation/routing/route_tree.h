// SPDX-License-Identifier: MIT
#pragma once
// The application's routes as data: every screen is reached by its route
// name (the page class's name with Route for Page), each route with the
// guards that run, in order, before it shows, and its child routes (the
// first is the one a container route opens on).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/enums/tarvex_modules.h"

namespace tarvex {

enum class GuardKind { auth, adminSetup, role, workingTurn, adminDebug };

struct RouteGuard {
  GuardKind kind;
  /// The module a role guard requires.
  std::optional<TarvexModules> module{};
  bool operator==(const RouteGuard&) const = default;
};

struct RouteNode {
  std::string name;
  std::vector<RouteGuard> guards{};
  /// The first child is the initial one.
  std::vector<RouteNode> children{};
};

/// "DashboardRoute" → "dashboard-route": a hyphen before each capital that
/// follows another character, then all in lower case.
std::string kebabCase(std::string_view name);

/// The top-level routes in order; RootRoute (the initial route) holds the
/// module routes, four of them hubs with children of their own.
const std::vector<RouteNode>& appRoutes();
inline constexpr std::string_view kInitialRoute = "RootRoute";

/// The route of that name anywhere in the tree; null when none.
const RouteNode* findRoute(std::string_view name);
/// The top-level route down to the named one; empty for an unknown name.
std::vector<const RouteNode*> routeChain(std::string_view name);
/// Every guard that runs on the way to the route, the parents' first.
std::vector<RouteGuard> guardsOnTheWay(std::string_view name);
/// The matching path: top level from "/", each level's initial route the
/// empty segment ("/" for RootRoute and DashboardRoute, "/reports-route" for
/// ReportsSummaryRoute, "/reports-route/reports-sales-route"…).
std::string routePath(std::string_view name);
/// Where opening the route lands: down through the initial children.
std::string landingRoute(std::string_view name);

/// The set-up and sign-in routes, which only the first-run flow pushes.
bool isFirstRunRoute(std::string_view name);

/// The module each tab of the root view shows, in the tab order.
struct ModuleTab {
  TarvexModules module;
  std::string routeName;
};
const std::vector<ModuleTab>& moduleTabs();

}  // namespace tarvex
