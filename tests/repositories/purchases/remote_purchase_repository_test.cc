// SPDX-License-Identifier: MIT
// Purchases in client mode over the real sync server: recorded and edited by
// the server's own actions, so the server's stock moves; read by its queries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/purchases/remote_purchase_repository.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

std::vector<std::string> idsOf(const std::vector<Purchase>& purchases) {
  std::vector<std::string> ids;
  for (const Purchase& purchase : purchases) ids.push_back(purchase.id);
  return ids;
}

// A fixed 24 hours back, far enough from now that a purchase recorded during the test falls
// clearly after it.
DateTime yesterday() { return DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() - 24 * 3600); }

// Purchases are recorded through the terminal's repository and checked in the server's tables.
// stocks() gives the levels of p1, p2 and i1 in that order; they start at 10.0/5.0/20.0, and p2 is
// in no purchase here, so its 5.0 should not move.
class RemotePurchaseRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<PurchaseRepository> purchases() { return repository(purchaseRepositoryProvider); }

  /// Two coffees at 1.50 and three kilos of bread at 2.00, with notes.
  std::string recordInvoice() {
    // The total is 2 x 1.5 + 3 x 2 = 9, and the stocks become 12.0/5.0/23.0. The other tests start
    // from these numbers.
    const std::vector<PurchaseItemInput> lines = {{.productId = "p1", .quantity = 2, .unitaryPriceBuy = 1.5},
                                                  {.ingredientId = "i1", .quantity = 3, .unitaryPriceBuy = 2}};
    return runUntilComplete(purchases()->createPurchase(lines, std::string("factura 12"), "u-ana", std::string("t1")));
  }
};

TEST_F(RemotePurchaseRepositoryTest, ARecordedPurchaseRaisesTheServersStockAndIsReadBack) {
  // Makes sure the provider chose the client-mode repository; otherwise the test could pass
  // without using the server.
  ASSERT_NE(std::dynamic_pointer_cast<RemotePurchaseRepository>(purchases()), nullptr);
  auto all = record(purchases()->watchAll());
  EXPECT_TRUE(awaitValue(all).empty());

  const std::string id = recordInvoice();
  EXPECT_EQ(stocks(), "12.0/5.0/23.0");
  // A NULL joined with || turns the whole text NULL, so the missing supplier is replaced by a
  // word.
  EXPECT_EQ(text("SELECT total || ' ' || notes || ' ' || user_id || ' ' || working_turn_id || ' ' || "
                 "IFNULL(supplier_id, 'none') FROM purchases WHERE id = '" + id + "'"),
            "9.0 factura 12 u-ana t1 none");
  // Recording also sets the product's buying price to that of its line.
  EXPECT_EQ(text("SELECT unitary_price_buy FROM products WHERE id = 'p1'"), "1.5");

  rerunLiveQueries();
  // The first list was the empty one awaited above; this is the second, after the rerun.
  EXPECT_EQ(idsOf(awaitValue(all, 2)), std::vector<std::string>{id});
  EXPECT_EQ(idsOf(runUntilComplete(purchases()->getAll())), std::vector<std::string>{id});

  const std::optional<PurchaseWithItems> found = runUntilComplete(purchases()->getPurchaseWithItems(id));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->purchase.id, id);
  EXPECT_DOUBLE_EQ(found->purchase.total, 9.0);
  ASSERT_EQ(found->items.size(), 2u);
  double itemsTotal = 0;
  for (const PurchaseItem& item : found->items) itemsTotal += item.total;
  EXPECT_DOUBLE_EQ(itemsTotal, 9.0);
  EXPECT_FALSE(runUntilComplete(purchases()->getPurchaseWithItems("pu-unknown")).has_value());
}

TEST_F(RemotePurchaseRepositoryTest, TheFilteredListIsTheServersAnswerToEachFilter) {
  const std::string id = recordInvoice();
  struct Case {
    const char* name;
    PurchaseFilter filter;
    std::vector<std::string> ids;
  };
  // One purchase, made just now, is tried against each filter by itself. With yesterday as the end
  // it falls outside, and with yesterday as the start it falls inside.
  const std::vector<Case> cases = {
      {"no filter", {}, {id}},
      {"notes text", {.searchQuery = "factura"}, {id}},
      {"other text", {.searchQuery = "albarán"}, {}},
      {"its user", {.userId = std::string("u-ana")}, {id}},
      {"other user", {.userId = std::string("u-luis")}, {}},
      {"ended before", {.endDate = yesterday()}, {}},
      {"started before", {.startDate = yesterday()}, {id}},
  };
  for (const Case& c : cases) {
    auto lists = record(purchases()->watchAllPurchases(c.filter));
    EXPECT_EQ(idsOf(awaitValue(lists)), c.ids) << c.name;
  }
}

TEST_F(RemotePurchaseRepositoryTest, EditingMovesTheStockByTheDifferenceAndNeedsAReason) {
  const std::string id = recordInvoice();
  // One coffee instead of two, and the bread line left out altogether.
  const std::vector<PurchaseItemInput> fewer = {{.productId = "p1", .quantity = 1, .unitaryPriceBuy = 1.5}};

  // A refused edit is thrown, with a prefix before the server's text, while a refused delete comes
  // back as a result carrying the bare text.
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases()->updatePurchase(id, fewer, std::nullopt, "  ")); }),
            "Bad state: Motivo obligatorio");  // the server's text of a refused protected action
  EXPECT_EQ(stocks(), "12.0/5.0/23.0");

  runUntilComplete(purchases()->updatePurchase(id, fewer, std::string("corregida"), "Factura mal leída"));
  // One coffee goes back out, 12 to 11, and the dropped bread line takes its 3 with it, 23 to 20.
  EXPECT_EQ(stocks(), "11.0/5.0/20.0");
  EXPECT_EQ(text("SELECT total || ' ' || notes FROM purchases WHERE id = '" + id + "'"), "1.5 corregida");
  EXPECT_EQ(count("purchase_items"), 1);
}

TEST_F(RemotePurchaseRepositoryTest, ADeleteNeedsAReasonAndThenTakesTheStockBackOut) {
  const std::string id = recordInvoice();
  // The blank reason is refused by a failed result, and the purchase and its stock stay as they
  // were.
  const CommandResult blank = runUntilComplete(purchases()->deleteById(id, "  "));
  EXPECT_FALSE(blank.success);
  EXPECT_EQ(blank.errorMessage, "Motivo obligatorio");
  EXPECT_EQ(count("purchases"), 1);
  EXPECT_EQ(stocks(), "12.0/5.0/23.0");

  const CommandResult done = runUntilComplete(purchases()->deleteById(id, "Factura duplicada"));
  ASSERT_TRUE(done.success) << done.errorMessage.value_or("");
  EXPECT_EQ(count("purchases"), 0);
  EXPECT_EQ(count("purchase_items"), 0);
  // Back to the starting levels, for the product and the ingredient alike.
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");
}

// Stock of the purchase already sold: the deletion is a refused result and
// nothing changes on the server.
TEST_F(RemotePurchaseRepositoryTest, ADeleteOfStockAlreadyUsedIsRefusedAndChangesNothing) {
  const std::string id = recordInvoice();
  // Changed directly on the server: with 1 coffee left, the 2 of the purchase cannot be taken out.
  exec("UPDATE products SET stock = 1 WHERE id = 'p1'");
  const CommandResult result = runUntilComplete(purchases()->deleteById(id, "Factura duplicada"));
  EXPECT_FALSE(result.success);
  // Looks for the text inside the message, so anything placed around it does not matter.
  EXPECT_NE(result.errorMessage.value_or("").find("Stock insuficiente para revertir el producto p1"), std::string::npos)
      << result.errorMessage.value_or("");
  EXPECT_EQ(count("purchases"), 1);
  // The bread stays at 23.0 although its 3 could have been taken back, so the refusal covers the
  // whole purchase.
  EXPECT_EQ(stocks(), "1.0/5.0/23.0");
}

TEST_F(RemotePurchaseRepositoryTest, ACorrectionKeepsTheSupplier) {
  const std::string id = recordInvoice();
  // Set by SQL because neither createPurchase nor updatePurchase takes a supplier, and the
  // correction has to keep a value it is never given.
  exec("UPDATE purchases SET supplier_id = 'sup-9' WHERE id = '" + id + "'");
  runUntilComplete(purchases()->updatePurchase(id, {{.productId = "p1", .quantity = 1, .unitaryPriceBuy = 1.5}},
                                               std::nullopt, "Factura mal leída"));
  EXPECT_EQ(text("SELECT supplier_id FROM purchases WHERE id = '" + id + "'"), "sup-9");
}

}  // namespace
}  // namespace tarvex
