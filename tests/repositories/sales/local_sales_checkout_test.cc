// SPDX-License-Identifier: MIT
// The checkout through the sales repository: one transaction from the stock
// check to the cart's next pre-sale with its hand-overs, and every refusal
// leaving the database as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/l10n/refusal.h"
#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "repositories/sales/sales_test_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Drives the repository's checkout from a filled cart and reads the outcome back through the DAOs:
// the stored sale, the turn's totals, the emptied cart and the two pre-sales. The refusal tests
// take a text snapshot of the database after arranging the fault and before the checkout, then
// require the same text afterwards and no recorded hand-over. The last test checks that reads give
// back the sales made.
TEST_F(SalesRepositoryTest, CheckoutStoresTheSaleRaisesTheTurnEmptiesTheCartAndGivesItsNextPreSale) {
  const CheckoutResult result = runUntilComplete(sales->checkout(cartCheckout()));

  const Sale sale = runUntilComplete(sales->getSaleById(result.saleId)).value();
  EXPECT_EQ(sale.total, 19.8);
  EXPECT_EQ(sale.servedByUserId, "admin");
  EXPECT_EQ(runUntilComplete(sales->getSaleItems(result.saleId)).size(), 2u);
  // The cart reserved the units; the checkout takes none.
  EXPECT_EQ(stockOf("products", "latte"), 3.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 9.5);
  EXPECT_EQ(stockOf("products", "cookie"), 5.0);
  const WorkingTurn turn = runUntilComplete(f.db().workingTurnsDao().getWorkingTurnById(turnId)).value();
  EXPECT_DOUBLE_EQ(turn.accumulatedSales, 19.8);
  EXPECT_DOUBLE_EQ(turn.taxAmount, 2.7);
  // The result carries what this checkout added to the turn. The turn's own totals are the same
  // numbers here because this is its first sale.
  EXPECT_EQ(result.turnSalesAdded, 19.8);
  EXPECT_EQ(result.turnTaxAdded, 2.7);
  EXPECT_TRUE(runUntilComplete(f.db().cartDao().getCartItemsWithProduct(cartId)).empty());
  const CartInstance cart = runUntilComplete(f.db().cartDao().getCartInstanceById(cartId)).value();
  // The discount belonged to the cart that was paid, so it is cleared and does not carry over to
  // the next customer.
  EXPECT_EQ(cart.discountType, std::nullopt);
  EXPECT_EQ(cart.discountValue, 0.0);
  const PreSale paid = runUntilComplete(f.db().preSalesDao().getPreSaleById(preSaleId)).value();
  EXPECT_EQ(paid.status, PreSaleStatus::paid);
  EXPECT_EQ(paid.saleId, result.saleId);
  // The paid pre-sale is not reused: the result names a new, active one that belongs to the same
  // cart.
  EXPECT_NE(result.preSaleId, preSaleId);
  const PreSale next = runUntilComplete(f.db().preSalesDao().getPreSaleById(result.preSaleId)).value();
  EXPECT_EQ(next.status, PreSaleStatus::active);
  EXPECT_EQ(next.cartInstanceId, cartId);
  // The repository hands the checkout over inside the same job (the turn's raise among it).
  EXPECT_THAT(f.interceptor->methods(), ::testing::Contains("update workingTurn"));
}

TEST_F(SalesRepositoryTest, MissingStockOfARecipeIngredientIsNoStockAndChangesNothing) {
  // The latte's own stock is positive; its milk is not.
  runUntilComplete(f.db().customStatement("UPDATE ingredients SET stock = -0.5 WHERE id = 'milk'"));
  // Taken after the milk is set to -0.5, so that the shortage itself does not count as a change.
  const std::string before = snapshot();
  try {
    runUntilComplete(sales->checkout(cartCheckout()));
    FAIL() << "the checkout went through";
  } catch (const Refusal& refusal) {
    // The kind is compared, not the message, so a change of wording does not break the test.
    EXPECT_EQ(refusal.kind(), RefusalKind::noStock);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(SalesRepositoryTest, APreSaleThatIsMissingOrNotActiveRefusesTheCheckoutAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Checkout&)> prepare;
    const char* message;
  };
  // The cancelled case stays last because nothing undoes it: a case placed after it would start
  // with a pre-sale already cancelled.
  const std::vector<Case> cases{
      {"missing", [](Checkout& c) { c.preSaleId = "gone"; }, "Pre-venta no encontrada: gone"},
      {"cancelled",
       [this](Checkout&) { runUntilComplete(f.db().preSalesDao().markAsCancelled(preSaleId)); },
       "No se puede marcar como pagada una pre-venta en estado cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Checkout checkout = cartCheckout();
    // Preparing comes before the snapshot, so the cancellation is part of the state that must stay
    // as it is.
    c.prepare(checkout);
    const std::string before = snapshot();
    EXPECT_EQ(failureOf([&] { runUntilComplete(sales->checkout(checkout)); }), c.message);
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(SalesRepositoryTest, ReadsPassTheSalesThrough) {
  const std::string first = sellWithoutPreSale();
  // Moves the first sale into the past before the second is made. Two sales stored at the same
  // moment would leave the newest-first order checked below undecided.
  runUntilComplete(f.db().customStatement("UPDATE sales SET created_at = created_at - 60"));
  const std::string second = sellCart();
  const std::vector<Sale> all = waitForEmission(sales->watchAll());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, second);
  EXPECT_EQ(all[1].id, first);
  EXPECT_EQ(runUntilComplete(sales->getTransactions()).size(), 2u);
  EXPECT_EQ(runUntilComplete(sales->getTransactionById(second))->itemCount, 2);
  // An unknown id gives an empty optional and no exception.
  EXPECT_EQ(runUntilComplete(sales->getSaleById("gone")), std::nullopt);
}

}  // namespace
}  // namespace tarvex::testing
