// SPDX-License-Identifier: MIT
// Purchases and waste as a manager records them, in a real window over a
// real database file: a purchase of an ingredient and a product (merged
// lines, one record for a double press), the administrator's correction and
// the refused deletion once the stock was used; waste of a product in the
// open turn and its deletion with a reason; a supplier created once; a
// cashier sees the records read-only.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/mermas/mermas_view.h"
#include "features/purchases/purchases_view.h"
#include "features/support/frame_wait.h"
#include "features/support/purchase_dialog_input.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/suppliers/suppliers_view.h"
#include "presentation/comandas/comandas_fixture.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/purchases_dao.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::pickPurchaseItem;
using widgettest::setPurchaseField;
using widgettest::runUntil;
using widgettest::waitUntilShown;

// The query is placed inside another one as a single value, so it has to give one column. The cast
// turns numbers into text, which makes std::get valid and explains expected values such as "3.0"
// for a real column. A null, or a query that finds no row, comes back as "none".
std::string scalar(AppDatabase& db, const std::string& sql) {
  const auto rows = testing::selectOn(db, "SELECT CAST((" + sql + ") AS TEXT)");
  if (rows.empty() || sqlite::isNull(rows.front().at(0))) return "none";
  return std::get<std::string>(rows.front().at(0));
}

using widgettest::snackbarSays;

class PurchasesScreensTest : public ::testing::Test {
 protected:
  // Each test starts signed in as the administrator ana, with flour and cola both at zero stock
  // and with known buying prices of 3 and 1. A test that needs another role or amount changes it
  // itself.
  PurchasesScreensTest() {
    installAppTheme(ThemeBrightness::light);
    fixture.signIn("ana", UserRole::admin);
    testing::execOn(*fixture.database,
                    "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
                    "VALUES ('flour', 'Flour', 3, 0, 0, 'kg', 0)");
    testing::execOn(*fixture.database, "UPDATE products SET name = 'Cola', stock = 0, unitary_price_buy = 1 "
                                       "WHERE id = 'cola'");
  }
  std::string q(const std::string& sql) { return scalar(*fixture.database, sql); }

  // Declared before the snackbar clock, so the database and the container behind the views outlive
  // that clock. The views are locals of the test bodies and go before either of them.
  testing::ComandasFixture fixture;
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(PurchasesScreensTest, APurchaseIsRecordedCorrectedAndItsDeletionRefusedOnceItsStockWasUsed) {
  fixture.signIn("sol", UserRole::manager);
  widgettest::TestWindow window(1280, 860);
  PurchasesView view(*fixture.container);
  window.show(view);
  ASSERT_TRUE(runUntil([&] { return findByName(view, "purchases-content-empty") != nullptr; }));

  widgettest::clickCentre(waitUntilShown(view, "purchases_create"));
  Gtk::Window& w = window.window();
  // The dialog is searched for from the window, because it is not a child of the view that opened
  // it.
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-search") != nullptr; }));
  pickPurchaseItem(w, "Flo");
  // Picking an item fills in its stored buying price, here the 3 given to flour in the
  // constructor.
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(findByName(w, "purchase-price"))->get_text(), "3.00");
  setPurchaseField(w, "purchase-quantity", "2");
  widgettest::clickCentre(waitUntilShown(w, "purchase-add"));
  // No quantity is set this time, so the line grows by the one the dialog starts with: 2 + 1 gives
  // the 3.0 checked below. Cola follows as the second and last line, which is why purchase-line-2
  // must not exist.
  pickPurchaseItem(w, "Flo");
  widgettest::clickCentre(waitUntilShown(w, "purchase-add"));  // the same price: the line grows
  pickPurchaseItem(w, "Col");
  setPurchaseField(w, "purchase-quantity", "4");
  setPurchaseField(w, "purchase-price", "1.5");
  widgettest::clickCentre(waitUntilShown(w, "purchase-add"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") != nullptr; }));
  EXPECT_EQ(findByName(w, "purchase-line-2"), nullptr);
  EXPECT_EQ(widgettest::labelTextOf(w, "purchase-line-0-text"), "3.0 × ");
  // The empty notes field says what it is for, in words, not its message key.
  Gtk::Widget& notesHint = waitUntilShown(w, "purchase-notes-hint");
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(notesHint).get_text(), "Comments about the purchase");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "purchase_dialog.png");

  // Two presses before the first write is back.
  auto* save = dynamic_cast<Gtk::Button*>(&waitUntilShown(w, "purchase-save"));
  // The signal is emitted directly and the main loop does not run between the two calls, so the
  // second press surely comes while the first save is still under way.
  save->clicked();
  save->clicked();
  ASSERT_TRUE(runUntil([&] { return view.table() != nullptr && view.table()->model().items().size() == 1; }));
  // A second record could still be on its way when the first one shows in the table. Pending work
  // is run before the count, so that it would be seen.
  widgettest::pump();
  EXPECT_EQ(q("SELECT COUNT(*) FROM purchases"), "1");
  EXPECT_EQ(q("SELECT stock || '/' || unitary_price_buy FROM ingredients WHERE id = 'flour'"), "3.0/3.0");
  // The purchase raises the stock and also replaces the product's buying price: cola had cost 1
  // and now stands at the 1.5 paid here.
  EXPECT_EQ(q("SELECT stock || '/' || unitary_price_buy FROM products WHERE id = 'cola'"), "4.0/1.5");
  // 3 × 3 for the flour and 4 × 1.5 for the cola make 15. The record also holds the open turn and
  // the user who was signed in while saving.
  EXPECT_EQ(q("SELECT total || ' ' || working_turn_id || ' ' || user_id FROM purchases"), "15.0 turn sol");
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-dialog") == nullptr; }));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "purchases_list.png");

  // The detail, then the administrator's correction: the cola line goes, its stock with it.
  fixture.signIn("ana", UserRole::admin);
  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  waitUntilShown(w, "purchase-detail-item-1");
  EXPECT_EQ(widgettest::labelTextOf(w, "purchase-detail-items"), "Items (2)");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "purchase_detail.png");
  widgettest::clickCentre(waitUntilShown(w, "purchase-detail-edit"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") != nullptr; }));
  widgettest::clickCentre(waitUntilShown(w, "purchase-line-1-remove"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") == nullptr; }));
  widgettest::typeInto(w, "purchase-reason", "Factura mal leída");
  widgettest::clickCentre(waitUntilShown(w, "purchase-save"));
  // Saving the correction takes back the four colas of the removed line, 4 - 4 = 0, and leaves the
  // flour at 3. The total falls by 4 × 1.5 from 15 to 9.
  ASSERT_TRUE(runUntil([&] { return q("SELECT stock FROM products WHERE id = 'cola'") == "0.0"; }));
  EXPECT_EQ(q("SELECT stock FROM ingredients WHERE id = 'flour'"), "3.0");
  EXPECT_EQ(q("SELECT total || ' ' || user_id FROM purchases"), "9.0 sol") << "the purchase keeps its recorder";

  // Two kilos of flour were used since: the deletion is refused and nothing changes.
  testing::execOn(*fixture.database, "UPDATE ingredients SET stock = 1 WHERE id = 'flour'");
  // The correction dialog must have closed before the row is clicked, or it would still lie over
  // the table.
  ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-dialog") == nullptr; }));
  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  widgettest::clickCentre(waitUntilShown(w, "purchase-detail-delete"));
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  // The first confirmation is sent without a reason and must be stopped. Either sign of it is
  // accepted, a snackbar or an error at the field.
  ASSERT_TRUE(runUntil([&] { return snackbarSays("Motivo obligatorio") || findByName(w, "delete-reason-error"); }));
  widgettest::typeInto(w, "delete-reason", "Duplicada");
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  ASSERT_TRUE(runUntil([&] { return snackbarSays("Stock insuficiente para revertir el ingrediente flour"); }));
  // The refusal must leave no half-done work: the purchase is still there and the flour has not
  // been touched.
  EXPECT_EQ(q("SELECT COUNT(*) FROM purchases"), "1");
  EXPECT_EQ(q("SELECT stock FROM ingredients WHERE id = 'flour'"), "1.0");
  EXPECT_NE(findByName(w, "delete-confirm"), nullptr) << "the refused confirmation stays open";
}

TEST_F(PurchasesScreensTest, WasteOfAProductInTheOpenTurnIsRecordedAndDeletedWithAReason) {
  testing::execOn(*fixture.database, "UPDATE products SET stock = 5 WHERE id = 'cola'");
  widgettest::TestWindow window(1280, 860);
  MermasView view(*fixture.container);
  window.show(view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return findByName(view, "mermas-content-empty") != nullptr; }));
  widgettest::clickCentre(waitUntilShown(view, "mermas_create"));
  // The item is chosen in a picker of its own, so the test waits until the form shows the name
  // "Cola" before it goes on to the quantity.
  widgettest::clickCentre(waitUntilShown(w, "merma-form-item"));
  widgettest::clickCentre(waitUntilShown(w, "merma-item-cola"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "merma-form-item-text") == "Cola"; }));
  widgettest::typeInto(w, "merma-form-quantity", "2");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "waste_form.png");
  widgettest::clickCentre(waitUntilShown(w, "merma-form-save"));
  ASSERT_TRUE(runUntil([&] { return view.table() != nullptr && view.table()->model().items().size() == 1; }));
  EXPECT_EQ(q("SELECT stock FROM products WHERE id = 'cola'"), "3.0");
  // The stock movement carries the same id as the waste record, and the inner query relies on
  // there being exactly one such record. No reason was picked in the form, so "Damaged" is the one
  // it starts with.
  EXPECT_EQ(q("SELECT working_turn_id || ' ' || movement_type || ' ' || quantity || ' ' || reason FROM stock_movements "
              "WHERE id = (SELECT id FROM mermas)"),
            "turn out 2.0 Merma: Damaged");
  EXPECT_EQ(view.table()->model().items().front().entityName, "Cola");
  ASSERT_TRUE(runUntil([&] { return findByName(w, "merma-form-save") == nullptr; })) << "the form has closed";
  waitUntilShown(view, "table-row-0");  // the row drawn, not only in the model
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "waste_list.png");

  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  widgettest::clickCentre(waitUntilShown(w, "merma-detail-delete"));
  widgettest::typeInto(w, "delete-reason", "Registrada dos veces");
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  // The list is empty again once the deletion is through. The stock goes back from 3 to 5, and the
  // movement itself is removed instead of being balanced by an opposite one.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "mermas-content-empty") != nullptr; }));
  EXPECT_EQ(q("SELECT stock FROM products WHERE id = 'cola'"), "5.0");
  EXPECT_EQ(q("SELECT COUNT(*) FROM stock_movements"), "0");
}

TEST_F(PurchasesScreensTest, ADoublePressCreatesOneSupplier) {
  widgettest::TestWindow window(1280, 860);
  SuppliersView view(*fixture.container);
  window.show(view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return findByName(view, "suppliers-content-empty") != nullptr; }));
  widgettest::clickCentre(waitUntilShown(view, "suppliers_create"));
  // The spaces around the name are typed on purpose: the stored name has to come out without them.
  widgettest::typeInto(w, "supplier-form-name", "  Café Azul ");
  widgettest::typeInto(w, "supplier-form-email", "pedidos@cafeazul.es");
  auto* create = dynamic_cast<Gtk::Button*>(&waitUntilShown(w, "supplier-form-save"));
  // As with the purchase, both presses arrive before the main loop runs again, so the second meets
  // a save that is not finished.
  create->clicked();
  create->clicked();
  ASSERT_TRUE(runUntil([&] { return q("SELECT COUNT(*) FROM suppliers") == "1"; }));
  widgettest::pump();
  // Counted again after the pending work has run, since the wait above ends as soon as the first
  // supplier is stored and would miss a second one stored later.
  EXPECT_EQ(q("SELECT COUNT(*) FROM suppliers"), "1");
  EXPECT_EQ(q("SELECT name || ' ' || email FROM suppliers"), "Café Azul pedidos@cafeazul.es");
  // A purchase that arrived from elsewhere naming the supplier.
  testing::runUntilComplete(fixture.database->purchasesDao().createPurchase(
      {{.productId = std::string("cola"), .quantity = 1, .unitaryPriceBuy = 1250}}, "ana",
      {.supplierId = q("SELECT id FROM suppliers")}));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "suppliers-top-0") == "$1,250.00 (1)"; }));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "suppliers.png");
}

TEST_F(PurchasesScreensTest, ACashierSeesPurchasesAndWasteReadOnly) {
  // Both records are made before the cashier signs in and in the name of ana. The purchase comes
  // first and raises the cola from 0 to 2, so there is stock from which the waste can take one.
  testing::runUntilComplete(fixture.database->purchasesDao().createPurchase(
      {{.productId = std::string("cola"), .quantity = 2, .unitaryPriceBuy = 1}}, "ana", {}));
  testing::runUntilComplete(
      fixture.database->mermasDao().createMerma(StockEntityType::product, "cola", MermaReason::damaged, 1, "ana"));
  fixture.signIn("leo", UserRole::cashier);
  {
    // The block ends the first window and its view before the second pair is built. Inside it the
    // view is declared after the window and so is destroyed first.
    widgettest::TestWindow window(1280, 860);
    Gtk::Window& w = window.window();
    PurchasesView purchases(*fixture.container);
    window.show(purchases);
    widgettest::clickCentre(waitUntilShown(purchases, "table-row-0"));
    waitUntilShown(w, "purchase-detail-item-0");
    // The detail is already shown, but a button could still be added a moment later. Running the
    // pending events first gives the checks for missing buttons their weight.
    widgettest::pump();
    EXPECT_EQ(findByName(w, "purchase-detail-edit"), nullptr);
    EXPECT_EQ(findByName(w, "purchase-detail-delete"), nullptr);
  }
  widgettest::TestWindow window(1280, 860);
  Gtk::Window& w = window.window();
  MermasView mermas(*fixture.container);
  window.show(mermas);
  widgettest::clickCentre(waitUntilShown(mermas, "table-row-0"));
  waitUntilShown(w, "merma-detail");
  // The same precaution for the waste detail: its edit and delete buttons are looked for only
  // after everything pending has been handled.
  widgettest::pump();
  EXPECT_EQ(findByName(w, "merma-detail-edit"), nullptr);
  EXPECT_EQ(findByName(w, "merma-detail-delete"), nullptr);
}

}  // namespace
}  // namespace tarvex
