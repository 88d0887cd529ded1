// SPDX-License-Identifier: MIT
// The sale of a paid cart as one worker job: the open turn found, the
// pre-sale and the stock checked, the kitchen lines sent, the customer
// forgotten and the rows the hand-overs need answered; a refusal stores
// nothing, and a kitchen line that fails leaves the sale standing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/async/worker.h"
#include "core/l10n/refusal.h"
#include "data/daos/cart_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/tables/areas.h"
#include "network/providers/sync_write_interceptor.h"
#include "repositories/sales/local_sales_repository.h"
#include "repositories/sales/sales_test_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Sells a paid cart through sellCart and checks the sale together with the fate of every kitchen
// line. SetUp adds a kitchen area to the inherited cart and notes the id of each cart line by
// product; kitchenLine and paidCart build the input from these. The tests cover a sale with three
// different kitchen outcomes, a kitchen write that fails by itself, and refusals compared against
// a snapshot of the database.
class CartSaleTest : public SalesRepositoryTest {
 protected:
  void SetUp() override {
    SalesRepositoryTest::SetUp();
    runUntilComplete(f.db().areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
    // Keyed by product, which fits a cart with one line per product; with two lines of the same
    // product the later would replace the earlier.
    for (const CartItemWithProduct& line : runUntilComplete(f.db().cartDao().getCartItemsWithProduct(cartId))) {
      lineIds[line.product.id] = line.item.id;
    }
  }

  CartSaleKitchenLine kitchenLine(const std::string& product, std::int64_t quantity, std::string area = "kitchen") {
    // at() throws for a product that is not in the cart, so a mistyped name cannot slip through as
    // an empty line id.
    return {.cartItemId = lineIds.at(product), .productId = product, .quantity = quantity, .areaId = std::move(area)};
  }
  CartSale paidCart(std::vector<CartSaleKitchenLine> kitchen = {}) {
    CartSale sale{.checkout = cartCheckout(), .kitchenLines = std::move(kitchen)};
    // Emptied so that the sale has to find the open turn itself; a turn id left in place would
    // hide a failure to look it up.
    sale.checkout.sale.workingTurnId.clear();
    return sale;
  }
  std::string selectedCustomer() {
    const CartInstance cart = runUntilComplete(f.db().cartDao().getCartInstanceById(cartId)).value();
    // A cart without a customer reads as "none", which lets the cleared state be compared as plain
    // text.
    return cart.selectedCustomerId.value_or("none");
  }

  std::map<std::string, std::string> lineIds;
};

TEST_F(CartSaleTest, OneJobSellsInTheOpenTurnSendsTheKitchenLinesAndAnswersTheRowsToHandOver) {
  // A customer is chosen first, because otherwise finding "none" after the sale would prove
  // nothing.
  runUntilComplete(f.db().cartDao().updateCartInstanceCustomer(cartId, std::string("c-1"), std::string("Rosa")));
  // The cookie's line already waits in the kitchen for the latte.
  const std::string waiting = runUntilComplete(f.db().comandasDao().createComanda(
      "kitchen", {ComandaItemInput{.cartItemId = lineIds.at("cookie"), .productId = "cookie", .quantity = 3}},
      preSaleId, ComandaStatus::bloqueado, turnId, {.dependsOnProductId = std::string("latte")}));

  // Through the process's interceptor, which hands the sale over inside its job.
  LocalSalesRepository production(std::shared_ptr<SalesDao>(f.database, &f.db().salesDao()),
                                  std::make_shared<SyncWriteInterceptor>(*f.container),
                                  [] { return UserViewModel{.id = "admin", .name = "Admin", .role = UserRole::admin}; });
  // The counter covers the whole process, so it is read right before the sale and compared right
  // after it, ahead of the reads further down.
  const std::uint64_t jobsBefore = Worker::jobsSent();
  // One line for each outcome: an area that does not exist, a latte with no order yet, and a
  // cookie whose order already waits.
  const CartSaleResult sold = runUntilComplete(production.sellCart(
      paidCart({kitchenLine("latte", 2, "gone"), kitchenLine("latte", 2), kitchenLine("cookie", 3)})));
  EXPECT_EQ(Worker::jobsSent() - jobsBefore, 1u);

  EXPECT_EQ(sold.workingTurnId, turnId);
  EXPECT_EQ(runUntilComplete(sales->getSaleById(sold.checkout.saleId))->workingTurnId, turnId);
  ASSERT_TRUE(sold.turn);
  EXPECT_DOUBLE_EQ(sold.turn->accumulatedSales, 19.8);
  // Both pre-sales are asserted here because the checks below dereference them: the one just paid,
  // tied to the sale, and the active one that follows it.
  ASSERT_TRUE(sold.soldPreSale && sold.nextPreSale);
  EXPECT_EQ(sold.soldPreSale->status, PreSaleStatus::paid);
  EXPECT_EQ(sold.soldPreSale->saleId, sold.checkout.saleId);
  EXPECT_EQ(sold.nextPreSale->id, sold.checkout.preSaleId);
  EXPECT_EQ(sold.nextPreSale->status, PreSaleStatus::active);
  EXPECT_EQ(selectedCustomer(), "none");
  EXPECT_TRUE(runUntilComplete(f.db().cartDao().getCartItemsWithProduct(cartId)).empty());

  // The outcomes come back in the order the lines were given, so the indexes below match the call
  // above.
  ASSERT_EQ(sold.kitchen.size(), 3u);
  // An unknown area costs only its own line; the sale and the two lines after it go ahead.
  EXPECT_EQ(sold.kitchen[0].fate, KitchenLineFate::areaGone);
  EXPECT_EQ(sold.kitchen[1].fate, KitchenLineFate::created);
  ASSERT_TRUE(sold.kitchen[1].order);
  EXPECT_EQ(sold.kitchen[1].order->status, ComandaStatus::pendiente);
  EXPECT_EQ(sold.kitchen[1].order->preSaleId, preSaleId);
  ASSERT_EQ(sold.kitchen[1].orderItems.size(), 1u);
  EXPECT_EQ(sold.kitchen[1].orderItems[0].cartItemId, lineIds.at("latte"));
  EXPECT_EQ(sold.kitchen[1].orderItems[0].quantity, 2);
  // The cookie gets no second order. The one that was blocked waiting for the latte is released,
  // going from bloqueado to pendiente, and its id is reported.
  EXPECT_EQ(sold.kitchen[2].fate, KitchenLineFate::sent);
  EXPECT_EQ(sold.kitchen[2].sentOrderIds, std::vector<std::string>{waiting});
  EXPECT_EQ(runUntilComplete(f.db().comandasDao().getComandaById(waiting))->status, ComandaStatus::pendiente);
  // The waiting cookie order and the new latte order make two; the line for the missing area added
  // none.
  EXPECT_EQ(runUntilComplete(f.db().comandasDao().getComandasByPreSaleId(preSaleId)).size(), 2u);
  // The repository used here was built with an interceptor of its own, so the fixture's must have
  // recorded nothing.
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(CartSaleTest, AKitchenOrderThatCannotBeWrittenIsUndoneAloneAndTheSaleStands) {
  // The trigger hits the insert of the order's items, not of the order itself. The empty list
  // checked below therefore shows that no order is left behind without its items.
  runUntilComplete(f.db().customStatement(
      "CREATE TRIGGER kitchen_offline BEFORE INSERT ON comanda_items BEGIN SELECT RAISE(ABORT, 'kitchen offline'); END"));
  const CartSaleResult sold = runUntilComplete(sales->sellCart(paidCart({kitchenLine("latte", 2)})));
  ASSERT_EQ(sold.kitchen.size(), 1u);
  EXPECT_EQ(sold.kitchen[0].fate, KitchenLineFate::failed);
  // The database's own message is kept in the line's result, since no exception reaches the caller
  // to explain the failure.
  EXPECT_NE(sold.kitchen[0].error.find("kitchen offline"), std::string::npos);
  EXPECT_TRUE(runUntilComplete(f.db().comandasDao().getComandasByPreSaleId(preSaleId)).empty());
  EXPECT_TRUE(runUntilComplete(sales->getSaleById(sold.checkout.saleId)));
  EXPECT_EQ(runUntilComplete(f.db().preSalesDao().getPreSaleById(preSaleId))->status, PreSaleStatus::paid);
}

// What the cashier is refused, in the order the checks run: the turn, the
// pre-sale, then the stock.
TEST_F(CartSaleTest, RefusalsComeInOrderAndStoreNothing) {
  // Turns the outcome into a short text so the cases can sit in a table. Only Refusal is caught:
  // any other exception escapes and fails the test instead of passing for a refusal.
  auto refusalOf = [&](CartSale sale) -> std::string {
    try {
      runUntilComplete(sales->sellCart(std::move(sale)));
    } catch (const Refusal& refusal) {
      return refusal.kind() == RefusalKind::noOpenWorkingTurn ? "no open turn"
             : refusal.kind() == RefusalKind::noStock         ? "no stock"
                                                              : std::string(refusalKindName(refusal.kind()));
    }
    return "sold";
  };
  struct Case {
    const char* name;
    std::vector<std::string> arrange;
    std::function<void(CartSale&)> change;
    std::string refusal;
  };
  // The third case breaks two rules at once, a paid pre-sale and a cookie stock of -1. The answer
  // preSaleNotPayable shows that the pre-sale is checked before the stock.
  const std::vector<Case> cases{
      {"no open turn", {"UPDATE working_turns SET end_time = start_time"}, [](CartSale&) {}, "no open turn"},
      {"the pre-sale gone", {}, [](CartSale& s) { s.checkout.preSaleId = "gone"; }, "preSaleNotFound"},
      {"the pre-sale paid before the stock",
       {"UPDATE pre_sales SET status = 'paid'", "UPDATE products SET stock = -1 WHERE id = 'cookie'"},
       [](CartSale&) {}, "preSaleNotPayable"},
      {"an ingredient short", {"UPDATE ingredients SET stock = -0.5 WHERE id = 'milk'"}, [](CartSale&) {},
       "no stock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arrangement runs before the snapshot, so the comparison sees only what the refused sale
    // might have changed.
    for (const std::string& sql : c.arrange) runUntilComplete(f.db().customStatement(sql));
    const std::string before = snapshot();
    CartSale sale = paidCart({kitchenLine("latte", 2)});
    c.change(sale);
    EXPECT_EQ(refusalOf(std::move(sale)), c.refusal);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(runUntilComplete(f.db().comandasDao().getComandasByPreSaleId(preSaleId)).empty());
    // Undoes every arrangement above, whichever case ran, so that each starts from the same state.
    // A new case that changes something else needs its reset added here.
    runUntilComplete(f.db().customStatement(
        "UPDATE working_turns SET end_time = NULL; UPDATE pre_sales SET status = 'active'; "
        "UPDATE products SET stock = 5 WHERE id = 'cookie'; UPDATE ingredients SET stock = 9.5 WHERE id = 'milk'"));
  }
  // The same cart sells once the data is restored, so the refusals came from the arranged faults
  // and not from the cart.
  EXPECT_EQ(refusalOf(paidCart()), "sold");
}

}  // namespace
}  // namespace tarvex::testing
