// SPDX-License-Identifier: MIT
// A cashier at the till, in the whole application over a data folder of its
// own, from the first start to the stored sales: products added by a tap, by
// the search and by a scanner's keys, quantities, a line's and the cart's
// discount, a customer, cash with change and a second currency, the ticket
// on the test printer; then a sale whose hand-over to the other terminals
// fails, taken back whole, and sold again.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/printing/print_service.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/providers/auth_provider.h"
#include "features/common/theme/component_css.h"
#include "features/support/recording_printer.h"
#include "features/support/server_device.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/products.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/sync/hand_over_journal.h"
#include "presentation/auth/auth.h"
#include "presentation/pos/cart_providers.h"
#include "printing/document_readers.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

/// The device's own interceptor, whose next write of a sale can be made to
/// fail in its journal as a lost connection to the other terminals would.
class CashierFlakyMirror final : public SyncWriteInterceptor {
 public:
  using SyncWriteInterceptor::SyncWriteInterceptor;
  bool failNextSale = false;

 protected:
  Task<void> commitChanges(AppDatabase& database, TableSet writes, std::function<StoredChanges(DatabaseSession&)> job,
                           std::optional<std::string> loggedAs) override {
    const bool failing = std::exchange(failNextSale, false);
    auto flaky = [job = std::move(job), failing](DatabaseSession& session) {
      StoredChanges stored = job(session);
      for (const StoredChange& change : stored) {
        if (failing && change.entityType == "sale") throw HandOverFailed("the other terminals are out of reach");
      }
      return stored;
    };
    return SyncWriteInterceptor::commitChanges(database, std::move(writes), std::move(flaky), std::move(loggedAs));
  }
};

class CashierDayTest : public ::testing::Test {
 protected:
  CashierDayTest() { installAppTheme(ThemeBrightness::light); }

  void SetUp() override {
    AppDatabase& db = device.database();
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "EUR", "Euro", {.id = std::string("eur"), .exchangeRate = 1.25, .symbol = std::string("€"), .isBase = false})));
    addProduct("cafe", "Café", 2.5, 20, "7501031311309");
    addProduct("medialuna", "Medialuna", 1.2, 30, "MED-1");
    addProduct("jugo", "Jugo de naranja", 3.5, 10, "JUG-1");
    testing::runUntilComplete(
        db.customers().insert(CustomersCompanion::insert("María López", {.id = std::string("maria")})));
  }

  void addProduct(const std::string& id, const std::string& name, double price, double stock, const std::string& code) {
    testing::runUntilComplete(device.database().products().insert(ProductsCompanion::insert(
        name, {.id = id, .code = std::optional<std::string>(code), .unitaryPriceSell = price, .stock = stock})));
  }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }
  bool gone(const std::string& name) {
    return runUntil([&] {
      Gtk::Widget* widget = findByName(win(), name);
      return widget == nullptr || !isShown(*widget);
    });
  }
  /// Pressed once it can be: a part rebuilt by the last change shows its new buttons a frame later.
  void press(const std::string& name) { widgettest::clickWhenUsable(win(), name); }

  std::shared_ptr<CartNotifier> cart() { return device.container().read(cartProvider.notifier()); }
  CartInstanceViewModel activeCart() { return cart()->requireState().activeInstance(); }
  /// Until the active cart holds `quantity` of `productId` (0: no line of it).
  bool cartHolds(const std::string& productId, std::int64_t quantity) {
    return runUntil([&] {
      const CartState& state = cart()->state();
      if (!state.hasValue() || state.isLoading) return false;
      std::int64_t held = 0;
      for (const CartItemViewModel& line : state.cart->activeInstance().items)
        if (line.product.id == productId) held += line.quantity;
      return held == quantity;
    });
  }
  std::string lineIdOf(const std::string& productId) {
    for (const CartItemViewModel& line : activeCart().items)
      if (line.product.id == productId) return line.id;
    ADD_FAILURE() << "no line of " << productId;
    return {};
  }
  std::string cartTotal() {
    Gtk::Widget* amount = findByName(win(), "cart-footer-total-amount");
    return amount == nullptr ? "<no total>" : widgettest::labelTextOf(*amount, "currency-text-label");
  }
  double stockOf(const std::string& id) {
    return testing::runUntilComplete(device.database().productsDao().getProductById(id))->stock;
  }
  WorkingTurn turn() {
    return *testing::runUntilComplete(device.database().workingTurnsDao().getWorkingTurnById(turnId));
  }
  std::vector<TransactionItem> storedSales() {
    return testing::runUntilComplete(device.database().salesDao().getTransactions());
  }
  std::string methodId(const std::string& label) {
    auto reading = device.container().read(paymentMethodRepositoryProvider)->getAll();
    for (const PaymentMethodModel& method : testing::runUntilComplete(std::move(reading)))
      if (method.label == label) return method.id;
    ADD_FAILURE() << "no method " << label;
    return {};
  }
  /// A scanner types the code and Enter into the screen that holds the focus.
  void scan(const std::string& code) { widgettest::scanCode(win(), code); }
  /// The administrator's first start, the cashier they hire and the turn
  /// opened for them, then the cashier's sign-in at the till.
  void openTheTill() {
    device.startAsServerWithAdministrator("Jefe", "clave-1");
    User cashier{.id = "caja", .name = "Caja", .password = "clave-2", .role = UserRole::cashier};
    auto hiring = device.container().read(usersRepositoryProvider)
                      ->createWithAccess(cashier, {TarvexModules::pos}, {}, UserCreation::any);
    ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
    // No shift screens yet: the cashier's turn is opened through its repository.
    auto opening = device.container().read(workingTurnRepositoryProvider)
                       ->create(WorkingTurn{.id = "", .openedByUserId = "caja", .startTime = DateTime::now(),
                                            .initialCash = 50.0});
    const CommandResult opened = testing::runUntilComplete(std::move(opening));
    ASSERT_TRUE(opened.success && opened.resultEntityId);
    turnId = *opened.resultEntityId;
    device.signOut("¿Estás seguro de cerrar sesión? El turno seguirá abierto.");
    device.signIn("Caja", "clave-2");
    // The till is the cashier's only module: the root view opens on it.
    shown("sales-screen");
    shown("product-tile-cafe");
  }
  /// Pays the open cart in `currency` with `typed` in the amount field;
  /// the dialog must close on its own.
  void pay(const std::string& currency, const std::string& typed) {
    press("cart-footer-pay");
    shown("payment-amount");
    findAs<Gtk::ComboBoxText>(win(), "payment-currency")->set_active_id(currency);
    widgettest::typeInto(win(), "payment-amount", typed);
    press("payment-confirm");
  }

  std::shared_ptr<widgettest::RecordingPrinter> printer = std::make_shared<widgettest::RecordingPrinter>();
  // The container owns the hand-over; the test only reaches it while it lives.
  CashierFlakyMirror* mirror = nullptr;
  widgettest::ServerDevice device{{
      printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer)),
      syncInterceptorProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<SyncInterceptor> {
        auto own = std::make_shared<CashierFlakyMirror>(ref.container());
        mirror = own.get();
        return own;
      }),
  }};
  std::string turnId;
};

TEST_F(CashierDayTest, FromTheFirstTapToThePrintedTicketAndASaleTakenBack) {
  openTheTill();

  // By a tap, twice, then one more and one less on the line.
  press("product-tile-medialuna");
  ASSERT_TRUE(cartHolds("medialuna", 1));
  press("product-tile-medialuna");
  ASSERT_TRUE(cartHolds("medialuna", 2));
  const std::string medialuna = lineIdOf("medialuna");
  press("cart-line-" + medialuna + "-plus");
  ASSERT_TRUE(cartHolds("medialuna", 3));
  press("cart-line-" + medialuna + "-minus");
  ASSERT_TRUE(cartHolds("medialuna", 2));

  // By the search: the query leaves the juice alone on the grid.
  widgettest::typeInto(win(), "product-search-field", "jugo");
  ASSERT_TRUE(gone("product-tile-cafe"));
  press("product-tile-jugo");
  ASSERT_TRUE(cartHolds("jugo", 1));
  press("product-search-clear");
  shown("product-tile-cafe");

  // By the scanner, once the screen (not the search field) has the focus,
  // as after a click on an empty part of it.
  findByName(win(), "sales-barcode")->grab_focus();
  scan("7501031311309");
  ASSERT_TRUE(cartHolds("cafe", 1));
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(win(), "Café agregado al carrito") == 1; }))
      << "the notice of what the scan added";
  press("cart-line-" + lineIdOf("cafe") + "-plus");
  ASSERT_TRUE(cartHolds("cafe", 2));

  // A line's discount (the till has no control of its own for one: it comes
  // with the stored line, here through the cart's repository), the customer
  // through the picker, then the cart's discount through its editor (a
  // customer brings their own default discount, none for this one).
  auto discounting = device.container().read(cartRepositoryProvider)
                         ->updateItemDiscount(activeCart().id, lineIdOf("jugo"), std::string("percentage"), 10);
  testing::runUntilComplete(std::move(discounting));
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "cart-line-" + lineIdOf("jugo") + "-before-discount") != nullptr; }));
  press("cart-header-add-customer");
  widgettest::typeInto(win(), "customer-search", "mar");
  press("customer-maria");
  ASSERT_TRUE(gone("customer-search"));
  EXPECT_TRUE(runUntil([&] { return activeCart().selectedCustomerId == std::optional<std::string>("maria"); }));
  press("cart-header-discount");
  press("discount-type-fixed");
  widgettest::typeInto(win(), "discount-value", "0.55");
  press("discount-apply");
  ASSERT_TRUE(gone("discount-value"));
  // 2 × 1.20 + 3.50 − 10 % + 2 × 2.50 = 10.55, less 0.55.
  EXPECT_TRUE(runUntil([&] { return cartTotal() == "10.00 USD"; })) << cartTotal();
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "sales_screen_cashier.png");

  // Cash, 20 for 10: the change, the sale, the ticket.
  pay("usd", "20");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-dialog") == nullptr; }));
  ASSERT_TRUE(runUntil([&] { return printer->jobs.size() == 1; }));
  ASSERT_TRUE(cartHolds("cafe", 0));
  std::vector<TransactionItem> sales = storedSales();
  ASSERT_EQ(sales.size(), 1u);
  const Sale cash = sales[0].sale;
  EXPECT_DOUBLE_EQ(cash.total, 10.0);
  EXPECT_DOUBLE_EQ(cash.amountPaid, 20.0);
  EXPECT_DOUBLE_EQ(cash.change, 10.0);
  EXPECT_EQ(cash.customerId, "maria");
  EXPECT_EQ(cash.workingTurnId, turnId);
  EXPECT_EQ(cash.paymentMethod, methodId("Efectivo"));
  const std::vector<SaleItem> lines = testing::runUntilComplete(device.database().salesDao().getSaleItems(cash.id));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(stockOf("medialuna"), 28);
  EXPECT_DOUBLE_EQ(stockOf("jugo"), 9);
  EXPECT_DOUBLE_EQ(stockOf("cafe"), 18);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, 10.0);
  EXPECT_EQ(printer->jobs[0].name, "ticket_" + cash.id);
  testing::DocumentReader reader;
  const std::string ticket = reader.pdfText(printer->jobs[0].pdf);
  for (const char* expected : {"Medialuna", "Jugo de naranja", "Café", "10.00", "20.00", "Efectivo"})
    EXPECT_NE(ticket.find(expected), std::string::npos) << expected << " not on the ticket:\n" << ticket;

  // A second currency: 2.50 paid as 2.00 euros, stored in the base currency.
  press("product-tile-cafe");
  ASSERT_TRUE(cartHolds("cafe", 1));
  pay("eur", "2");
  ASSERT_TRUE(runUntil([&] { return storedSales().size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-dialog") == nullptr; }));
  sales = storedSales();
  const Sale euros = sales[0].sale.id == cash.id ? sales[1].sale : sales[0].sale;
  EXPECT_DOUBLE_EQ(euros.total, 2.5);
  EXPECT_DOUBLE_EQ(euros.amountPaid, 2.5);
  EXPECT_EQ(euros.currencyId, "eur");
  EXPECT_DOUBLE_EQ(euros.exchangeRate, 1.25);
  EXPECT_DOUBLE_EQ(stockOf("cafe"), 17);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, 12.5);

  // The other terminals out of reach: the sale is taken back whole, the
  // dialog stays, and the cart keeps its line and its units.
  press("product-tile-medialuna");
  ASSERT_TRUE(cartHolds("medialuna", 1));
  const double heldStock = stockOf("medialuna");
  EXPECT_DOUBLE_EQ(heldStock, 27);
  ASSERT_NE(mirror, nullptr);
  mirror->failNextSale = true;
  pay("usd", "1.20");
  ASSERT_TRUE(runUntil([&] { return !mirror->failNextSale && findAs<Gtk::Widget>(win(), "payment-confirm")->get_sensitive(); }));
  EXPECT_TRUE(isShown(*findByName(win(), "payment-dialog")));
  ASSERT_TRUE(cartHolds("medialuna", 1));
  EXPECT_EQ(storedSales().size(), 2u);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, 12.5);
  EXPECT_DOUBLE_EQ(stockOf("medialuna"), heldStock);

  // Paid again with the terminals back: sold once, the stock taken once.
  press("payment-confirm");
  ASSERT_TRUE(runUntil([&] { return storedSales().size() == 3; }));
  ASSERT_TRUE(cartHolds("medialuna", 0));
  EXPECT_DOUBLE_EQ(stockOf("medialuna"), heldStock);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, 13.7);
}

}  // namespace
}  // namespace tarvex
