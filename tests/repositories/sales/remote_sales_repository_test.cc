// SPDX-License-Identifier: MIT
// The sales of a client terminal against the real sync server: the checkout,
// the edit and the delete as commands, the reads and reports as the server's
// queries, the replica following by change events.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "repositories/sales/remote_sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;

/// The checkout of "Mesa 1" as the cart passes it: its two coffees, 1 off,
/// paid in cash.
Checkout mesaUno() {
  Checkout checkout;
  // Two at 2.5 make the 5.0 of the line and of the subtotal; less the discount of 1.0 the total is
  // 4.0, and 5.0 paid leaves 1.0 change. The amounts have to agree, since the server refuses a
  // total that does not fit, as the test with 9.0 shows.
  checkout.sale.items = {CheckoutLine{.price = 2.5, .productId = "p1", .quantity = 2, .total = 5.0}};
  checkout.sale.subtotal = 5.0;
  checkout.sale.discount = 1.0;
  checkout.sale.total = 4.0;
  checkout.sale.paymentMethod = "cash";
  checkout.sale.amountPaid = 5.0;
  checkout.sale.change = 1.0;
  checkout.sale.workingTurnId = "t1";
  checkout.sale.servedByUserId = "u-ana";
  // The pre-sale and the cart instance are rows the server already holds. The checkout pays the
  // one and opens the next pre-sale for the other.
  checkout.preSaleId = "ps1";
  checkout.cartInstanceId = "c1";
  return checkout;
}

// Fixture with a server and a client terminal that keeps a replica. The plain count, text and exec
// work on the server's database, while those reached through terminal look at the replica, so a
// test can check both sides of one write.
class RemoteSalesRepositoryTest : public testing::RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    // Taken from the provider and not constructed here, so the tests also cover which repository a
    // client terminal is given. The base SetUp has to come first, as it prepares what the provider
    // reads.
    sales = repository(salesRepositoryProvider);
  }

  /// Sells "Mesa 1" and waits for the sale to reach the replica.
  CheckoutResult sellMesaUno() {
    // Completes with the server's answer, which may be before the replica has the sale; hence the
    // wait that follows.
    const CheckoutResult done = runUntilComplete(sales->checkout(mesaUno()));
    // Waits for exactly one sale, so this helper suits a test whose database holds no other. With
    // a second sale stored the count would be "2" and the wait would run into its five seconds.
    runUntil([&] { return terminal->settled() && terminal->text("SELECT COUNT(*) FROM sales") == "1"; },
             std::chrono::seconds(5), "the sale in the replica");
    return done;
  }

  std::shared_ptr<SalesRepository> sales;
};

TEST_F(RemoteSalesRepositoryTest, CheckoutStoresOneSaleOnTheServerWhichTheReadsAnswer) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteSalesRepository>(sales), nullptr);
  // Starts collecting before anything is sold, so the first value is the empty list and the sale
  // shows up as the second.
  auto all = record(sales->watchAll());
  EXPECT_TRUE(awaitValue(all).empty());

  const CheckoutResult done = sellMesaUno();
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(text("SELECT id || ' ' || total || ' ' || payment_method FROM sales"), done.saleId + " 4.0 cash");
  EXPECT_EQ(text("SELECT status || ' ' || sale_id FROM pre_sales WHERE id = 'ps1'"), "paid " + done.saleId);
  // The id in the result is not the pre-sale just paid but the new active one that takes its
  // place.
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = '" + done.preSaleId + "'"), "active");
  EXPECT_EQ(count("cart_items"), 0);
  EXPECT_EQ(terminal->text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "paid");

  // Makes the live queries run again; the second value awaited below comes from this.
  rerunLiveQueries();
  ASSERT_EQ(awaitValue(all, 2).size(), 1u);
  EXPECT_EQ(all->at(1).front().id, done.saleId);

  const std::optional<Sale> sale = runUntilComplete(sales->getSaleById(done.saleId));
  ASSERT_TRUE(sale.has_value());
  EXPECT_EQ(sale->total, 4.0);
  const std::vector<SaleItem> lines = runUntilComplete(sales->getSaleItems(done.saleId));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().quantity, 2);

  const std::optional<TransactionItem> byId = runUntilComplete(sales->getTransactionById(done.saleId));
  ASSERT_TRUE(byId.has_value());
  // Counts lines and not units: the two coffees are one line, so the count is 1 while the quantity
  // is 2.
  EXPECT_EQ(byId->itemCount, 1);
  // A single transaction read by its id comes without the serving user, unlike the rows of the
  // list below.
  EXPECT_FALSE(byId->user.has_value());

  // The server's transaction rows carry the serving user without a password.
  const std::vector<TransactionItem> transactions = runUntilComplete(sales->getTransactions());
  ASSERT_EQ(transactions.size(), 1u);
  ASSERT_TRUE(transactions.front().user.has_value());
  EXPECT_EQ(transactions.front().user->name, "ana");
  EXPECT_EQ(transactions.front().user->password, "");
  EXPECT_EQ(transactions.front().itemCount, 1);

  // An unknown id is answered with an empty optional and is not a failure.
  EXPECT_FALSE(runUntilComplete(sales->getSaleById("s-unknown")).has_value());
  EXPECT_FALSE(runUntilComplete(sales->getTransactionById("s-unknown")).has_value());
}

TEST_F(RemoteSalesRepositoryTest, ARefusedCheckoutFailsWithTheServersMessageAndStoresNothing) {
  Checkout closedTurn = mesaUno();
  closedTurn.sale.workingTurnId = "t0";
  Checkout wrongTotal = mesaUno();
  // The lines and the discount still give 4.0, so a total of 9.0 contradicts them.
  wrongTotal.sale.total = 9.0;
  Checkout unknownPreSale = mesaUno();
  unknownPreSale.preSaleId = "ps-unknown";

  for (const Checkout& checkout : {closedTurn, wrongTotal, unknownPreSale}) {
    const std::string failure = failureOf([&] { runUntilComplete(sales->checkout(checkout)); });
    // The first comparison catches a checkout that went through, the second a general text in
    // place of the server's reason. The exact wording is left open.
    EXPECT_NE(failure, "no failure");
    EXPECT_NE(failure, "checkout failed") << "the server's own message";
  }
  // Checked once after all three attempts: no sale, the pre-sale still active and the cart row
  // still there, so none of them left a part of its work behind.
  EXPECT_EQ(count("sales"), 0);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "active");
  EXPECT_EQ(count("cart_items"), 1);
}

// The paid cart on a client: the open turn asked for when the sale names
// none, then the one checkout command; the server's stock refusal is the
// cashier's "no stock", and the kitchen lines are left to the cart.
TEST_F(RemoteSalesRepositoryTest, SellingACartIsOneCheckoutCommandInTheOpenTurn) {
  CartSale paid{.checkout = mesaUno(),
                .kitchenLines = {CartSaleKitchenLine{.cartItemId = "line", .productId = "p1", .quantity = 2,
                                                     .areaId = "barra"}}};
  // With no turn named, the repository has to find the open one itself; "t1" in the result shows
  // that it did.
  paid.checkout.sale.workingTurnId.clear();
  exec("UPDATE products SET stock = -1 WHERE id = 'p1'");
  // Caught by hand because the test needs the kind of the refusal and not its text. An exception
  // of another type is not caught here and fails the test.
  try {
    runUntilComplete(sales->sellCart(paid));
    ADD_FAILURE() << "sold without stock";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.kind(), RefusalKind::noStock);
  }
  EXPECT_EQ(count("sales"), 0);
  exec("UPDATE products SET stock = 10 WHERE id = 'p1'");

  // The same cart with the same ids is sold again. This works because the refused attempt neither
  // paid the pre-sale nor stored a sale.
  const CartSaleResult sold = runUntilComplete(sales->sellCart(paid));
  EXPECT_EQ(sold.workingTurnId, "t1");
  EXPECT_EQ(text("SELECT working_turn_id || ' ' || id FROM sales"), "t1 " + sold.checkout.saleId);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "paid");
  // The cart instance goes on with a new active pre-sale, and its id is the one the result
  // carries.
  EXPECT_EQ(text("SELECT id FROM pre_sales WHERE cart_instance_id = 'c1' AND status = 'active'"),
            sold.checkout.preSaleId);
  ASSERT_EQ(sold.kitchen.size(), 1u);
  EXPECT_EQ(sold.kitchen[0].fate, KitchenLineFate::left);
  EXPECT_EQ(sold.kitchen[0].line, paid.kitchenLines[0]);
  // These parts of the result stay empty on a client; the server has made the changes and the
  // replica learns of them by its own way.
  EXPECT_FALSE(sold.turn || sold.soldPreSale || sold.nextPreSale);
  EXPECT_EQ(count("comandas"), 0);
}

TEST_F(RemoteSalesRepositoryTest, EditAndDeleteAreProtectedWritesJustifiedByTheirReason) {
  const CheckoutResult done = sellMesaUno();
  const std::vector<SaleItem> lines = runUntilComplete(sales->getSaleItems(done.saleId));
  ASSERT_EQ(lines.size(), 1u);

  // The lines are the stored ones, and 5.0 less the fixed 1.0 is the 4.0 paid, so apart from the
  // blank reason the request is a valid one.
  SaleEditRequest edit{.saleId = done.saleId,
                       .items = {SaleEditItemDraft{.saleItemId = lines.front().id,
                                                   .productId = "p1",
                                                   .quantity = 2,
                                                   .price = 2.5}},
                       .discountType = DiscountType::fixed,
                       .discountValue = 1.0,
                       .discount = 1.0,
                       .amountPaid = 4.0,
                       .paymentMethod = "house",
                       .reason = "  "};
  // A refused edit is thrown, with the "Bad state: " of a state error in front of the message. A
  // refused deletion further down comes back as an unsuccessful result with the bare message, so
  // callers must handle the two differently.
  EXPECT_EQ(failureOf([&] { runUntilComplete(sales->editSale(edit)); }), "Bad state: Motivo obligatorio");
  EXPECT_EQ(text("SELECT payment_method FROM sales"), "cash");

  edit.reason = "Cobro equivocado";
  runUntilComplete(sales->editSale(edit));
  EXPECT_EQ(text("SELECT payment_method FROM sales"), "house");
  EXPECT_EQ(text("SELECT reason FROM audit_logs WHERE entity_type = 'sale' AND action = 'update'"), "Cobro equivocado");

  const CommandResult unjustified = runUntilComplete(sales->deleteById(done.saleId));
  EXPECT_FALSE(unjustified.success);
  EXPECT_EQ(unjustified.errorMessage, "Motivo obligatorio");
  EXPECT_EQ(count("sales"), 1);

  const CommandResult deleted = runUntilComplete(sales->deleteById(done.saleId, "Venta duplicada"));
  ASSERT_TRUE(deleted.success) << deleted.errorMessage.value_or("");
  EXPECT_EQ(count("sales"), 0);
  // The stock was 10 after the sale, and the deletion adds the two units back.
  EXPECT_EQ(text("SELECT stock FROM products WHERE id = 'p1'"), "12.0") << "the two coffees back in stock";
}

TEST_F(RemoteSalesRepositoryTest, ReportsAreTheServersLiveQueriesAndFollowItsSales) {
  const auto turn = record(sales->watchZReport("t1"));
  // Before the first sale the report equals a default one: a turn without sales still gives a
  // value.
  EXPECT_EQ(awaitValue(turn), ZReport{});

  sellMesaUno();
  rerunLiveQueries();
  const ZReport& z = awaitValue(turn, 2);
  // The total is the 4.0 after the discount. One sale with two units gives a count of 1 and an
  // items quantity of 2.
  EXPECT_EQ(z.total, 4.0);
  EXPECT_EQ(z.count, 1);
  EXPECT_EQ(z.itemsQuantity, 2);
  EXPECT_EQ(z.byMethod, (std::map<std::string, double>{{"cash", 4.0}}));

  const DateTime now = DateTime::now();
  // One day is 86,400,000 milliseconds. A day on each side of now keeps the sale well inside the
  // range, however long the test runs.
  const auto yesterday = std::optional(DateTime::fromMilliseconds(now.millisecondsSinceEpoch() - 86'400'000));
  const auto tomorrow = std::optional(DateTime::fromMilliseconds(now.millisecondsSinceEpoch() + 86'400'000));
  // An empty optional stands for a bound that is not set, so a query given two of them covers the
  // whole time.
  const std::optional<DateTime> open;

  EXPECT_EQ(waitForEmission(sales->watchSalesSummary(yesterday, tomorrow)).count, 1);
  // Without a lower bound but ending yesterday, the range leaves out the sale made just now.
  EXPECT_EQ(waitForEmission(sales->watchSalesSummary(std::nullopt, yesterday)).count, 0);
  const std::vector<TransactionItem> inCash =
      waitForEmission(sales->watchTransactions({.paymentMethod = "cash", .searchQuery = std::nullopt}));
  ASSERT_EQ(inCash.size(), 1u);
  EXPECT_EQ(inCash.front().user->id, "u-ana");
  EXPECT_TRUE(waitForEmission(sales->watchTransactions({.paymentMethod = "house"})).empty());
  EXPECT_EQ(waitForEmission(sales->watchTransactionsSummary({.userId = "u-ana"})).totalSales, 4.0);

  const std::vector<SalesDayTotal> days = waitForEmission(sales->watchSalesByDay(open, open));
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days.front().total, 4.0);
  EXPECT_EQ(waitForEmission(sales->watchSalesByTurn(open, open)).size(), 1u);
  EXPECT_EQ(waitForEmission(sales->watchSalesByWeekday(open, open)).size(), 1u);
  EXPECT_EQ(waitForEmission(sales->watchSalesGrowth(yesterday, tomorrow, std::nullopt)).current, 4.0);
  const CustomerStats customers = waitForEmission(sales->watchCustomerStats(open, open));
  EXPECT_EQ(customers.totalSales, 1);
  // The sale names no customer. It still counts in the statistics, but it cannot appear in the
  // list of top customers below, which is therefore empty.
  EXPECT_EQ(customers.salesWithoutCustomer, 1);
  EXPECT_TRUE(waitForEmission(sales->watchTopCustomers(open, open, 10)).empty());
  const std::vector<TopProduct> top = waitForEmission(sales->watchTopProducts(open, open, 10));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top.front().productId, "p1");
  EXPECT_EQ(top.front().quantity, 2);
  EXPECT_EQ(waitForEmission(sales->watchProfitReport(open, open)).count, 1);
  EXPECT_EQ(waitForEmission(sales->watchProfitByDay(open, open)).size(), 1u);
  const std::vector<DeadStockProduct> dead = waitForEmission(sales->watchDeadStock(yesterday, tomorrow));
  // Product "p1" was sold within the range, which leaves "p2" as the one without a sale.
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead.front().productId, "p2");
  EXPECT_EQ(waitForEmission(sales->watchInventoryValuation()).ingredientsValue, 20.0);
}

TEST_F(RemoteSalesRepositoryTest, TheTransactionsListIsReadInPagesFromTheReplicaAndANewSaleRenewsTheFirstPage) {
  // Five earlier sales a minute apart, "old5" the newest, two of them by
  // card: on the server and, as synced before, in the replica.
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    // Created 600 seconds ago plus one minute per number: "old1" is 540 seconds old and "old5"
    // 300. All lie in the past, so a sale made during the test is newer than any of them. Even
    // numbers are paid by card, odd ones in cash.
    const std::string sale =
        "INSERT INTO sales (id, total, amount_paid, \"change\", working_turn_id, payment_method, "
        "served_by_user_id, created_at) VALUES ('old" + n + "', " + n + ", " + n + ", 0, 't1', '" +
        (i % 2 == 0 ? "card" : "cash") + "', 'u-ana', CAST(strftime('%s', 'now') AS INTEGER) - 600 + " + n + " * 60)";
    exec(sale);
    // The same row is put into the replica by hand, because the pages are read from there and not
    // from the server.
    runUntilComplete(terminal->database->customStatement(sale));
  }
  using Ids = std::vector<std::string>;
  auto ids = [](const TransactionsListPage& page) {
    Ids out;
    for (const TransactionItem& item : page.items) out.push_back(item.sale.id);
    return out;
  };

  const auto first = record(sales->watchTransactionsFirstPage({}, 2));
  const TransactionsListPage opened = awaitValue(first);
  EXPECT_EQ(ids(opened), (Ids{"old5", "old4"}));
  // The page carries one key for each of its rows, and next tells where the following page begins.
  ASSERT_EQ(opened.keys.size(), 2u);
  ASSERT_TRUE(opened.next.has_value());
  EXPECT_EQ(opened.items.front().user->name, "ana");
  const TransactionsListPage second = runUntilComplete(sales->getTransactionsPage({}, *opened.next, 2));
  EXPECT_EQ(ids(second), (Ids{"old3", "old2"}));
  const TransactionsListPage last = runUntilComplete(sales->getTransactionsPage({}, *second.next, 2));
  EXPECT_EQ(ids(last), (Ids{"old1"}));
  // Five rows in pages of two give 2, 2 and 1. The missing next marks the end, so a caller stops
  // there without asking for an empty page.
  EXPECT_FALSE(last.next.has_value());
  const TransactionsListPage cash = waitForEmission(sales->watchTransactionsFirstPage({.paymentMethod = "cash"}, 1));
  EXPECT_EQ(ids(cash), (Ids{"old5"}));
  // The filter has to be passed again with the key, as it was for the first page. The page size
  // may differ: one row first, then up to five, of which two are left.
  EXPECT_EQ(ids(runUntilComplete(sales->getTransactionsPage({.paymentMethod = "cash"}, *cash.next, 5))),
            (Ids{"old3", "old1"}));

  // The server's new sale reaches the replica as change events: a new first
  // page of the same size, and the rows after the old one are read on from
  // its key.
  const CheckoutResult done = runUntilComplete(sales->checkout(mesaUno()));
  // No rerun is asked for here, unlike in the tests on the server's queries: the first page
  // watches the replica and renews itself when the sale arrives.
  const TransactionsListPage& renewed = awaitValue(first, 2);
  EXPECT_EQ(ids(renewed), (Ids{done.saleId, "old5"}));
  // The new sale has pushed "old4" off the first page. Reading on from the renewed key starts with
  // it, whereas the key of the old first page would go on at "old3" and miss it.
  EXPECT_EQ(ids(runUntilComplete(sales->getTransactionsPage({}, *renewed.next, 2))), (Ids{"old4", "old3"}));
}

}  // namespace
}  // namespace tarvex
