// SPDX-License-Identifier: MIT
#include "presentation/routing/route_tree.h"

#include <cctype>

namespace tarvex {

namespace {

// Holds the app's route tree and answers questions about it by route name. buildRoutes runs once,
// behind appRoutes, and the lookups search that one tree through chainTo, which yields the nodes
// from the top level down to the route. Guards, paths and landing routes are all derived from that
// chain or its last node, so a route's place in the tree settles who may reach it and what its
// path is. The order of children matters too, since the first child is its parent's default.
RouteNode leaf(std::string name, std::vector<RouteGuard> guards = {}) { return RouteNode{std::move(name), std::move(guards), {}}; }

// These nodes carry no guards of their own; guardsOnTheWay still collects those of their
// ancestors.
std::vector<RouteNode> leaves(std::initializer_list<const char*> names) {
  std::vector<RouteNode> nodes;
  for (const char* name : names) nodes.push_back(leaf(name));
  return nodes;
}

RouteGuard roleGuard(TarvexModules module) { return RouteGuard{GuardKind::role, module}; }

std::vector<RouteNode> buildRoutes() {
  const RouteGuard auth{GuardKind::auth};
  std::vector<RouteNode> settingsChildren =
      leaves({"GeneralSettingsRoute", "TicketSettingsRoute", "SyncModeRoute", "DataManagementRoute",
              "UserManualSettingsRoute", "ContactRoute", "LegalRoute"});
  // Added apart because it needs a guard, which leaves cannot give. Appending it keeps
  // GeneralSettingsRoute first, and so the landing page of the settings.
  settingsChildren.push_back(leaf("AdminDebugRoute", {RouteGuard{GuardKind::adminDebug}}));

  // Every module tab is guarded by its module, the dashboard and the point
  // of sale included; the point of sale also needs a selling role and an open turn.
  std::vector<RouteNode> modules{
      leaf("DashboardRoute", {roleGuard(TarvexModules::dashboard)}),
      leaf("PosRoute", {roleGuard(TarvexModules::pos), RouteGuard{GuardKind::workingTurn}}),
      RouteNode{"StocksRoute",
                {roleGuard(TarvexModules::inventory)},
                leaves({"ProductsRoute", "IngredientsRoute", "PurchasesRoute", "MermasRoute", "ReturnsRoute"})},
      RouteNode{"ReportsRoute",
                {roleGuard(TarvexModules::reports)},
                leaves({"ReportsSummaryRoute", "ReportsSalesRoute", "ReportsFinanceRoute", "ReportsInventoryRoute",
                        "StockMovementsRoute", "RecommendationsRoute", "TransactionsRoute", "AuditLogRoute",
                        "WorkingTurnsHistoryRoute", "ComandasHistoryRoute"})},
      RouteNode{"ManagementRoute",
                {roleGuard(TarvexModules::management)},
                leaves({"UsersRoute", "CustomersRoute", "SuppliersRoute", "AreasRoute", "ExpensesRoute",
                        "FixedExpensesRoute", "PayrollRoute", "ExpenseCategoriesRoute", "ProductCategoriesRoute",
                        "PaymentMethodsRoute", "CurrenciesRoute", "TaxesRoute"})},
      RouteNode{"SettingsRoute", {roleGuard(TarvexModules::settings)}, std::move(settingsChildren)},
      leaf("ComandasRoute", {roleGuard(TarvexModules::comandas)}),
  };

  return {
      leaf("StartupModeRoute"),
      leaf("ClientSetupRoute"),
      leaf("AdminSetupRoute"),
      leaf("AuthRoute"),
      leaf("UserProfileRoute", {auth}),
      leaf("UserManualRoute", {auth}),
      leaf("SupportRoute", {auth}),
      leaf("TermsRoute", {auth}),
      leaf("PrivacyRoute", {auth}),
      RouteNode{"RootRoute", {RouteGuard{GuardKind::adminSetup}, auth}, std::move(modules)},
  };
}

// Depth-first search that records its path: a node is pushed before its subtree is tried and
// popped when the name is not there. For StockMovementsRoute the chain ends as RootRoute,
// ReportsRoute, StockMovementsRoute. If a name occurred twice, the first in tree order would win.
bool chainTo(const std::vector<RouteNode>& level, std::string_view name, std::vector<const RouteNode*>& chain) {
  for (const RouteNode& node : level) {
    chain.push_back(&node);
    if (node.name == name || chainTo(node.children, name, chain)) return true;
    chain.pop_back();
  }
  return false;
}

}  // namespace

std::string kebabCase(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The character functions are undefined for negative values, which a plain char may hold,
    // hence the unsigned char.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // No hyphen before the first letter: PosRoute becomes pos-route. Capitals in a row are split
    // one by one.
    if (std::isupper(c) && i > 0) out += '-';
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

const std::vector<RouteNode>& appRoutes() {
  // Built on the first call and kept for the rest of the run, so the node pointers that routeChain
  // and findRoute return stay valid.
  static const std::vector<RouteNode> routes = buildRoutes();
  return routes;
}

std::vector<const RouteNode*> routeChain(std::string_view name) {
  std::vector<const RouteNode*> chain;
  if (!chainTo(appRoutes(), name, chain)) chain.clear();
  return chain;
}

const RouteNode* findRoute(std::string_view name) {
  auto chain = routeChain(name);
  return chain.empty() ? nullptr : chain.back();
}

std::vector<RouteGuard> guardsOnTheWay(std::string_view name) {
  std::vector<RouteGuard> guards;
  // Outermost guards come first, which is the order decideGuards relies on: PosRoute gives
  // adminSetup, auth, the pos role guard, then workingTurn.
  for (const RouteNode* node : routeChain(name)) guards.insert(guards.end(), node->guards.begin(), node->guards.end());
  return guards;
}

// Default routes add no segment, so they share their parent's path. ReportsSalesRoute gives
// /reports-route/reports-sales-route, while ReportsSummaryRoute, the first child, gives just
// /reports-route. An unknown name gives an empty string, distinct from the "/" of RootRoute and
// DashboardRoute.
std::string routePath(std::string_view name) {
  const auto chain = routeChain(name);
  if (chain.empty()) return {};
  std::string path;
  const std::vector<RouteNode>* level = &appRoutes();
  for (std::size_t depth = 0; depth < chain.size(); ++depth) {
    const RouteNode* node = chain[depth];
    // The top level's initial route is RootRoute; below, the first child.
    const bool initial = depth == 0 ? node->name == kInitialRoute : &level->front() == node;
    if (!initial) path += "/" + kebabCase(node->name);
    // The next chain node lives in this very vector, which is what lets the test above compare
    // addresses to spot a first child.
    level = &node->children;
  }
  return path.empty() ? "/" : path;
}

// Follows first children down to a leaf: RootRoute lands on DashboardRoute and StocksRoute on
// ProductsRoute. A leaf lands on itself, and an unknown name gives an empty string.
std::string landingRoute(std::string_view name) {
  const RouteNode* node = findRoute(name);
  if (node == nullptr) return {};
  while (!node->children.empty()) node = &node->children.front();
  return node->name;
}

bool isFirstRunRoute(std::string_view name) {
  return name == "StartupModeRoute" || name == "ClientSetupRoute" || name == "AdminSetupRoute" || name == "AuthRoute";
}

// Ties each module to its route. The names must match those in buildRoutes, since tabPermitted
// looks them up with findRoute and refuses a tab whose route is not found.
const std::vector<ModuleTab>& moduleTabs() {
  static const std::vector<ModuleTab> tabs{
      {TarvexModules::dashboard, "DashboardRoute"}, {TarvexModules::pos, "PosRoute"},
      {TarvexModules::comandas, "ComandasRoute"},   {TarvexModules::inventory, "StocksRoute"},
      {TarvexModules::management, "ManagementRoute"}, {TarvexModules::reports, "ReportsRoute"},
      {TarvexModules::settings, "SettingsRoute"}};
  return tabs;
}

}  // namespace tarvex
