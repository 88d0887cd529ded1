// SPDX-License-Identifier: MIT
#pragma once
// The shell of the signed-in user: the modules granted to them as tabs (a
// rail from 600 pixels, expanded from 1024; a bottom bar below 600; the page
// alone for a single module), the app bar above and, below 800, the side
// drawer behind the bar's menu button.

#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/l10n/app_exception.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/working_turns.h"
#include "features/root/shell_hooks.h"
#include "presentation/layout/settled_width.h"
#include "presentation/root/root_tabs.h"
#include "presentation/root/root_tabs_state.h"

namespace Gtk {
class Button;
class Label;
class Overlay;
class Separator;
class Stack;
}  // namespace Gtk

namespace tarvex {

class AppNavigator;
class AsyncContent;
class ProviderContainer;
class ResponsiveAppBar;

/// Widget names: "root-loading", "root-error", "root-no-modules" (with
/// "tarvex-app-bar" and "empty-state-action"), "root-shell" with
/// "responsive-app-bar", "root-rail" (buttons "root-rail-<module>"),
/// "root-bottom-bar" (buttons "root-bottom-<module>"), "root-tab-pages" (each
/// page named "root-page-<RouteName>", and "root-tab-refused" in place of the
/// open tab's page while that tab's guard refuses), "update-download-banner";
/// the open drawer "menu-drawer" over "drawer-scrim".
class RootPage : public Gtk::Box {
 public:
  RootPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
  ~RootPage() override;

  const RootTabsState& tabs() const;
  RootNavLayout layout() const { return layout_; }
  bool isDesktop() const { return desktop_; }
  bool isDrawerOpen() const { return drawerLayer_ != nullptr; }

  /// A tap on the tab at `index` (the rail's or the bottom bar's).
  void selectTab(int index);
  void openDrawer();
  void closeDrawer();
  /// The language changed: the bar, the tabs and the tabs' pages are made
  /// again in it, after the current event (the choice may still be on the
  /// stack of one of those pages).
  void retranslate();
  /// A route under the initial one: its module's tab, and in a hub the
  /// child's tab. False when the shell has no tab for it.
  bool openRoute(const std::string& routeName);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void refresh();
  void render(const RootTabsState& state);
  void rebuildNavigation(const RootTabsState& state);
  void showSelectedPage(const RootTabsState& state);
  /// What the open tab's guard refused, in place of its page.
  void showRefusedTab(AppExceptionKind refusal);
  void applyLayout(RootNavLayout layout, bool desktop);
  void rebuildInLanguage();
  /// Registers openRoute with the navigator of the stack the page lies on.
  void followNavigator();

  ProviderContainer& container_;
  RoutePageFactory pageFactory_;
  ShellHooks hooks_;
  std::shared_ptr<RootTabsNotifier> tabs_;
  bool turnOpen_ = false;

  Gtk::Overlay* frame_ = nullptr;
  AsyncContent* states_ = nullptr;
  ResponsiveAppBar* appBar_ = nullptr;
  Gtk::Box* rail_ = nullptr;
  Gtk::Separator* railDivider_ = nullptr;
  Gtk::Box* bottomBar_ = nullptr;
  Gtk::Stack* pages_ = nullptr;
  Gtk::Widget* drawerLayer_ = nullptr;
  std::map<std::string, std::unique_ptr<Gtk::Widget>> madePages_;
  Gtk::Widget* refusedPage_ = nullptr;
  AppExceptionKind refusedKind_ = AppExceptionKind::noOpenWorkingTurn;

  SettledWidth settledWidth_;
  RootNavLayout layout_ = RootNavLayout::none;
  bool desktop_ = false;
  bool laidOut_ = false;
  std::vector<RootTab> builtTabs_;
  std::vector<bool> builtEnabled_;
  RootNavLayout builtLayout_ = RootNavLayout::none;
  SubscriptionBag subscriptions_;
  AppNavigator* navigator_ = nullptr;
  Subscription shellRoutes_;
};

}  // namespace tarvex
