// SPDX-License-Identifier: MIT
// The configuration screens of a client terminal, against the real sync
// server of another instance: the owner takes a currency from a rate table
// of a local HTTPS service and makes it the base, drags a payment method to
// the top, adds a tax with dates, a customer with a discount and an area; the
// terminal's audit screen, which reads the server's log, then lists those
// changes with their summaries, filtered by user. A cashier's
// terminal is refused the same kind of write: the message shows and the
// dialog stays open.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/preferences/preferences_store.h"
#include "data/providers/auth_provider.h"
#include "features/areas/areas_view.h"
#include "features/audit_log/audit_log_view.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/currencies/currencies_view.h"
#include "features/customers/customers_view.h"
#include "features/payment_methods/payment_methods_view.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_drag.h"
#include "features/support/served_terminal.h"
#include "features/support/server_device.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/taxes/taxes_view.h"
#include "network/exchange_rates/rate_test_server.h"
#include "network/providers/exchange_rate_providers.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/audit_log/audit_log_summary.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;
using widgettest::waitUntilShown;

using widgettest::snackbarSays;

// Plays one shop in a single process: a server device, and client terminals whose screens are
// worked like a user's while the server's database is read to see what arrived. Setup brings the
// server up and adds the cashier, the test then builds each terminal when its part begins, and
// teardown disconnects the terminals before the server goes. The polling helper is handed the
// server with each condition, and nearly every step waits through it. The server's database is the
// shared state: the blocks of the test build on the rows left by earlier ones, and the audit
// screen at the end needs the owner's changes from before it.
class ClientConfigurationScreensTest : public ::testing::Test {
 protected:
  // The order matters: the theme and the locale are set before any widget is built, and the
  // address is taken from a server that has started. A fatal failure here skips the test body but
  // not TearDown, so TearDown may find the terminals unset.
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    setDefaultLocaleName("en");
    server = std::make_unique<widgettest::ServerDevice>();
    server->startAsServerWithAdministrator("Jefe", "clave-1");
    address = widgettest::servedAddress(*server);
    // The server seeds its base currency on its own: once it is there, the
    // audit entries below come in one order on every run.
    ASSERT_TRUE(until([&] { return onServer("SELECT COUNT(*) FROM currencies WHERE is_base = 1") == "1"; }));
    // A cashier who sells, and keeps no configuration.
    User cashierUser{.id = "u-caja", .name = "Caja", .password = "caja-1", .role = UserRole::cashier};
    // The POS module is the only access given. The tax form later tried under this account depends
    // on that to be refused.
    auto hiring = server->container().read(usersRepositoryProvider)
                      ->createWithAccess(cashierUser, {TarvexModules::pos}, {}, UserCreation::any);
    // Asserted, because the cashier's terminal signs in with this account much later, where a
    // missing user would be harder to trace.
    ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
  }
  // Each terminal disconnects while the server still exists to take part, and is destroyed before
  // it. A terminal is null when the test ended before building it.
  void TearDown() override {
    for (auto* t : {&owner, &cashier})
      if (*t) testing::runUntilComplete((*t)->holder()->disconnect());
    cashier.reset();
    owner.reset();
    server.reset();
    clearDefaultLocaleName();
  }

  /// A terminal signed in as `user`, whose rate services are the local one.
  std::unique_ptr<testing::SyncClientTerminal> terminal(const std::string& folderName, const std::string& user,
                                                        const std::string& password, UserRole role) {
    // Each terminal keeps its preferences under its own folder name, so two terminals in one test
    // need different names. The store is filled before the terminal is built and is then handed to
    // its container, which reads the local origins from the start.
    auto store = testing::runUntilComplete(PreferencesStore::open(folder.path() / folderName / "prefs"));
    for (ExchangeProvider provider : kExchangeProviders)
      testing::runUntilComplete(store->setString(
          ExchangeRatePreferenceKeys::originPrefix + std::string(memberName(provider)), rates.origin()));
    // Copied out and captured by value, as the store is: the overrides can run after this method
    // has returned, when a reference to a local would dangle.
    const std::string pin = rates.pin();
    return widgettest::servedTerminal(
        *server, address, folder.path() / folderName, user, password, role,
        std::vector<Override>{
            preferencesStoreProvider.overrideWith([store](Ref) { return readyTask(store); }),
            rateHttpClientProvider.overrideWith([pin](Ref&) -> std::shared_ptr<RateHttpClient> {
              return std::make_shared<SoupRateHttpClient>(systemClock(), std::chrono::seconds(10), pin);
            })});
  }
  // The condition is called again and again until it holds, so it must bear repetition. The result
  // has to be asserted by the caller, as a wait that runs out only returns false.
  bool until(const std::function<bool()>& done) { return widgettest::untilServed(*server, done); }
  // Reads the server's own database, not what a terminal believes. Values come back as text, so a
  // real number is compared with its decimal: a rate entered as 16 reads "16.0".
  std::string onServer(const std::string& sql) { return testing::valueText(server->database(), sql); }
  // Finds the item in the button's popover without opening it and emits its click directly, so no
  // pointer position is involved. A failed assertion leaves only this helper; the test goes on
  // after the call.
  void choose(Gtk::Widget& view, const std::string& menu, const std::string& item) {
    auto* button = findAs<Gtk::MenuButton>(view, menu);
    ASSERT_NE(button, nullptr) << menu;
    auto* entry = findAs<Gtk::Button>(*button->get_popover(), item);
    ASSERT_NE(entry, nullptr) << item;
    entry->clicked();
  }
  // Takes the month as people count it, while the calendar counts from 0: January goes in as 0 and
  // December as 11. The month is selected before the day so that a day such as the 31st is chosen
  // in the month it belongs to.
  void pickDay(Gtk::Window& w, const std::string& field, int year, int month, int day) {
    clickCentre(waitUntilShown(w, field));
    auto* calendar = dynamic_cast<Gtk::Calendar*>(&waitUntilShown(w, field + "-calendar"));
    calendar->select_month(static_cast<guint>(month - 1), static_cast<guint>(year));
    calendar->select_day(static_cast<guint>(day));
    dynamic_cast<Gtk::Button*>(&waitUntilShown(w, field + "-choose"))->clicked();
    widgettest::pump();
  }
  // Replaces the whole text instead of typing key by key, then lets the main loop run so the form
  // has handled the change before the next step.
  void setText(Gtk::Window& w, const std::string& name, const std::string& text) {
    auto* entry = findAs<Gtk::Entry>(w, name);
    ASSERT_NE(entry, nullptr) << name;
    entry->set_text(text);
    widgettest::pump();
  }

  // Must stay ahead of the rate server, whose initializer uses its path. Members are destroyed in
  // reverse, so the folder also outlasts everything that keeps files in it.
  testing::TemporaryFolder folder;
  widgettest::SnackbarTestClock snackbars;
  testing::RateTestServer rates{folder.path()};
  std::unique_ptr<widgettest::ServerDevice> server;
  ChosenSyncServer address;
  std::unique_ptr<testing::SyncClientTerminal> owner;
  std::unique_ptr<testing::SyncClientTerminal> cashier;
};

TEST_F(ClientConfigurationScreensTest, TheOwnersChangesReachTheServersAuditLogAndACashierIsRefused) {
  owner = terminal("owner", "Jefe", "clave-1", UserRole::admin);
  // Kept for the user filter at the end, which selects by id and not by name.
  const std::string ownerId = onServer("SELECT id FROM users WHERE name = 'Jefe'");

  // Currencies: one taken from the fetched table, then made the base.
  {
    TestWindow window(1280, 900);
    CurrenciesView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(until([&] { return findByName(view, "currency-USD") != nullptr; }));
    // The answer is in place before the click that fetches it. The same holds for the EUR table
    // below, set before the base change that sets off another refresh.
    rates.answer("/api/latest?base=USD", 200, R"({"rates":{"EUR":0.5,"USD":1}})");
    clickCentre(waitUntilShown(view, "currencies-refresh"));
    ASSERT_TRUE(until([&] { return findByName(w, "available-currency-EUR") != nullptr; }));
    findAs<Gtk::CheckButton>(w, "available-currency-EUR")->set_active(true);
    widgettest::waitForLayout(w);
    clickCentre(*findByName(w, "available-currencies-add"));
    ASSERT_TRUE(until([&] { return findByName(view, "currency-EUR") != nullptr; }));
    rates.answer("/api/latest?base=EUR", 200, R"({"rates":{"USD":2}})");
    choose(view, "currency-menu-EUR", "currency-set-base-EUR");
    Gtk::Widget& confirm = waitUntilShown(w, "binary-positive");
    widgettest::waitForLayout(w);
    clickCentre(confirm);
    // Rates are stored as the worth of one unit in the base currency: the service says 2 USD for
    // one EUR, so USD is held as 1 / 2 = 0.5, and the base itself as 1.0. The ordered subquery
    // puts EUR ahead of USD in the joined text.
    ASSERT_TRUE(until([&] {
      return onServer("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM "
                      "(SELECT * FROM currencies ORDER BY code)") == "EUR:1.0:1 USD:0.5:0";
    }));
    ASSERT_TRUE(until([&] { return snackbarSays(std::string(currentL10n()->sTasasActualizadas())); }))
        << "the refresh after the base change has ended";
  }

  // Payment methods: the last listed dragged to the top.
  {
    TestWindow window(1280, 900);
    PaymentMethodsView view(*owner->container);
    window.show(view);
    // The rows and handles are named after the ids, which are looked up on the server by label.
    const std::string transfer = onServer("SELECT id FROM payment_methods WHERE label = 'Transferencia'");
    const std::string cash = onServer("SELECT id FROM payment_methods WHERE label = 'Efectivo'");
    ASSERT_TRUE(until([&] { return findByName(view, "payment-method-handle-" + transfer) != nullptr; }));
    widgettest::waitForLayout(window.window());
    widgettest::PointerDrag drag(*findByName(view, "payment-method-handle-" + transfer));
    drag.moveTo(*findByName(view, "payment-method-" + cash));
    drag.release();
    // Position 0 proves that the dragged method's own row was written, not that the methods it
    // displaced were; the next wait covers those.
    ASSERT_TRUE(until([&] { return onServer("SELECT sort_order FROM payment_methods WHERE id = '" + transfer + "'") == "0"; }));
    // The screen stays until the last position written has its entry.
    ASSERT_TRUE(until([&] { return onServer("SELECT COUNT(*) FROM audit_logs WHERE entity_type = 'paymentMethod'") == "3"; }));
  }

  // A tax with dates.
  {
    TestWindow window(1280, 900);
    TaxesView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    clickCentre(waitUntilShown(view, "taxes_create"));
    waitUntilShown(w, "tax-form");
    widgettest::waitForLayout(w);
    setText(w, "tax-form-name", "IVA");
    setText(w, "tax-form-rate", "16");
    pickDay(w, "tax-form-start", 2026, 1, 1);
    pickDay(w, "tax-form-end", 2026, 12, 31);
    clickCentre(waitUntilShown(w, "tax-form-save"));
    // The form closes only on success, so a wait that runs out prints the message on show, which
    // tells why the save was refused.
    ASSERT_TRUE(until([&] { return findByName(w, "tax-form") == nullptr; })) << widgettest::labelTextOf(w, "snackbar-message");
    // Dates are compared inside the query: the last part is 1 when the end lies after the start.
    // If either date were missing it would be NULL, and so would the whole text.
    EXPECT_EQ(onServer("SELECT name || ':' || rate || ':' || (end_date > start_date) FROM taxes"), "IVA:16.0:1");
  }

  // A customer with a discount kept to cents.
  {
    TestWindow window(1280, 900);
    CustomersView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    clickCentre(waitUntilShown(view, "customers_create"));
    waitUntilShown(w, "customer-form");
    widgettest::waitForLayout(w);
    setText(w, "customer-form-name", "Eva");
    findAs<Gtk::ComboBoxText>(w, "customer-form-discount-kind")->set_active_id("percentage");
    widgettest::pump();
    // Two decimals on purpose: a value rounded to one would come back as 12.3.
    setText(w, "customer-form-discount", "12.34");
    clickCentre(waitUntilShown(w, "customer-form-save"));
    ASSERT_TRUE(until([&] { return findByName(w, "customer-form") == nullptr; }));
    EXPECT_EQ(onServer("SELECT name || ':' || default_discount_type || ':' || default_discount_value FROM customers"),
              "Eva:percentage:12.34");
  }

  // An area.
  {
    TestWindow window(1280, 900);
    AreasView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    clickCentre(waitUntilShown(view, "areas_create"));
    waitUntilShown(w, "area-form");
    widgettest::waitForLayout(w);
    setText(w, "area-form-name", "Cocina");
    clickCentre(waitUntilShown(w, "area-form-save"));
    ASSERT_TRUE(until([&] { return findByName(w, "area-form") == nullptr; }));
    EXPECT_EQ(onServer("SELECT name FROM areas"), "Cocina");
  }

  // The cashier's terminal: the server refuses, the dialog stays with its input.
  cashier = terminal("cashier", "Caja", "caja-1", UserRole::cashier);
  {
    TestWindow window(1280, 900);
    TaxesView view(*cashier->container);
    window.show(view);
    Gtk::Window& w = window.window();
    clickCentre(waitUntilShown(view, "taxes_create"));
    waitUntilShown(w, "tax-form");
    widgettest::waitForLayout(w);
    // The rate is left untouched, which is why the audit check further down looks for this tax at
    // 0.0%.
    setText(w, "tax-form-name", "Propina");
    clickCentre(waitUntilShown(w, "tax-form-save"));
    const std::string refused(currentL10n()->sSinPermisoParaEstaOperacion());
    // The refusal is awaited first, since an open form proves nothing before the answer is in. The
    // pump after it gives a wrongly closing dialog the chance to go before the form is looked for.
    ASSERT_TRUE(until([&] { return snackbarSays(refused); }));
    widgettest::pump();
    EXPECT_NE(findByName(w, "tax-form"), nullptr) << "no dialog closes as after a success";
    EXPECT_EQ(findAs<Gtk::Entry>(w, "tax-form-name")->get_text(), "Propina");
    // The one tax is the owner's IVA from the earlier block.
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM taxes"), "1");
    widgettest::waitForLayout(w);
    widgettest::saveScreenshot(w, "client_cashier_tax_refused.png");
  }

  // The owner's audit screen: the server's log, by user, exported.
  TestWindow window(1280, 900);
  AuditLogView view(*owner->container);
  window.show(view);
  Gtk::Window& w = window.window();
  // Reads the entries from the table's model and words them with the summary function, not from
  // labels. While there is no table yet the list is empty, so callers can poll it.
  auto summaries = [&] {
    std::vector<std::string> shown;
    if (view.table() != nullptr)
      for (const AuditLog& entry : view.table()->model().items()) shown.push_back(auditLogSummary(entry));
    return shown;
  };
  // Compares whole summaries, not parts: "Moneda actualizada" matches only an entry that says
  // exactly that.
  auto shows = [&](const std::string& summary) {
    const std::vector<std::string> shown = summaries();
    return std::find(shown.begin(), shown.end(), summary) != shown.end();
  };
  const auto l10n = currentL10n();
  const std::string areaCreated = std::string(l10n->sAreaCreada()) + ": Cocina";
  const std::string methodMoved = std::string(l10n->sMetodoDePagoActualizado()) + ": Transferencia";
  ASSERT_TRUE(until([&] {
    return shows("Moneda creada: EUR - EUR") && shows("Moneda actualizada") && shows(methodMoved) &&
           shows("Impuesto creado: IVA - 16.0%") && shows("Cliente creado: Eva") && shows(areaCreated);
  })) << ::testing::PrintToString(summaries());
  // Checked after the wait above, because a table still empty would pass it as well.
  EXPECT_FALSE(shows("Impuesto creado: Propina - 0.0%")) << "a refused write leaves no entry";
  clickCentre(waitUntilShown(w, "audit-log-filter-toggle"));
  auto* users = dynamic_cast<Gtk::ComboBoxText*>(&waitUntilShown(w, "audit-log-user"));
  // An id the list does not hold yet cannot be selected, so the choice is repeated until the box
  // reports it back.
  ASSERT_TRUE(until([&] {
    users->set_active_id(ownerId);
    return users->get_active_id() == ownerId;
  }));
  // Rows of other users may still show until the filtered list arrives, so one foreign entry means
  // another round. An empty table would pass that loop, hence the owner's tax must be there too.
  ASSERT_TRUE(until([&] {
    if (view.table() == nullptr) return false;
    for (const AuditLog& entry : view.table()->model().items())
      if (entry.userId != ownerId) return false;
    return shows("Impuesto creado: IVA - 16.0%");
  })) << ::testing::PrintToString(summaries());
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "client_audit_log.png");
}

}  // namespace
}  // namespace tarvex
