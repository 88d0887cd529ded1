// SPDX-License-Identifier: MIT
#pragma once
// The root view's tabs: which modules of the signed-in user show as tabs, in
// the shell's own order, how they are laid out at a width, and which tab a
// user may land on.

#include <optional>
#include <string>
#include <vector>

#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"

namespace tarvex {

struct RootTab {
  TarvexModules module = TarvexModules::dashboard;
  std::string routeName;
  std::string label;         // the tab's own label
  std::string sectionTitle;  // the app bar's title while the tab is active
  std::string icon;          // theme icon names: outlined, and filled when selected
  std::string selectedIcon;
  bool operator==(const RootTab&) const = default;
};

/// dashboard, pos, comandas, inventory, management, reports, settings: the
/// shell's order, not the modules' declaration order.
const std::vector<TarvexModules>& rootTabOrder();

/// The tab of a module, with its texts in the current language.
RootTab rootTabFor(TarvexModules module);

/// The user's modules that show as tabs, in the shell's order; duplicates in
/// the user's list make no difference.
std::vector<RootTab> visibleRootTabs(const std::vector<TarvexModules>& modules);

/// The roles that may sell at the point of sale.
bool maySell(UserRole role);

/// Whether the guard of a module's route lets the user in: the point of sale
/// needs a selling role and an open turn; any other module only needs to be
/// granted.
bool tabPermitted(TarvexModules module, const std::vector<TarvexModules>& modules, UserRole role, bool turnOpen);

/// The first tab, in the shell's order, whose route's guard passes: where the
/// root view opens after a sign-in and after a turn closes. None when no
/// granted module passes (a user with only the point of sale and no turn).
std::optional<TarvexModules> firstPermittedTab(const std::vector<TarvexModules>& modules, UserRole role,
                                               bool turnOpen);

/// How the tabs are placed at the width the view gets.
enum class RootNavLayout {
  none,          // no module granted: the no-access panel
  singlePage,    // one tab: its page alone, no rail or bottom bar
  bottomBar,     // below 600
  rail,          // from 600: icons with their labels under them
  railExpanded,  // from 1024: icons with their labels beside them
};
RootNavLayout rootNavLayout(int width, std::size_t tabCount);

/// From this width the desktop app bar; below it the narrow bar and the
/// page frame's drawer.
inline constexpr int desktopAppBarFrom = 800;
constexpr bool hasDrawer(int width) { return width < desktopAppBarFrom; }

}  // namespace tarvex
