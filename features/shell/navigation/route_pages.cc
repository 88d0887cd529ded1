// SPDX-License-Identifier: MIT
#include "features/admin/admin_debug_page.h"
#include "features/shell/navigation/route_pages.h"

#include <gtkmm/box.h>

#include <map>
#include <stdexcept>
#include <string_view>

#include "features/areas/areas_view.h"
#include "features/audit_log/audit_log_view.h"
#include "features/auth/admin_setup_page.h"
#include "features/auth/auth_page.h"
#include "features/comandas/comandas_view.h"
#include "features/comandas_history/comandas_history_view.h"
#include "features/common/layout/placeholders.h"
#include "features/currencies/currencies_view.h"
#include "features/customers/customers_view.h"
#include "features/payroll/payroll_view.h"
#include "features/dashboard/dashboard_view.h"
#include "features/help/contact_view.h"
#include "features/help/legal_views.h"
#include "features/help/user_manual_view.h"
#include "features/data_management/data_management_page.h"
#include "features/expense_categories/expense_categories_view.h"
#include "features/expenses/expenses_view.h"
#include "features/fixed_expenses/fixed_expenses_view.h"
#include "features/ingredients/ingredients_view.h"
#include "features/management/management_page.h"
#include "features/mermas/mermas_view.h"
#include "features/payment_methods/payment_methods_view.h"
#include "features/pos/sales_screen.h"
#include "features/product_categories/product_categories_view.h"
#include "features/products/products_view.h"
#include "features/profile/user_profile_page.h"
#include "features/purchases/purchases_view.h"
#include "features/reports/recommendations_view.h"
#include "features/reports/reports_figure_views.h"
#include "features/reports/reports_view.h"
#include "features/reports/stock_movements_view.h"
#include "features/returns/returns_view.h"
#include "features/root/root_page.h"
#include "features/settings/general_settings_page.h"
#include "features/settings/settings_page.h"
#include "features/settings/ticket_settings_page.h"
#include "features/startup/startup_mode_page.h"
#include "features/stocks/stocks_view.h"
#include "features/suppliers/suppliers_view.h"
#include "features/sync/client_setup_page.h"
#include "features/sync/connection_gate_overlay.h"
#include "features/sync/sync_mode_page.h"
#include "features/taxes/taxes_view.h"
#include "features/transactions/transactions_view.h"
#include "features/users/users_page.h"
#include "features/working_turn/close_working_turn_dialog.h"
#include "features/working_turn/open_working_dialog.h"
#include "features/working_turns_history/working_turns_history_view.h"
#include "core/l10n/app_localizations.h"
#include "presentation/root/clock_text.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/management/management_tabs.h"
#include "presentation/routing/route_args.h"
#include "presentation/routing/route_tree.h"
#include "presentation/settings/settings_tabs.h"
#include "presentation/stocks/stocks_tabs.h"
#include "presentation/working_turn/current_working_turn.h"

namespace tarvex {

namespace {

// Turns route names into widgets. The map from defaultRoutePages starts with a placeholder for
// each node of the route tree, then puts the real factories over some of them. The factory of
// RootRoute hands the shell a callback into tabPage, which builds tab pages by name and passes a
// callback to itself on to the hubs, so nested tabs are made the same way. Names that nobody
// builds end in placeholderPage, which asks routeTitle for its text. The container is carried as a
// pointer into callbacks that outlive the call, so it must outlive the pages.
template <class Args>
const Args& argumentsOf(const std::any& arguments, const std::string& routeName) {
  // The pointer form of any_cast gives null instead of throwing, both for an empty std::any and
  // for another record type, so the error below can name the route. The type must match exactly:
  // AuthRouteArgs handed to AdminSetupRoute is null here.
  const Args* args = std::any_cast<Args>(&arguments);
  // Pushing AuthRoute without arguments ends here with "AuthRoute needs its arguments".
  // StackNavigator::showPage catches it, notifies the user and leaves its stack as it was.
  if (args == nullptr) throw std::invalid_argument(routeName + " needs its arguments");
  // The reference points into the caller's std::any and is good only while that lives. The
  // factories use it within their own call and keep none of it themselves.
  return *args;
}

// Goes through the tree depth first, a parent before its children; a node without children ends
// the recursion.
void addAll(std::map<std::string, RoutePageBuilder>& pages, const std::vector<RouteNode>& level) {
  for (const RouteNode& node : level) {
    const std::string name = node.name;
    // emplace keeps the first entry if a name occurs twice in the tree. The name is captured by
    // value, so the factory does not depend on the node it came from.
    pages.emplace(name, [name](ProviderContainer&, const std::any&) { return placeholderPage(name); });
    addAll(pages, node.children);
  }
}

}  // namespace

// The first match wins, in this order: module tabs, section tabs, the table below, the
// application's name. It never fails and needs no entry for a new route.
std::string routeTitle(const std::string& routeName) {
  for (const ModuleTab& tab : moduleTabs())
    if (tab.routeName == routeName) return label(tab.module);
  // When a route stands in more than one of these lists, stocks comes before management and
  // management before settings.
  for (const auto& tabs : {stocksTabs(), managementTabs(), settingsTabs()})
    for (const SectionTab& tab : tabs)
      if (tab.routeName == routeName) return tab.destination.label;
  // Fetched on each call, so a title from the table is in the language current at that moment.
  const auto l10n = currentL10n();
  using Title = std::string_view (AppLocalizations::*)() const;
  // Built once and kept for the whole run. That works across a change of language because it holds
  // pointers to the getters, not the texts they return.
  static const std::map<std::string, Title, std::less<>> titles{
      {"ReportsSummaryRoute", &AppLocalizations::sResumen},
      {"ReportsSalesRoute", &AppLocalizations::sVentas},
      {"ReportsFinanceRoute", &AppLocalizations::sFinanzas},
      {"ReportsInventoryRoute", &AppLocalizations::sInventario},
      {"StockMovementsRoute", &AppLocalizations::sMovimientosDeStock},
      {"RecommendationsRoute", &AppLocalizations::sRecomendaciones},
      {"TransactionsRoute", &AppLocalizations::sTransacciones},
      {"AuditLogRoute", &AppLocalizations::sAuditoria},
      {"WorkingTurnsHistoryRoute", &AppLocalizations::sTurnos},
      {"ComandasHistoryRoute", &AppLocalizations::sComandas},
      {"AdminDebugRoute", &AppLocalizations::sHerramientasDeDesarrollo},
      {"UserProfileRoute", &AppLocalizations::sMiPerfil},
      {"UserManualRoute", &AppLocalizations::sManualDeUsuario},
      {"SupportRoute", &AppLocalizations::sSoporte},
      {"TermsRoute", &AppLocalizations::sTerminosYCondiciones},
      {"PrivacyRoute", &AppLocalizations::sPoliticaDePrivacidad},
      {"ClientSetupRoute", &AppLocalizations::sConectarAlServidor},
      {"AdminSetupRoute", &AppLocalizations::sCrearAdministrador},
      {"AuthRoute", &AppLocalizations::sInicioDeSesion}};
  // The getter is called on the current localizations, and its string_view is copied into a string
  // the caller owns. For example, "AuthRoute" calls sInicioDeSesion.
  if (const auto found = titles.find(routeName); found != titles.end()) return std::string(((*l10n).*(found->second))());
  // The start-up and the shell, and a route added to the tree without a title
  // yet: the application's name, never the route's class name.
  return std::string(l10n->appTitle());
}

// The caller owns the box, and the box owns the managed EmptyState packed into it, so dropping the
// returned pointer frees both.
std::unique_ptr<Gtk::Widget> placeholderPage(const std::string& routeName) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_name("placeholder-" + routeName);
  auto* empty = Gtk::manage(new EmptyState(EmptyState::Options{.icon = IconCodes::info, .title = routeTitle(routeName)}));
  empty->set_name("placeholder-empty");
  // The child takes the whole height but is centred in it at its natural size; without the expand
  // there would be no spare height to centre in.
  empty->set_vexpand(true);
  empty->set_valign(Gtk::ALIGN_CENTER);
  page->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
  // Widgets start hidden in GTK 3, and StackNavigator::showPage calls show() on the page alone, so
  // the child has to be made visible here.
  page->show_all();
  return page;
}

// The map holds factories, not widgets: each call of an entry makes a new page. The container is
// passed in at that call, so the map can be made without one.
std::map<std::string, RoutePageBuilder> defaultRoutePages() {
  std::map<std::string, RoutePageBuilder> pages;
  // Placeholders first (RootPage, the users, the profile, the client set-up,
  // the hubs and their children…); the screens that exist replace them.
  addAll(pages, appRoutes());
  // Assignment by name replaces the placeholder. A name that differs from the tree's by one letter
  // would add a second entry and leave the placeholder in place, so the spelling must match.
  pages["StartupModeRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<StartupModeRouteArgs>(arguments, "StartupModeRoute");
    return std::make_unique<StartupModePage>(container, args.onModeSelected);
  };
  pages["AdminSetupRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<AdminSetupRouteArgs>(arguments, "AdminSetupRoute");
    // onBack may be an empty function: StackNavigator::showAdminSetup(false) passes one when a
    // guard opened the page and there is no mode choice to go back to.
    return std::make_unique<AdminSetupPage>(container, args.onSetup, args.onBack);
  };
  pages["AuthRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<AuthRouteArgs>(arguments, "AuthRoute");
    return std::make_unique<AuthPage>(container, args.onLogin, args.onBack);
  };
  pages["ClientSetupRoute"] = [](ProviderContainer& container, const std::any& arguments) -> std::unique_ptr<Gtk::Widget> {
    const auto& args = argumentsOf<ClientSetupRouteArgs>(arguments, "ClientSetupRoute");
    // onClose does not remove the page during the call: StackNavigator posts the removal to the
    // main loop, so the page's own handler can return first.
    return std::make_unique<ClientSetupPage>(container, args.onConnected, args.onClose);
  };
  // From here on the factories ignore their std::any, so these routes can be pushed with no
  // arguments.
  pages["UserProfileRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<UserProfilePage>(container);
  };
  pages["UserManualRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return makeUserManualPage(container);
  };
  pages["SupportRoute"] = [](ProviderContainer&, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return makeSupportPage();
  };
  pages["TermsRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return makeTermsPage(container);
  };
  pages["PrivacyRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    return makePrivacyPage(container);
  };
  // Opened over the shell; its guards (settings module, administrator) run on the way.
  pages["AdminDebugRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    // tabPage makes the same page when this route is asked for as a tab.
    return std::make_unique<AdminDebugPage>(container);
  };
  pages["RootRoute"] = [](ProviderContainer& container, const std::any&) -> std::unique_ptr<Gtk::Widget> {
    // The hooks and the tab callback live on after this call, so they copy a pointer to the
    // container.
    ProviderContainer* owner = &container;
    // The turn dialogs open over the shell, which exists only once the hooks are made.
    auto shellSlot = std::make_shared<Gtk::Widget*>(nullptr);
    ShellHooks hooks;
    hooks.clock = container.read(shellClockProvider);
    hooks.openTurn = [owner, shellSlot] {
      // The slot is still null while RootPage is being constructed, so a hook called from there
      // does nothing. The hooks share the slot and thus see the shell once it is filled in.
      if (*shellSlot == nullptr) return;
      auto closing = OpenWorkingDialog::show(**shellSlot, *owner);
    };
    // The turn the control read: one press answers, whether or not the
    // shell's other followers of the turn have their first value yet.
    hooks.closeTurn = [owner, shellSlot](const WorkingTurn& turn) {
      if (*shellSlot == nullptr) return;
      CloseWorkingTurnDialog::show(**shellSlot, *owner, WorkingTurnViewModel::fromWorkingTurn(turn));
    };
    // The shell lies inside the connection gate, raised in client mode while
    // the server is out of reach.
    auto* shell = Gtk::manage(new RootPage(
        container, [owner](const std::string& routeName) { return tabPage(*owner, routeName); }, std::move(hooks)));
    *shellSlot = shell;
    // The navigator shows the widget it gets back, which is the overlay, so the shell inside it
    // must be shown separately.
    shell->show();
    // The navigator's page for RootRoute is therefore the overlay, not the RootPage itself.
    return std::make_unique<ConnectionGateOverlay>(container, *shell);
  };
  // Tab routes not assigned above, such as ProductsRoute, get their view from tabPage; if the tree
  // names them, this map holds just their placeholder.
  return pages;
}

// Names are compared whole, so ComandasRoute and ComandasHistoryRoute do not clash. Nothing is
// cached: asking twice for a name makes two pages, each owned by its caller.
std::unique_ptr<Gtk::Widget> tabPage(ProviderContainer& container, const std::string& routeName) {
  ProviderContainer* owner = &container;
  // The shell and its hubs make the pages of their tabs by route name.
  const auto tabs = [owner](const std::string& child) { return tabPage(*owner, child); };
  // Four hubs take the callback: management, settings, stocks and reports. When one calls
  // tabs("UsersRoute"), the call comes back through this function and gives a UsersPage.
  if (routeName == "ManagementRoute") return std::make_unique<ManagementPage>(container, tabs);
  if (routeName == "UsersRoute") return std::make_unique<UsersPage>(container);
  if (routeName == "PosRoute") return std::make_unique<SalesScreen>(container);
  if (routeName == "SettingsRoute") return std::make_unique<SettingsPage>(container, tabs);
  if (routeName == "GeneralSettingsRoute") return std::make_unique<GeneralSettingsPage>(container);
  if (routeName == "SyncModeRoute") return std::make_unique<SyncModePage>(container);
  if (routeName == "DataManagementRoute") return std::make_unique<DataManagementPage>(container);
  if (routeName == "AdminDebugRoute") return std::make_unique<AdminDebugPage>(container);
  if (routeName == "TicketSettingsRoute") return std::make_unique<TicketSettingsPage>(container);
  // A separate name from UserManualRoute, whose factory in defaultRoutePages makes the manual as a
  // page of its own.
  if (routeName == "UserManualSettingsRoute") return makeUserManualSettingsPage(container);
  if (routeName == "ContactRoute") return std::make_unique<ContactView>();
  if (routeName == "LegalRoute") return std::make_unique<LegalView>();
  if (routeName == "ComandasRoute") return std::make_unique<ComandasView>(container);
  if (routeName == "ComandasHistoryRoute") return std::make_unique<ComandasHistoryView>(container);
  if (routeName == "StocksRoute") return std::make_unique<StocksView>(container, tabs);
  if (routeName == "ProductsRoute") return std::make_unique<ProductsView>(container);
  if (routeName == "IngredientsRoute") return std::make_unique<IngredientsView>(container);
  if (routeName == "SuppliersRoute") return std::make_unique<SuppliersView>(container);
  if (routeName == "MermasRoute") return std::make_unique<MermasView>(container);
  if (routeName == "PurchasesRoute") return std::make_unique<PurchasesView>(container);
  if (routeName == "ProductCategoriesRoute") return std::make_unique<ProductCategoriesView>(container);
  if (routeName == "ExpensesRoute") return std::make_unique<ExpensesView>(container);
  if (routeName == "FixedExpensesRoute") return std::make_unique<FixedExpensesView>(container);
  if (routeName == "ExpenseCategoriesRoute") return std::make_unique<ExpenseCategoriesView>(container);
  if (routeName == "WorkingTurnsHistoryRoute") return std::make_unique<WorkingTurnsHistoryView>(container);
  if (routeName == "CurrenciesRoute") return std::make_unique<CurrenciesView>(container);
  if (routeName == "PayrollRoute") return std::make_unique<PayrollView>(container);
  if (routeName == "PaymentMethodsRoute") return std::make_unique<PaymentMethodsView>(container);
  if (routeName == "DashboardRoute") return std::make_unique<DashboardView>(container);
  if (routeName == "ReportsRoute") return std::make_unique<ReportsView>(container, tabs);
  if (routeName == "ReportsSummaryRoute") return std::make_unique<ReportsSummaryView>(container);
  if (routeName == "ReportsSalesRoute") return std::make_unique<ReportsSalesView>(container);
  if (routeName == "ReportsFinanceRoute") return std::make_unique<ReportsFinanceView>(container);
  if (routeName == "ReportsInventoryRoute") return std::make_unique<ReportsInventoryView>(container);
  if (routeName == "RecommendationsRoute") return std::make_unique<RecommendationsView>(container);
  if (routeName == "TransactionsRoute") return std::make_unique<TransactionsPage>(container);
  if (routeName == "ReturnsRoute") return std::make_unique<ReturnsPage>(container);
  if (routeName == "AuditLogRoute") return std::make_unique<AuditLogView>(container);
  if (routeName == "StockMovementsRoute") return std::make_unique<StockMovementsView>(container);
  if (routeName == "TaxesRoute") return std::make_unique<TaxesView>(container);
  if (routeName == "CustomersRoute") return std::make_unique<CustomersView>(container);
  if (routeName == "AreasRoute") return std::make_unique<AreasView>(container);
  // The result is never null: a tab without a branch above still shows a page with its title.
  // Routes that need an argument record, such as AuthRoute, also end here, as a tab has no way to
  // pass one.
  return placeholderPage(routeName);
}

}  // namespace tarvex
