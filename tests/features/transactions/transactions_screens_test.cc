// SPDX-License-Identifier: MIT
// The sales and returns screens in a real window over a real database file:
// a cashier's sale found, its ticket reprinted, part of it returned, and the
// return listed with its figures; a return confirmed again after its answer
// was lost is recorded once.
#include "features/transactions/transactions_view.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <map>
#include <stdexcept>

#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/tables/payment_methods.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/returns/return_dialog.h"
#include "features/returns/returns_view.h"
#include "features/support/frame_wait.h"
#include "features/support/recording_printer.h"
#include "features/support/widget_harness.h"
#include "features/transactions/sale_edit_dialog.h"
#include "features/transactions/transaction_detail_dialog.h"
#include "presentation/comandas/comandas_fixture.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "features/support/snackbar_test_clock.h"
#include "repositories/returns/local_return_repository.h"
#include "repositories/returns/return_repository_provider.h"
#include "core/printing/print_service.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;

// Leo's sale was made at a fixed time with a fixed id: the screenshots show
// the same date and number on every run.
constexpr std::int64_t kSaleTime = 1767268800;

// Every test starts from one sale in the database, an administrator signed in and an empty window.
// The printer is replaced by a recording one, and a derived fixture can pass further overrides,
// which have to be there when the container is built.
class TransactionsScreensTest : public ::testing::Test {
 protected:
  explicit TransactionsScreensTest(std::vector<Override> extra = {}) : fixture(withPrinter(std::move(extra))) {
    installAppTheme(ThemeBrightness::light);
    AppDatabase& db = *fixture.database;
    // The sale below names this payment method by its id, so the method is inserted first.
    testing::runUntilComplete(
        db.paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    // The prices agree with the sale's lines, and the stock is set so that a return can be seen in
    // it.
    testing::execOn(db, "UPDATE products SET stock = 10, unitary_price_sell = 4 WHERE id = 'burger'");
    testing::execOn(db, "UPDATE products SET stock = 10, unitary_price_sell = 2 WHERE id = 'fries'");
    // Leo's sale: two burgers and one fries, 10 paid with 20.
    saleId = "5a1e0c0f-7e57-4a11-8d3a-2f0d6c9b1e42";
    // The figures hang together: a total of 10 paid with 20 leaves 10 of change. The sale edit
    // test relies on that total when it expects 15 of change from 25.
    testing::runUntilComplete(db.sales().insert(SalesCompanion::insert(
        10.0, 20.0, 10.0, "turn",
        {.id = saleId, .subtotal = 10.0, .paymentMethod = std::string("cash"),
         .createdAt = DateTime::fromSeconds(kSaleTime), .servedByUserId = std::optional<std::string>("leo")})));
    // Two at 4 make 8, and the fries below add 2, which gives the sale's subtotal of 10.
    testing::runUntilComplete(db.saleItems().insert(SaleItemsCompanion::insert(
        saleId, 2, 4.0, 8.0, {.id = std::string("line-burger"), .productId = std::optional<std::string>("burger")})));
    testing::runUntilComplete(db.saleItems().insert(SaleItemsCompanion::insert(
        saleId, 1, 2.0, 2.0, {.id = std::string("line-fries"), .productId = std::optional<std::string>("fries")})));
    // The one signed in is not the one who served the sale. A test about a cashier signs in again
    // before it opens its dialog.
    fixture.signIn("ana", UserRole::admin);
  }
  // The window goes first, while the fixture whose container its widgets use still exists.
  ~TransactionsScreensTest() override { window.reset(); }

  Gtk::Window& win() { return window->window(); }
  Gtk::Widget& shown(const std::string& name) { return widgettest::waitUntilShown(win(), name); }
  // Read from the database rather than from a screen. A burger that is missing makes at() throw,
  // and a stock that does not come back as a double makes std::get throw.
  double burgerStock() {
    return std::get<double>(testing::selectOn(*fixture.database, "SELECT stock FROM products WHERE id = 'burger'")
                                .at(0)
                                .at(0));
  }

  // Called from the constructor's initialiser list, before the fixture exists, so it may touch
  // only members declared above the fixture; the printer is the one it needs.
  std::vector<Override> withPrinter(std::vector<Override> extra) {
    extra.push_back(printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer)));
    return extra;
  }

  // Has to stay above the fixture: members are initialised in the order of their declaration, and
  // withPrinter() already hands this pointer over while the fixture is being built.
  std::shared_ptr<widgettest::RecordingPrinter> printer = std::make_shared<widgettest::RecordingPrinter>();
  testing::ComandasFixture fixture;
  std::string saleId;
  std::unique_ptr<widgettest::TestWindow> window = std::make_unique<widgettest::TestWindow>(1280, 800);
};

TEST_F(TransactionsScreensTest, ScrollingToTheLastRowsReadsTheNextPage) {
  // Adds 119 sales, old-1 to old-119, each a second older than the one before and all older than
  // Leo's, so the list holds 120 and its order is known.
  testing::execOn(*fixture.database,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 119) "
                  "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, created_at) "
                  "SELECT 'old-' || i, 1.0, 1.0, 0.0, 'turn', 1600000000 - i FROM n");
  auto view = std::make_unique<TransactionsView>(*fixture.container);
  window->show(*view);
  // The view may have no table yet; that counts as no rows, so the waits below can start at once.
  const auto rowsRead = [&] { return view->table() == nullptr ? 0u : view->table()->model().items().size(); };
  ASSERT_TRUE(runUntil([&] { return rowsRead() == 50u; }));
  shown("table-row-0");
  widgettest::waitForLayout(win());
  // Checked after the layout has settled, when a second page asked for too early would have shown
  // itself.
  EXPECT_EQ(rowsRead(), 50u) << "only the first page while its end is out of view";

  auto* rows = findAs<Gtk::ScrolledWindow>(*view->table(), "table-vscroll");
  auto adjustment = rows->get_vadjustment();
  // The largest value a scroll position can take is the upper bound less one page; setting it
  // brings the last rows into view as a user's scrolling would.
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  ASSERT_TRUE(runUntil([&] { return rowsRead() == 100u; })) << "the second page after scrolling to the end";
  EXPECT_EQ(view->table()->model().items().front().sale.id, saleId) << "newest first";
  // Leo's sale holds the first place, so the hundredth row is the 99th old one.
  EXPECT_EQ(view->table()->model().items().back().sale.id, "old-99");

  // Sorted by the total, the order is the whole list's: the rest is read.
  clickCentre(shown("table-header-2"));
  // The two pages hold 100 rows and the remaining 20, old-100 to old-119, must arrive without any
  // scrolling: a sort over only the rows already read would give a wrong order.
  ASSERT_TRUE(runUntil([&] { return rowsRead() == 120u; })) << "every sale under another order";
  // The model's items stay in the order they were read in, whatever order the table displays.
  EXPECT_EQ(view->table()->model().items().back().sale.id, "old-119") << "read on in the list's order";
}

TEST_F(TransactionsScreensTest, ASaleIsFoundReprintedAndPartlyReturned) {
  // The return's notice stays until the returns list is pictured.
  widgettest::SnackbarTestClock snackbars;
  auto view = std::make_unique<TransactionsView>(*fixture.container);
  window->show(*view);
  ASSERT_TRUE(runUntil([&] { return view->table() != nullptr && view->table()->model().items().size() == 1; }));
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "transactions-kpis") != nullptr; }));
  shown("table-row-0");  // the row drawn, not only in the model
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "transactions_list.png");

  clickCentre(shown("transactions-print"));
  // Printing ends some time after the click, so the job is waited for; its name carries the sale's
  // id, which shows that the right ticket was printed.
  ASSERT_TRUE(runUntil([&] { return !printer->jobs.empty(); }));
  EXPECT_EQ(printer->jobNames(), std::vector<std::string>{"ticket_" + saleId});

  clickCentre(shown("table-row-0"));
  shown("transaction-detail");
  EXPECT_NE(findByName(win(), "transaction-detail-edit"), nullptr) << "an administrator may edit";
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "transaction_detail.png");
  clickCentre(shown("transaction-detail-return"));
  shown("return-selected-sale");
  // One line for the burgers and one for the fries; waiting for both makes sure that the sale's
  // lines have been read before the first is used.
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleByName(win(), "return-line") == 2; }));
  // The first line is the burgers'. One press of plus takes back one of the two sold, worth 4,
  // hence the total of -$4.00 awaited next.
  clickCentre(*findByName(*findByName(win(), "return-line"), "return-line-plus"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(win(), "return-total") == "-$4.00"; }))
      << widgettest::labelTextOf(win(), "return-total");
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "return_dialog.png");
  // The stock is compared with what it was just before confirming, so the check does not depend on
  // what the setup did to it.
  const double stockBefore = burgerStock();
  clickCentre(shown("return-confirm"));
  // The stock is read as soon as the return's row is seen, so this test relies on the two being
  // written together.
  ASSERT_TRUE(runUntil([&] { return testing::selectOn(*fixture.database, "SELECT id FROM sale_returns").size() == 1; }));
  EXPECT_DOUBLE_EQ(burgerStock(), stockBefore + 1);

  // The sales view is destroyed before the returns view takes its place in the window.
  view.reset();
  auto returns = std::make_unique<ReturnsView>(*fixture.container);
  window->show(*returns);
  ASSERT_TRUE(runUntil([&] { return returns->table() != nullptr; }));
  // The list gives the returned amount as a positive figure, where the dialog showed it with a
  // minus sign.
  EXPECT_EQ(widgettest::labelTextOf(*findByName(*returns, "returns-kpi-total"), "kpi-tile-value"), "$4.00");
  EXPECT_EQ(widgettest::labelTextOf(*findByName(*returns, "returns-kpi-customer"), "kpi-tile-value"), "$4.00");
  snackbars.finishEntries();
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "returns_list.png");
  // A long press offers the details (and, to this administrator, deletion).
  ASSERT_TRUE(widgettest::longPressCentre(shown("table-row-0"), [&] {
    // Here view is the menu's entry; it hides the outer variable of that name, which is already
    // reset. The press counts as done once this entry is on screen.
    Gtk::Widget* view = findByName(win(), "row-action-view");
    return view != nullptr && widgettest::isShown(*view);
  }));
  // Neither this check nor the next one waits: the menu is already up, so its other entries are
  // either there or not offered.
  EXPECT_NE(findByName(win(), "row-action-delete"), nullptr);
  EXPECT_EQ(findByName(win(), "row-action-edit"), nullptr) << "a return is not edited";
  clickCentre(shown("row-action-view"));
  shown("return-detail");
  EXPECT_NE(findByName(win(), "return-detail-delete"), nullptr);
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "return_detail.png");
}

// The arithmetic is 1280 - 224 - 257 = 799, which a window 800 wide stands for. The fixture's
// wider window is replaced before the view is built, so the columns are laid out for the narrow
// one from the start.
TEST_F(TransactionsScreensTest, TheIdColumnLeavesThePaymentInViewWhereAWindowOf1280LeavesTheList) {
  // 1280 less the main menu (224) and the reports menu (257): the list's room.
  window = std::make_unique<widgettest::TestWindow>(800, 700);
  auto view = std::make_unique<TransactionsView>(*fixture.container);
  window->show(*view);
  ASSERT_TRUE(runUntil([&] { return view->table() != nullptr && view->table()->model().items().size() == 1; }));
  shown("table-row-0");
  widgettest::waitForLayout(win());
  // With a shorter id the width checks below could pass without proving anything about real sales.
  ASSERT_EQ(saleId.size(), 36u) << "a real sale id, as long as any";
  const std::vector<double>& widths = view->table()->displayedWidths();
  // Guards the loop below, which reads the columns 0 to 4.
  ASSERT_GT(widths.size(), 4u);
  double paymentEnd = 0;
  // Adds up the first five columns, each with the gap after it, to find where the payment column
  // ends.
  for (std::size_t column = 0; column <= 4; ++column) paymentEnd += widths[column] + TableMetrics::columnGap;
  EXPECT_LE(paymentEnd, view->table()->get_allocated_width()) << "the payment column is cut";
  EXPECT_LE(widths[1], 200) << "the sale id column";
}

TEST_F(TransactionsScreensTest, ACheckoutSaleOpensWithItsLinesLockedAndWhy) {
  // The sale was paid through the cart's pre-sale: its lines stay as sold.
  testing::execOn(*fixture.database, "UPDATE pre_sales SET sale_id = '" + saleId + "', status = 'paid'");
  // The result is dereferenced at once, so the sale must exist; the setup inserted it under this
  // id.
  const TransactionItem item = *testing::runUntilComplete(fixture.database->salesDao().getTransactionById(saleId));
  Gtk::Box page;
  window->show(page);
  SaleEditDialog::show(page, *fixture.container, item);
  shown("sale-edit-lock");
  // Both lines are locked. The two checks after this one look for absent widgets, which means
  // something only because the dialog is known to be up by now.
  EXPECT_EQ(widgettest::countVisibleByName(win(), "sale-edit-line-locked"), 2);
  EXPECT_EQ(findByName(win(), "sale-edit-line-plus"), nullptr);
  EXPECT_EQ(findByName(win(), "sale-edit-add"), nullptr);
  auto* save = findAs<Gtk::Button>(win(), "sale-edit-save");
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->get_sensitive()) << "nothing changed yet";
  findAs<Gtk::Entry>(win(), "sale-edit-paid")->set_text("25");
  // 25 paid less the total of 10 leaves 15: the change follows the typed amount before anything is
  // saved.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(win(), "sale-edit-change") == "Change: $15.00"; }))
      << widgettest::labelTextOf(win(), "sale-edit-change");
  findAs<Gtk::Entry>(win(), "sale-edit-reason")->set_text("pagó 25");
  // Save is awaited only after both the amount and a reason have been entered, and it must be
  // enabled before it is clicked.
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Button>(win(), "sale-edit-save")->get_sensitive(); }));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "sale_edit_locked_lines.png");
  clickCentre(*findAs<Gtk::Button>(win(), "sale-edit-save"));
  // The amount serves as the filter, so a row is found only once the edit has been written.
  ASSERT_TRUE(runUntil([&] {
    return testing::selectOn(*fixture.database, "SELECT amount_paid FROM sales WHERE amount_paid = 25").size() == 1;
  }));
  EXPECT_EQ(testing::selectOn(*fixture.database, "SELECT id FROM sale_items").size(), 2u) << "the lines stay";
}

TEST_F(TransactionsScreensTest, ACashierSeesASaleWithoutItsEditAction) {
  // Takes the place of the administrator from the setup, and must come before the dialog is built
  // for the user signed in.
  fixture.signIn("leo", UserRole::cashier);
  const TransactionItem item = *testing::runUntilComplete(fixture.database->salesDao().getTransactionById(saleId));
  Gtk::Box page;
  window->show(page);
  TransactionDetailDialog::show(page, *fixture.container, item);
  shown("transaction-detail");
  // Gives an edit action that comes late a chance to appear before the test says there is none.
  widgettest::pump();
  EXPECT_EQ(findByName(win(), "transaction-detail-edit"), nullptr);
  EXPECT_NE(findByName(win(), "transaction-detail-return"), nullptr) << "a cashier may still take a return";
}

/// This device's returns, except that the answer of the first return asked
/// for is lost after it was recorded, as a command's whose answer did not
/// come in time; a return asked again under an id it has seen is answered
/// with the one recorded, as the server's receipts answer a repeated command.
class FirstAnswerLostReturns final : public ReturnRepository {
 public:
  // Notes the attempt, answers a known one from memory, and otherwise lets the real repository
  // write the return before it decides whether the answer arrives.
  Task<std::string> createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                 std::optional<std::string> notes, std::string userId,
                                 std::optional<std::string> attemptId) override {
    // Noted before anything can fail, so the lost first attempt is counted as well, and one made
    // without an id is kept as an empty entry.
    attempts.push_back(attemptId);
    // A repeated id stops here and never reaches the real repository, so neither a second return
    // nor a second change of stock can come from it.
    if (attemptId && recorded.contains(*attemptId)) co_return recorded.at(*attemptId);
    // The attempt's id is not passed on, so in this test recognising a repeat rests on the map
    // alone.
    auto creating = inner->createReturn(std::move(saleId), std::move(items), reason, std::move(notes),
                                        std::move(userId));
    const std::string id = co_await std::move(creating);
    // Has to come before the throw: otherwise the second attempt would find nothing and record the
    // return again.
    if (attemptId) recorded[*attemptId] = id;
    // Only the first call fails. The size is read after the wait, so a second call begun in the
    // meantime would let the first one succeed.
    if (attempts.size() == 1) throw std::runtime_error("Timeout esperando respuesta del servidor");
    co_return id;
  }
  /// Refused with `deleteRefusal` when one is set, as the server refuses a delete.
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    if (deleteRefusal) co_return CommandResult::error("cmd_refused", *deleteRefusal);
    auto deleting = inner->deleteById(std::move(id), std::move(reason));
    co_return co_await std::move(deleting);
  }
  Task<std::vector<SaleReturn>> getAll() override { return inner->getAll(); }
  Task<std::optional<SaleReturn>> getById(std::string id) override { return inner->getById(std::move(id)); }
  Stream<std::vector<SaleReturn>> watchAllReturns(ReturnFilter filter) override {
    return inner->watchAllReturns(std::move(filter));
  }
  Stream<ReturnsSummary> watchReturnsSummary(std::optional<DateTime> startDate,
                                             std::optional<DateTime> endDate) override {
    return inner->watchReturnsSummary(startDate, endDate);
  }

  // Empty until the provider override fills it in; every method that forwards needs it set.
  std::shared_ptr<ReturnRepository> inner;
  std::vector<std::optional<std::string>> attempts;
  // From an attempt's id to the id of the return it made.
  std::map<std::string, std::string> recorded;
  // While empty, deletes go through to the real repository.
  std::optional<std::string> deleteRefusal;
};

class ReturnRetryTest : public TransactionsScreensTest {
 protected:
  // The base class is built before this class's members, so the override only captures this;
  // returns does not exist yet. The function runs when the provider is read, which must not happen
  // inside the base constructor.
  ReturnRetryTest()
      : TransactionsScreensTest({returnRepositoryProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<ReturnRepository> {
          // The real repository is made from the provider's own ref and so works on the fixture's
          // database, where the tests look for the result.
          returns->inner = std::make_shared<LocalReturnRepository>(watchDao(ref, &AppDatabase::returnsDao),
                                                                   watchSyncInterceptor(ref));
          // The same object is given however often the provider is built, so the attempts and the
          // recorded ids are not lost between two confirmations.
          return returns;
        })}) {}

  std::shared_ptr<FirstAnswerLostReturns> returns = std::make_shared<FirstAnswerLostReturns>();
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(ReturnRetryTest, AReturnConfirmedAgainAfterItsAnswerWasLostIsRecordedOnce) {
  const TransactionItem item = *testing::runUntilComplete(fixture.database->salesDao().getTransactionById(saleId));
  Gtk::Box page;
  window->show(page);
  ReturnDialog::show(page, *fixture.container, item);
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleByName(win(), "return-line") == 2; }));
  clickCentre(*findByName(*findByName(win(), "return-line"), "return-line-plus"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(win(), "return-total") == "-$4.00"; }));
  // Taken before the first confirmation, as that one already changes the stock although the dialog
  // reports an error.
  const double stockBefore = burgerStock();

  clickCentre(shown("return-confirm"));
  // Only part of the message is compared, so the text of the lost answer may stand beside it.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& shownItem : SnackbarStack::shared().items())
      if (shownItem->snackbar.message.find("Error registering return") != std::string::npos) return true;
    return false;
  }));
  // The button has to be enabled again first, or the second click would do nothing.
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Button>(win(), "return-confirm")->get_sensitive(); }))
      << "the dialog stays open for another try";

  clickCentre(shown("return-confirm"));
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "return-confirm") == nullptr; })) << "closed once recorded";
  ASSERT_EQ(returns->attempts.size(), 2u);
  ASSERT_TRUE(returns->attempts[0].has_value());
  // The dialog must keep the id of its first attempt; with a new one the map would not know it and
  // a second return would be written.
  EXPECT_EQ(returns->attempts[1], returns->attempts[0]) << "the second Confirm asks for the same return";
  EXPECT_EQ(testing::selectOn(*fixture.database, "SELECT id FROM sale_returns").size(), 1u);
  // One burger came back, not two, although Confirm was pressed twice.
  EXPECT_DOUBLE_EQ(burgerStock(), stockBefore + 1);
}

TEST_F(ReturnRetryTest, ARefusedDeleteIsShownAsTheRefusalAndTheReturnStays) {
  const std::string lineId = std::get<std::string>(
      testing::selectOn(*fixture.database, "SELECT id FROM sale_items WHERE product_id = 'burger'").at(0).at(0));
  // Created directly through the DAO, past the repository under test, so the return is in place
  // and the only call that can be refused is the delete.
  const std::string returnId = testing::runUntilComplete(fixture.database->returnsDao().createReturn(
      saleId, {{.saleItemId = lineId, .quantity = 1}}, ReturnReason::damaged, std::nullopt, "ana"));
  const SaleReturn saleReturn =
      testing::runUntilComplete(fixture.database->returnsDao().getReturnWithItems(returnId))->saleReturn;
  // Set before the dialog is used, so the delete is refused without reaching the real repository.
  returns->deleteRefusal = "Rol sin permiso de edición de registros";
  Gtk::Box page;
  window->show(page);
  ReturnDetailDialog::show(page, *fixture.container, saleReturn);
  clickCentre(shown("return-detail-delete"));
  // Confirm is waited for after the reason is typed, as a delete is confirmed with its reason.
  widgettest::typeInto(win(), "return-delete-reason", "Registrada por error");
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Button>(win(), "return-delete-confirm")->get_sensitive(); }));
  clickCentre(shown("return-delete-confirm"));
  ASSERT_TRUE(runUntil([&] {
    // The whole message must equal the refusal, with nothing put before or after it.
    for (const auto& shownItem : SnackbarStack::shared().items())
      if (shownItem->snackbar.message == *returns->deleteRefusal) return true;
    return false;
  }));
  // Lets a notice of success that follows the refusal turn up before the loop below looks for one.
  widgettest::pump();
  for (const auto& shownItem : SnackbarStack::shared().items())
    EXPECT_EQ(shownItem->snackbar.message.find("deleted"), std::string::npos) << "no success is shown";
  EXPECT_NE(findByName(win(), "return-delete"), nullptr) << "the question stays open";
  EXPECT_EQ(testing::selectOn(*fixture.database, "SELECT id FROM sale_returns").size(), 1u);
}

}  // namespace
}  // namespace tarvex
