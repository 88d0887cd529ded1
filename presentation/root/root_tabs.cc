// SPDX-License-Identifier: MIT
#include "presentation/root/root_tabs.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/routing/route_guards.h"
#include "presentation/routing/route_tree.h"

namespace tarvex {

// Decides which module tabs a user sees, which of them may open and how they are laid out. The
// order given here drives both visibleRootTabs and firstPermittedTab, so the tab row and the
// landing tab agree whatever the order of the user's list. Being visible takes only a granted
// module; being permitted also takes the guards of the module's route, found through moduleTabs
// and findRoute.
const std::vector<TarvexModules>& rootTabOrder() {
  static const std::vector<TarvexModules> order{TarvexModules::dashboard, TarvexModules::pos,
                                                TarvexModules::comandas,  TarvexModules::inventory,
                                                TarvexModules::management, TarvexModules::reports,
                                                TarvexModules::settings};
  return order;
}

// The texts are copied out of the current localization, so a tab built before a language change
// keeps its old texts until it is built again.
RootTab rootTabFor(TarvexModules module) {
  auto l10n = currentL10n();
  auto tab = [&](std::string route, std::string_view label, std::string_view title, std::string icon) {
    return RootTab{module, std::move(route), std::string(label), std::string(title), icon, icon};
  };
  switch (module) {
    case TarvexModules::dashboard:
      return tab("DashboardRoute", l10n->sPanel(), l10n->sPanel(), "view-grid-symbolic");
    case TarvexModules::pos:
      return tab("PosRoute", l10n->sPos(), l10n->sPuntoDeVenta(), "accessories-calculator-symbolic");
    case TarvexModules::inventory:
      return tab("StocksRoute", l10n->sInventario(), l10n->sInventario(), "package-x-generic-symbolic");
    case TarvexModules::reports:
      return tab("ReportsRoute", l10n->sReportes(), l10n->sReportes(), "x-office-spreadsheet-symbolic");
    case TarvexModules::management:
      return tab("ManagementRoute", l10n->sGestion(), l10n->sGestion(), "preferences-other-symbolic");
    case TarvexModules::settings:
      return tab("SettingsRoute", l10n->sConfiguracion(), l10n->sConfiguracion(), "emblem-system-symbolic");
    case TarvexModules::comandas:
      return tab("ComandasRoute", l10n->sComandas(), l10n->sComandas(), "view-list-symbolic");
  }
  return tab("DashboardRoute", l10n->sPanel(), l10n->sPanel(), "view-grid-symbolic");
}

std::vector<RootTab> visibleRootTabs(const std::vector<TarvexModules>& modules) {
  std::vector<RootTab> tabs;
  // Walking the shell's order and searching the user's list, not the reverse, is what sorts the
  // tabs and drops duplicates: {reports, pos, pos} gives pos, reports.
  for (TarvexModules module : rootTabOrder())
    if (std::find(modules.begin(), modules.end(), module) != modules.end()) tabs.push_back(rootTabFor(module));
  return tabs;
}

bool maySell(UserRole role) { return isSellingRole(role); }

// The guards of the module's route decide, the same rules as every navigation.
bool tabPermitted(TarvexModules module, const std::vector<TarvexModules>& modules, UserRole role, bool turnOpen) {
  for (const ModuleTab& tab : moduleTabs()) {
    if (tab.module != module) continue;
    const RouteNode* node = findRoute(tab.routeName);
    if (node == nullptr) return false;
    // The mode and hasAdmin keep their defaults because the module routes carry only role and
    // working-turn guards, which read just the user and turnOpen. A guard of another kind on a
    // module route would need its input filled in here.
    GuardInputs inputs;
    inputs.user = UserViewModel{.role = role, .modules = modules};
    inputs.turnOpen = turnOpen;
    return decideGuards(node->guards, inputs) == GuardOutcome::proceed;
  }
  return false;
}

std::optional<TarvexModules> firstPermittedTab(const std::vector<TarvexModules>& modules, UserRole role,
                                               bool turnOpen) {
  // For a cashier granted pos and reports this gives pos while a turn is open and reports once it
  // is closed.
  for (TarvexModules module : rootTabOrder())
    if (tabPermitted(module, modules, role, turnOpen)) return module;
  return std::nullopt;
}

RootNavLayout rootNavLayout(int width, std::size_t tabCount) {
  // The tab count goes before the width: a single tab at 1200 is still singlePage, while three
  // tabs there give railExpanded.
  if (tabCount == 0) return RootNavLayout::none;
  if (tabCount == 1) return RootNavLayout::singlePage;
  if (Breakpoints::isNarrow(width)) return RootNavLayout::bottomBar;
  if (Breakpoints::isWide(width)) return RootNavLayout::railExpanded;
  return RootNavLayout::rail;
}

}  // namespace tarvex
