// SPDX-License-Identifier: MIT
#include "features/shell/navigation/route_pages.h"

#include <gtkmm/box.h>

#include <stdexcept>

#include "features/auth/admin_setup_page.h"
#include "features/auth/auth_page.h"
#include "features/comandas/comandas_view.h"
#include "features/comandas_history/comandas_history_view.h"
#include "features/common/layout/placeholders.h"
#include "features/data_management/data_management_page.h"
#include "features/management/management_page.h"
#include "features/pos/sales_screen.h"
#include "features/profile/user_profile_page.h"
#include "features/root/root_page.h"
#include "features/settings/general_settings_page.h"
#include "features/settings/settings_page.h"
#include "features/settings/ticket_settings_page.h"
#include "features/startup/startup_mode_page.h"
#include "features/sync/client_setup_page.h"
#include "features/sync/connection_gate_overlay.h"
#include "features/sync/sync_mode_page.h"
#include "features/users/users_page.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/routing/route_args.h"
#include "presentation/routing/route_tree.h"

namespace tarvex {

namespace {

template <class Args>
const Args& argumentsOf(const std::any& arguments, const std::string& routeName) {
  const Args* args = std::any_cast<Args>(&arguments);
  if (args == nullptr) throw std::invalid_argument(routeName + " needs its arguments");
  return *args;
}

void addAll(std::map<std::string, RoutePageBuilder>& pages, const std::vector<RouteNode>& level) {
  for (const RouteNode& node : level) {
    const std::string name = node.name;
    pages.emplace(name, [name](ProviderContainer&, const std::any&) { return placeholderPage(name); });
    addAll(pages, node.children);
  }
}

}  // namespace

std::string routeTitle(const std::string& routeName) {
  for (const ModuleTab& tab : moduleTabs())
    if (tab.routeName == routeName) return label(tab.module);
  return routeName;
}

std::unique_ptr<Gtk::Widget> placeholderPage(const std::string& routeName) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_name("placeholder-" + routeName);
  auto* info = Gtk::manage(new EmptyInfo(EmptyInfo::Options{.icon = IconCodes::info, .text = routeTitle(routeName)}));
  info->set_vexpand(true);
  info->set_valign(Gtk::ALIGN_CENTER);
  page->pack_start(*info, Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  return page;
}

std::map<std::string, RoutePageBuilder> defaultRoutePages() {
  std::map<std::string, RoutePageBuilder> pages;
  // Placeholders first (RootPage, the users, the profile, the client set-up,
  // the hubs and their children…); the screens that exist replace them.
  addAll(pages, appRoutes());
  pages["StartupModeRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<StartupModeRouteArgs>(arguments, "StartupModeRoute");
    return std::make_unique<StartupModePage>(container, args.onModeSelected);
  };
  pages["AdminSetupRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<AdminSetupRouteArgs>(arguments, "AdminSetupRoute");
    return std::make_unique<AdminSetupPage>(container, args.onSetup, args.onBack);
  };
  pages["AuthRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<AuthRouteArgs>(arguments, "AuthRoute");
    return std::make_unique<AuthPage>(container, args.onLogin, args.onBack);
  };
  pages["ClientSetupRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<ClientSetupRouteArgs>(arguments, "ClientSetupRoute");
    return std::make_unique<ClientSetupPage>(container, args.onConnected, args.onClose);
  };
  pages["UserProfileRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<UserProfilePage>(container);
  };
  pages["RootRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    ProviderContainer* owner = &container;
    // The shell lies inside the connection gate, raised in client mode while
    // the server is out of reach.
    auto* shell = Gtk::manage(
        new RootPage(container, [owner](const std::string& routeName) { return tabPage(*owner, routeName); }));
    shell->show();
    return std::make_unique<ConnectionGateOverlay>(container, *shell);
  };
  return pages;
}

std::unique_ptr<Gtk::Widget> tabPage(ProviderContainer& container, const std::string& routeName) {
  ProviderContainer* owner = &container;
  // The shell and its hubs make the pages of their tabs by route name.
  const auto tabs = [owner](const std::string& child) { return tabPage(*owner, child); };
  if (routeName == "ManagementRoute") return std::make_unique<ManagementPage>(container, tabs);
  if (routeName == "UsersRoute") return std::make_unique<UsersPage>(container);
  if (routeName == "PosRoute") return std::make_unique<SalesScreen>(container);
  if (routeName == "SettingsRoute") return std::make_unique<SettingsPage>(container, tabs);
  if (routeName == "GeneralSettingsRoute") return std::make_unique<GeneralSettingsPage>(container);
  if (routeName == "SyncModeRoute") return std::make_unique<SyncModePage>(container);
  if (routeName == "DataManagementRoute") return std::make_unique<DataManagementPage>(container);
  if (routeName == "TicketSettingsRoute") return std::make_unique<TicketSettingsPage>(container);
  if (routeName == "ComandasRoute") return std::make_unique<ComandasView>(container);
  if (routeName == "ComandasHistoryRoute") return std::make_unique<ComandasHistoryView>(container);
  return placeholderPage(routeName);
}

}  // namespace tarvex
