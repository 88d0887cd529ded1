// SPDX-License-Identifier: MIT
#include "presentation/routing/route_guards.h"

#include <gtest/gtest.h>

#include "presentation/root/root_tabs.h"
#include "presentation/routing/first_run_flow.h"
#include "presentation/routing/route_tree.h"

namespace tarvex {
namespace {

using M = TarvexModules;
using O = GuardOutcome;

// Checks where a user may go and which screen they get when they may not. The route tree gives
// each route a path and the guards on the way to it, and decideRoute() turns those guards and the
// current inputs into one outcome. Tab selection has to agree with these guards, so it is checked
// here against route names. FirstRunFlow is the stateful part: it moves between the setup screens
// on reported results, and its calls must come in the order a user would make them.
UserViewModel user(UserRole role, std::vector<TarvexModules> modules) {
  return UserViewModel{.id = "u", .name = "Ana", .role = role, .modules = std::move(modules)};
}

TEST(RouteTreeTest, PathsAreTheKebabNamesBelowTheirParentsWithInitialRoutesEmpty) {
  // Each capital starts a new lower-case word, with no hyphen before the first, and the Route
  // ending stays in the path.
  EXPECT_EQ(kebabCase("DashboardRoute"), "dashboard-route");
  EXPECT_EQ(kebabCase("UserManualSettingsRoute"), "user-manual-settings-route");
  // An initial child adds no segment, so it shares its parent's path: DashboardRoute is "/" like
  // RootRoute, and ReportsSummaryRoute is the same as ReportsRoute. Other children append their
  // own name. An unknown name gives an empty path.
  const std::pair<const char*, const char*> cases[] = {
      {"RootRoute", "/"},
      {"DashboardRoute", "/"},
      {"StartupModeRoute", "/startup-mode-route"},
      {"AuthRoute", "/auth-route"},
      {"UserProfileRoute", "/user-profile-route"},
      {"PosRoute", "/pos-route"},
      {"ReportsRoute", "/reports-route"},
      {"ReportsSummaryRoute", "/reports-route"},
      {"ReportsSalesRoute", "/reports-route/reports-sales-route"},
      {"IngredientsRoute", "/stocks-route/ingredients-route"},
      {"AdminDebugRoute", "/settings-route/admin-debug-route"},
      {"NoSuchRoute", ""},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(routePath(name), path) << name;
  // A parent route leads on to one of its children, so opening the reports tab ends on the
  // summary.
  EXPECT_EQ(landingRoute("ReportsRoute"), "ReportsSummaryRoute");
  EXPECT_EQ(landingRoute("ManagementRoute"), "UsersRoute");
  EXPECT_EQ(findRoute("ProductsRoute")->name, "ProductsRoute");
  // These counts pin the size of the tree: a route added at the top level or directly below
  // RootRoute changes them.
  EXPECT_EQ(appRoutes().size(), 10u);
  EXPECT_EQ(findRoute("RootRoute")->children.size(), 7u);
}

TEST(RouteTreeTest, AGrandchildPassesItsParentsGuardsFirst) {
  // The order runs from the root down and matters, because the first guard that refuses decides
  // the outcome. A missing admin is thus reported before a missing user, and a missing user before
  // a missing right.
  EXPECT_EQ(guardsOnTheWay("AdminDebugRoute"),
            (std::vector<RouteGuard>{{GuardKind::adminSetup}, {GuardKind::auth}, {GuardKind::role, M::settings},
                                     {GuardKind::adminDebug}}));
  // The turn is asked about last, so someone without the right to the till is told that and not to
  // open a turn.
  EXPECT_EQ(guardsOnTheWay("PosRoute"), (std::vector<RouteGuard>{{GuardKind::adminSetup},
                                                                 {GuardKind::auth},
                                                                 {GuardKind::role, M::pos},
                                                                 {GuardKind::workingTurn}}));
  // Refused users are sent to setup and sign-in screens like these, so a guard here could block
  // the way past the refusal.
  for (const char* name : {"StartupModeRoute", "ClientSetupRoute", "AdminSetupRoute", "AuthRoute"})
    EXPECT_TRUE(guardsOnTheWay(name).empty()) << name;
  EXPECT_EQ(guardsOnTheWay("TermsRoute"), (std::vector<RouteGuard>{{GuardKind::auth}}));
  // The support page of its own is open to every signed-in user; the settings tab is not.
  EXPECT_EQ(guardsOnTheWay("SupportRoute"), (std::vector<RouteGuard>{{GuardKind::auth}}));
  EXPECT_EQ(guardsOnTheWay("ContactRoute").back(), (RouteGuard{GuardKind::role, M::settings}));
}

TEST(RouteGuardsTest, DecisionTable) {
  const auto admin = user(UserRole::admin, {M::dashboard, M::pos, M::inventory, M::reports, M::management,
                                            M::settings, M::comandas});
  const auto manager = user(UserRole::manager, {M::dashboard, M::pos, M::settings});
  const auto cashier = user(UserRole::cashier, {M::dashboard, M::pos, M::comandas});
  const auto waiter = user(UserRole::waiter, {M::pos, M::comandas});
  const auto areaWorker = user(UserRole::areaWorker, {M::pos, M::comandas});
  struct Case {
    const char* what;
    const char* route;
    // Filled by position: the mode, the signed-in user, whether an admin exists, a flag these rows
    // leave false, and whether a turn is open. Rows that stop early leave the rest at their
    // defaults.
    GuardInputs inputs;
    GuardOutcome expected;
  };
  using S = SyncOperationMode;
  // Local mode shows the mode choice with or without an admin. A server without an admin shows the
  // admin setup even to a signed-in user, while a client goes straight to the sign-in. Further
  // down, a module alone is not always enough: the area worker has pos and an open turn but is
  // refused by role, and a manager with settings may open its general page but not the
  // diagnostics.
  const Case cases[] = {
      // The first screen of every launch, whatever the database holds.
      {"launch, local", "RootRoute", {S::local, {}, true}, O::showStartupMode},
      {"launch, local, no admin", "RootRoute", {S::local, {}, false}, O::showStartupMode},
      {"server without admin", "RootRoute", {S::server, {}, false}, O::showAdminSetup},
      {"server with admin, nobody in", "RootRoute", {S::server, {}, true}, O::showSignIn},
      {"client, nobody in", "RootRoute", {S::client, {}, false}, O::showSignIn},
      {"server without admin, signed in", "RootRoute", {S::server, admin, false}, O::showAdminSetup},
      {"signed in", "RootRoute", {S::server, cashier, true}, O::proceed},
      {"profile needs only a user", "UserProfileRoute", {S::client, waiter}, O::proceed},
      {"profile without user", "UserProfileRoute", {S::server, {}, true}, O::showSignIn},
      // Module rights, the dashboard and the point of sale included.
      {"cashier, stocks", "StocksRoute", {S::server, cashier, true}, O::refuseUnauthorized},
      {"admin, stocks child", "IngredientsRoute", {S::server, admin, true}, O::proceed},
      {"waiter, dashboard", "DashboardRoute", {S::server, waiter, true}, O::refuseUnauthorized},
      {"cashier, dashboard", "DashboardRoute", {S::server, cashier, true}, O::proceed},
      {"waiter, pos, no turn", "PosRoute", {S::server, waiter, true, false, false}, O::refuseNoOpenTurn},
      {"waiter, pos, open turn", "PosRoute", {S::server, waiter, true, false, true}, O::proceed},
      {"area worker, pos, open turn", "PosRoute", {S::server, areaWorker, true, false, true}, O::refuseUnauthorized},
      {"manager without pos module", "PosRoute", {S::server, user(UserRole::manager, {M::dashboard}), true, false, true},
       O::refuseUnauthorized},
      {"manager, diagnostics", "AdminDebugRoute", {S::server, manager, true}, O::refuseUnauthorized},
      {"admin, diagnostics", "AdminDebugRoute", {S::server, admin, true}, O::proceed},
      {"manager, settings child", "GeneralSettingsRoute", {S::server, manager, true}, O::proceed},
      {"reports holder lands on summary", "ReportsSummaryRoute",
       {S::server, user(UserRole::manager, {M::dashboard, M::reports}), true}, O::proceed},
  };
  for (const Case& c : cases) EXPECT_EQ(decideRoute(c.route, c.inputs), c.expected) << c.what;
}

TEST(RouteGuardsTest, TheFirstPermittedTabSkipsTabsWhoseGuardsRefuse) {
  struct Case {
    const char* what;
    UserViewModel user;
    bool turnOpen;
    std::optional<std::string> expected;
  };
  // These rows follow from the guards above: pos needs a fitting role and an open turn, and the
  // other tabs need just their module. The area worker with pos alone gets no tab even though a
  // turn is open.
  const Case cases[] = {
      {"waiter without turn gets the kitchen orders", user(UserRole::waiter, {M::pos, M::comandas}), false,
       "ComandasRoute"},
      {"waiter with turn gets the point of sale", user(UserRole::waiter, {M::pos, M::comandas}), true, "PosRoute"},
      {"cashier gets the dashboard", user(UserRole::cashier, {M::dashboard, M::pos, M::comandas}), false,
       "DashboardRoute"},
      {"tab order, not the list's", user(UserRole::manager, {M::reports, M::management}), false, "ManagementRoute"},
      {"area worker with pos only", user(UserRole::areaWorker, {M::pos}), true, std::nullopt},
      {"no modules", user(UserRole::cashier, {}), true, std::nullopt},
  };
  for (const Case& c : cases) {
    auto tab = firstPermittedTab(c.user.modules, c.user.role, c.turnOpen);
    // The route is looked up only when there is a tab, since an empty result has no module to look
    // up.
    EXPECT_EQ(tab ? std::optional(rootTabFor(*tab).routeName) : std::nullopt, c.expected) << c.what;
  }
}

TEST(FirstRunFlowTest, ServerChoiceLeadsThroughTheAdminSetupToTheSignInAndTheShellOnce) {
  FirstRunFlow flow;
  flow.startAtModeChoice();
  // A server without an admin has to create one first. Having come from the mode choice, this
  // admin setup offers a way back.
  flow.modeSelected(/*serverMode=*/true, /*hasAdmin=*/false);
  EXPECT_EQ(flow.screen(), FirstRunScreen::adminSetup);
  EXPECT_TRUE(flow.adminSetupHasBack());
  // A failed creation stays on the screen so that it can be tried again; success moves on to the
  // sign-in.
  flow.adminCreated(false);
  EXPECT_EQ(flow.screen(), FirstRunScreen::adminSetup);
  flow.adminCreated(true);
  EXPECT_EQ(flow.screen(), FirstRunScreen::signIn);
  // The result tells the caller to open the shell. It is true just for the report that makes the
  // move, so a failed sign-in opens nothing.
  EXPECT_FALSE(flow.signedIn(false));
  EXPECT_TRUE(flow.signedIn(true));
  EXPECT_FALSE(flow.signedIn(true));  // a second report opens nothing more
  EXPECT_EQ(flow.screen(), FirstRunScreen::shell);
}

TEST(FirstRunFlowTest, WaysBackUndoWhatTheChoiceStarted) {
  FirstRunFlow flow;
  flow.startAtModeChoice();
  // In client mode the missing admin does not matter, and the connection screen comes next.
  flow.modeSelected(false, false);
  EXPECT_EQ(flow.screen(), FirstRunScreen::clientSetup);
  flow.clientConnected(false);
  EXPECT_EQ(flow.screen(), FirstRunScreen::clientSetup);
  flow.clientConnected(true);
  EXPECT_EQ(flow.screen(), FirstRunScreen::signIn);
  // The flow stops or disconnects nothing itself. It returns what the caller has to undo, based on
  // what the caller says is running: here the client and not the server.
  FirstRunUndo undo = flow.back(/*serverRunning=*/false, /*clientConnectedOrTrying=*/true);
  EXPECT_TRUE(undo.disconnectClient);
  EXPECT_FALSE(undo.stopServer);
  EXPECT_EQ(flow.screen(), FirstRunScreen::startupMode);

  // Going back returned to the mode choice, so the other mode can now be picked. This time a
  // running server is what has to be undone.
  flow.modeSelected(true, false);
  undo = flow.back(true, false);
  EXPECT_TRUE(undo.stopServer);
  EXPECT_EQ(flow.screen(), FirstRunScreen::startupMode);

  // Reached by the shell's guard: no way back.
  flow.startAtAdminSetup();
  EXPECT_FALSE(flow.adminSetupHasBack());
  // The server is running just as before, but there is no earlier screen, so nothing may be
  // stopped and the screen stays.
  undo = flow.back(true, false);
  EXPECT_FALSE(undo.stopServer);
  EXPECT_EQ(flow.screen(), FirstRunScreen::adminSetup);
}

}  // namespace
}  // namespace tarvex
