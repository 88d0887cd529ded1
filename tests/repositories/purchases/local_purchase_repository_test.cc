// SPDX-License-Identifier: MIT
// Purchases through their repository over a real database file: recording
// (anyone), editing and deleting (administrators only), what reaches the
// interceptor and when, and the stock refusals passing through unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/state_error.h"
#include "core/l10n/refusal.h"
#include "data/daos/purchases_dao.h"
#include "data/enums/enum_support.h"
#include "repositories/purchases/local_purchase_repository.h"
#include "repositories/purchases/purchase_repository_provider.h"
#include "repositories/support/stock_repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Compared with the whole text failureOf returns, so a failure for another reason does not pass as
// the role refusal.
constexpr const char* kAdminOnly = "Solo administrador puede modificar registros protegidos";

// Builds a line that names a product and no ingredient, so its quantity goes to the product's
// stock.
PurchaseItemInput ofProduct(const std::string& id, double quantity, double price) {
  return {.productId = id, .quantity = quantity, .unitaryPriceBuy = price};
}
// The counterpart for an ingredient. A line naming both is written out by hand where a test needs
// it.
PurchaseItemInput ofIngredient(const std::string& id, double quantity, double price) {
  return {.ingredientId = id, .quantity = quantity, .unitaryPriceBuy = price};
}

// Writes go through the repository the provider hands out, and checks read the database through
// the DAO or the stock helpers, so a mistake in the repository's own reads cannot hide one in its
// writes. The fixture's interceptor keeps the calls handed to it in order; a test that prepares
// data through the repository clears it before the step it examines.
class LocalPurchaseRepositoryTest : public ::testing::Test, public testing::StockRepositoryFixture {
 protected:
  // These ids serve as the user ids of the recorded purchases. Which role is acting is a separate
  // matter, set by signIn in the tests that depend on it.
  LocalPurchaseRepositoryTest() {
    addUser("admin", UserRole::admin);
    addUser("cashier", UserRole::cashier);
  }
  std::shared_ptr<PurchaseRepository> purchases() { return read(purchaseRepositoryProvider); }
  // Goes straight to the DAO and gives an empty optional once the purchase is gone, which lets
  // tests compare whole snapshots taken before and after a refusal.
  std::optional<PurchaseWithItems> stored(const std::string& id) {
    return runUntilComplete(db().purchasesDao().getPurchaseWithItems(id));
  }
};

TEST_F(LocalPurchaseRepositoryTest, RecordingRaisesStockWithoutSupplierAndHandsOverThePurchaseAsStored) {
  signIn(UserRole::cashier, "cashier");  // no role check for recording
  // Starts at 1 so that the expected 3 proves the purchase adds to the stock instead of replacing
  // it.
  const std::string coffee = product(1.0);
  const std::string milk = ingredient(0.0);
  const std::string sugar = ingredient(0.0);
  // The third line names sugar and coffee together. The total is 2 x 1.5 + 3 x 2 + 1 x 4 = 13, and
  // the coffee still rises by just the 2 of its own line.
  const std::string id = runUntilComplete(purchases()->createPurchase(
      {ofProduct(coffee, 2.0, 1.5), ofIngredient(milk, 3.0, 2.0),
       {.ingredientId = sugar, .productId = coffee, .quantity = 1.0, .unitaryPriceBuy = 4.0}},
      std::string("factura 12"), "cashier", std::nullopt));

  const PurchaseWithItems purchase = stored(id).value();
  EXPECT_DOUBLE_EQ(purchase.purchase.total, 13.0);
  EXPECT_EQ(purchase.purchase.supplierId, std::nullopt);
  EXPECT_EQ(purchase.purchase.notes, "factura 12");
  EXPECT_EQ(productStock(coffee), 3.0);  // the line naming both raised the ingredient only
  EXPECT_EQ(ingredientStock(milk), 3.0);
  EXPECT_EQ(ingredientStock(sugar), 1.0);
  for (const PurchaseItem& item : purchase.items) EXPECT_DOUBLE_EQ(item.total, item.quantity * item.unitaryPriceBuy);

  // The purchase, then each line with the stock it brought in: the line naming both, its ingredient's.
  ASSERT_EQ(interceptor->methods(),
            (std::vector<std::string>{"create purchase", "create purchaseItem", "update product", "create purchaseItem",
                                      "update ingredient", "create purchaseItem", "update ingredient"}));
  // The row handed over equals the purchase read back from the database, so it carries the values
  // as stored, the computed total included.
  EXPECT_EQ(interceptor->calls[0].args["row"], purchase.purchase.toWire());
  // The seventh call belongs to the line naming both. It carries the amount brought in, under
  // stockDelta, and no product id.
  EXPECT_EQ(interceptor->calls[6].args["row"], (Json{{"id", sugar}, {"stockDelta", 1.0}}));
}

TEST_F(LocalPurchaseRepositoryTest, EditingReplacesLinesKeepsTheSupplierAndHandsOverNewAndOldLines) {
  signIn(UserRole::admin);
  const std::string coffee = product(0.0);
  const std::string milk = ingredient(0.0);
  // Recorded through the DAO for two reasons: createPurchase of the repository takes no supplier,
  // and this way the interceptor is still empty when the edit begins.
  const std::string id = runUntilComplete(db().purchasesDao().createPurchase(
      {ofProduct(coffee, 5.0, 1.0)}, "admin", {.notes = std::string("old"), .supplierId = std::string("sup-1")}));
  // Kept because the edit replaces the lines, and the id of the old one is needed to check its
  // delete call.
  const std::vector<PurchaseItem> before = stored(id)->items;

  // The edit takes back the 5 coffees and brings in 2, leaving 2, and adds 4 of milk. The new
  // total is 2 x 1 + 4 x 0.5 = 4.
  runUntilComplete(
      purchases()->updatePurchase(id, {ofProduct(coffee, 2.0, 1.0), ofIngredient(milk, 4.0, 0.5)}, std::nullopt, "typo"));

  const PurchaseWithItems after = stored(id).value();
  EXPECT_EQ(productStock(coffee), 2.0);
  EXPECT_EQ(ingredientStock(milk), 4.0);
  EXPECT_DOUBLE_EQ(after.purchase.total, 4.0);
  // The edit has no parameter for the supplier, so the stored one must survive. The notes are a
  // parameter, and passing none clears the old text.
  EXPECT_EQ(after.purchase.supplierId, "sup-1");
  EXPECT_EQ(after.purchase.notes, std::nullopt);

  // The purchase, the replaced line's delete (with the reason), then the new lines with their stock.
  ASSERT_EQ(interceptor->methods(),
            (std::vector<std::string>{"update purchase", "delete purchaseItem", "create purchaseItem", "update product",
                                      "create purchaseItem", "update ingredient"}));
  const auto& calls = interceptor->calls;
  EXPECT_EQ(calls[0].args["row"], after.purchase.toWire());
  // The reason travels in two places: inside the audit entry of the purchase's update, and
  // directly among the arguments of the old line's delete.
  EXPECT_EQ(calls[0].args["audit"]["reason"], "typo");
  EXPECT_EQ(calls[1].args["id"], before[0].id);
  EXPECT_EQ(calls[1].args["reason"], "typo");
}

TEST_F(LocalPurchaseRepositoryTest, DeletingTakesTheStockBackAndHandsOverTheIdOnlyWhenAPurchaseWent) {
  signIn(UserRole::admin);
  const std::string coffee = product(0.0);
  const std::string id = runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 5.0, 1.0)}, std::nullopt,
                                                                      "admin", std::nullopt));
  // Drops the calls of the recording, so that what follows holds the delete alone.
  interceptor->clear();

  // The reason is given with spaces around it and must be handed over trimmed.
  const CommandResult result = runUntilComplete(purchases()->deleteById(id, " duplicada "));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.commandId, "");
  EXPECT_EQ(stored(id), std::nullopt);
  EXPECT_EQ(productStock(coffee), 0.0);
  // A single call stands for the whole deletion: neither the line nor the stock taken back is
  // handed over separately.
  ASSERT_EQ(interceptor->methods(), std::vector<std::string>{"delete purchase"});
  EXPECT_EQ(interceptor->calls[0].args["id"], id);
  EXPECT_EQ(interceptor->calls[0].args["reason"], "duplicada");

  interceptor->clear();
  // Deleting what is already gone still succeeds, but since nothing was removed nothing may be
  // handed over.
  EXPECT_TRUE(runUntilComplete(purchases()->deleteById(id, "otra vez")).success);
  EXPECT_TRUE(interceptor->calls.empty());
}

// Editing and deleting without an administrator, or deleting without a
// reason, are refused before anything is written.
TEST_F(LocalPurchaseRepositoryTest, EditingAndDeletingNeedTheSignedInAdministrator) {
  const std::string coffee = product(0.0);
  const std::string id = runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 5.0, 1.0)}, std::nullopt,
                                                                      "cashier", std::nullopt));
  // Taken before the refused attempts and compared at the end; together with the unchanged stock
  // of 5 it shows that none of them wrote anything.
  const std::optional<PurchaseWithItems> before = stored(id);
  interceptor->clear();

  // The empty optional stands for nobody signed in. The manager is included because that role is
  // not enough either.
  for (const std::optional<UserRole> role : {std::optional<UserRole>(), std::optional(UserRole::cashier),
                                             std::optional(UserRole::manager)}) {
    // The user id stays the same for both roles, so the role alone decides the outcome.
    if (role) signIn(*role, "cashier"); else signOut();
    SCOPED_TRACE(role ? std::string(enumName(*role)) : "nobody");
    EXPECT_EQ(failureOf([&] {
                runUntilComplete(purchases()->updatePurchase(id, {ofProduct(coffee, 1.0, 1.0)}, std::nullopt, "r"));
              }),
              kAdminOnly);
    EXPECT_EQ(failureOf([&] { runUntilComplete(purchases()->deleteById(id, "r")); }), kAdminOnly);
  }
  signIn(UserRole::admin);
  // The administrator passes the role check, which leaves the blank reason as the cause. A space
  // and a tab count as no reason.
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases()->deleteById(id, " \t")); }), "Motivo obligatorio");
  EXPECT_EQ(stored(id), before);
  EXPECT_EQ(productStock(coffee), 5.0);
  EXPECT_TRUE(interceptor->calls.empty());
}

// The stock guards of the data layer refuse as they are, leave nothing of the
// write behind and hand nothing over.
TEST_F(LocalPurchaseRepositoryTest, StockRefusalsPassThroughUnchangedAndHandNothingOver) {
  signIn(UserRole::admin);
  const std::string coffee = product(0.0);
  const std::string milk = ingredient(0.0);
  const std::string id = runUntilComplete(purchases()->createPurchase(
      {ofProduct(coffee, 5.0, 1.0), ofIngredient(milk, 2.0, 1.0)}, std::nullopt, "admin", std::nullopt));
  // Lowers the level directly, without touching the purchase, so its 5 coffees can no longer be
  // taken back from the 1 that is left.
  runUntilComplete(db().productsDao().updateProduct({.id = coffee, .stock = 1.0}));  // four were sold since
  // The snapshot comes after the stock change and before the refused writes.
  const std::optional<PurchaseWithItems> before = stored(id);
  interceptor->clear();

  try {
    // Going from 5 coffees to 1 would take 4 out of a stock of 1. The edit also drops the milk
    // line, which could be reverted, so the milk level shows whether part of the write stayed
    // behind.
    runUntilComplete(purchases()->updatePurchase(id, {ofProduct(coffee, 1.0, 1.0)}, std::nullopt, "r"));
    ADD_FAILURE() << "the edit was not refused";
  } catch (const Refusal& refusal) {
    // The kind and the text are checked separately: the repository must let the Refusal through
    // with its type, not wrap it in another error with the same message.
    EXPECT_EQ(refusal.kind(), RefusalKind::insufficientProductStockToRevert);
    EXPECT_EQ(std::string(refusal.what()), "Stock insuficiente para revertir el producto " + coffee);
  }
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases()->deleteById(id, "r")); }),
            "Stock insuficiente para revertir el producto " + coffee);
  EXPECT_EQ(stored(id), before);
  EXPECT_EQ(productStock(coffee), 1.0);
  // Enough milk was there to revert, yet it stays at 2 because the refusal for the coffee undoes
  // the whole write.
  EXPECT_EQ(ingredientStock(milk), 2.0);

  // A line naming no row fails on the foreign key with nothing recorded.
  EXPECT_NE(failureOf([&] {
              runUntilComplete(purchases()->createPurchase({ofProduct("nothing", 1.0, 1.0)}, std::nullopt, "admin",
                                                           std::nullopt));
            }),
            "no failure");
  // The one purchase is the first of this test; the refused one left no header row behind.
  EXPECT_EQ(runUntilComplete(purchases()->getAll()).size(), 1u);
  EXPECT_TRUE(interceptor->calls.empty());
}

// The hand-over is part of the purchase's transaction: a failed one takes it back.
TEST_F(LocalPurchaseRepositoryTest, AFailedHandOverTakesTheWriteWithIt) {
  const std::string coffee = product(0.0);
  // Makes the first call to the interceptor fail, which is the one for the purchase itself, ahead
  // of its line and stock.
  interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 2.0, 1.0)}, std::nullopt, "admin",
                                                            std::nullopt)),
               std::exception);
  // The line had asked for 2, so a level of 0 shows that the stock was undone along with the
  // purchase.
  EXPECT_EQ(productStock(coffee), 0.0);
  EXPECT_EQ(interceptor->methods().front(), "create purchase");
}

TEST_F(LocalPurchaseRepositoryTest, EachHandOverFindsItsWriteAlreadyCommitted) {
  // The probe looks at the database at the moment it is called, which a check after the write has
  // returned could not show.
  auto probe = std::make_shared<testing::CommitProbeInterceptor>(*this);
  // Built by hand to put the probe in place of the fixture's interceptor. The DAO belongs to the
  // database, so the pointer shares the database's ownership while pointing at the DAO, and never
  // deletes the DAO by itself.
  LocalPurchaseRepository repository(std::shared_ptr<PurchasesDao>(database, &db().purchasesDao()), probe);
  const std::string coffee = product(0.0);
  const std::string id =
      runUntilComplete(repository.createPurchase({ofProduct(coffee, 2.0, 1.5)}, std::nullopt, "admin", std::nullopt));
  runUntilComplete(repository.updatePurchase(id, {ofProduct(coffee, 1.0, 1.0)}, std::nullopt, "r"));
  runUntilComplete(repository.deleteById(id, "r"));
  // Each entry joins the call with what the probe found: the total 2 x 1.5 = 3.0 after the create,
  // 1 x 1 = 1.0 after the edit, and 0 once the purchase is deleted.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"create purchase 3.0", "update purchase 1.0", "delete purchase 0"}));
}

TEST_F(LocalPurchaseRepositoryTest, ReadsPassThroughTheDataLayer) {
  addUser("other", UserRole::cashier);
  const std::string coffee = product(0.0);
  const std::string mine = runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 1.0, 1.0)},
                                                                        std::string("leche fresca"), "admin", std::nullopt));
  runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 1.0, 1.0)}, std::nullopt, "other", std::nullopt));
  EXPECT_EQ(runUntilComplete(purchases()->getAll()).size(), 2u);
  EXPECT_EQ(testing::waitForEmission(purchases()->watchAll()).size(), 2u);
  // Both conditions have to hold: the user leaves out the other purchase, and the search finds the
  // word in the middle of the notes.
  const std::vector<Purchase> found =
      testing::waitForEmission(purchases()->watchAllPurchases({.userId = std::string("admin"), .searchQuery = "fresca"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, mine);
  EXPECT_EQ(runUntilComplete(purchases()->getPurchaseWithItems("none")), std::nullopt);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// A correction moves each item's stock by the difference of its quantities
// and sets the buying price of its last new line; the total is the new lines'.
TEST_F(LocalPurchaseRepositoryTest, CorrectionStepsLeaveStockPriceAndTotalExact) {
  signIn(UserRole::admin);
  // The lines come from a function because each case creates its own coffee and milk, whose ids
  // are not known when the table is written. The lambdas capture nothing, so they convert to plain
  // function pointers.
  struct Case {
    const char* name;
    std::vector<PurchaseItemInput> (*lines)(const std::string& coffee, const std::string& milk);
    std::string after;  // coffee stock/price, milk stock/price, total
  };
  // Each case corrects the same purchase of 5 coffees at 1 and 2 milks at 3. In the first, 7 x 1.2
  // + 1 x 2 gives 10.4. In the last, two coffee lines add up to 5 in stock, the later price of 1.5
  // stays, and the total is 2 x 1 + 3 x 1.5 + 2 x 3 = 12.5.
  const std::vector<Case> cases = {
      {"more of one, fewer of the other",
       [](const std::string& c, const std::string& m) { return std::vector{ofProduct(c, 7, 1.2), ofIngredient(m, 1, 2)}; },
       "7.0/1.2 1.0/2.0 10.4"},
      {"the same quantities at new prices",
       [](const std::string& c, const std::string& m) { return std::vector{ofProduct(c, 5, 0.9), ofIngredient(m, 2, 2.5)}; },
       "5.0/0.9 2.0/2.5 9.5"},
      {"one item dropped: its stock goes, its price stays",
       [](const std::string& c, const std::string&) { return std::vector{ofProduct(c, 5, 1)}; }, "5.0/1.0 0.0/3.0 5.0"},
      {"the same item at two prices: the last line's price",
       [](const std::string& c, const std::string& m) {
         return std::vector{ofProduct(c, 2, 1), ofProduct(c, 3, 1.5), ofIngredient(m, 2, 3)};
       },
       "5.0/1.5 2.0/3.0 12.5"},
  };
  for (const Case& c : cases) {
    // New items for each case, so stock and prices left by the one before do not enter the result.
    const std::string coffee = product(0.0);
    const std::string milk = ingredient(0.0);
    const std::string id = runUntilComplete(purchases()->createPurchase(
        {ofProduct(coffee, 5, 1), ofIngredient(milk, 2, 3)}, std::nullopt, "admin", std::nullopt));
    ASSERT_EQ(productStock(coffee), 5.0);
    ASSERT_EQ(ingredientStock(milk), 2.0);
    runUntilComplete(purchases()->updatePurchase(id, c.lines(coffee, milk), std::nullopt, "corrección"));
    // The table name is joined into the statement because SQL cannot bind an identifier; the id is
    // bound. A missing row shows as none in the comparison.
    const auto price = [&](const char* table, const std::string& row) {
      return committed(std::string("SELECT unitary_price_buy FROM ") + table + " WHERE id = ?", row).value_or("none");
    };
    std::ostringstream after;
    // One fixed decimal keeps rounding noise of the summed doubles out of the text. The prices are
    // inserted as the text the database returns.
    after << std::fixed;
    after.precision(1);
    after << productStock(coffee) << "/" << price("products", coffee) << " " << ingredientStock(milk) << "/"
          << price("ingredients", milk) << " " << stored(id)->purchase.total;
    EXPECT_EQ(after.str(), c.after) << c.name;
  }
}

// The search text is a bound value: quotes and wildcards match only themselves.
TEST_F(LocalPurchaseRepositoryTest, TheSearchTextMatchesOnlyItself) {
  const std::string coffee = product(0.0);
  // The notes come in pairs that a wildcard would confuse: an unescaped 50% would also find 500
  // descuento, and _molido would also find cafeXmolido. The apostrophe would end a quoted literal
  // if the text were pasted into the SQL.
  for (const char* notes : {"50% descuento", "500 descuento", "O'Brien", "café_molido", "cafeXmolido"}) {
    runUntilComplete(purchases()->createPurchase({ofProduct(coffee, 1, 1)}, std::string(notes), "admin", std::nullopt));
  }
  struct Case {
    const char* search;
    std::vector<std::string> notes;
  };
  // The upper-case searches find nothing because É and é count as different letters; SQLite by
  // default folds case for ASCII alone. No search expects more than one purchase, so the order of
  // the list plays no part.
  const std::vector<Case> cases = {
      {"50%", {"50% descuento"}}, {"O'B", {"O'Brien"}}, {"_molido", {"café_molido"}}, {"FÉ", {}}, {"CAFÉ", {}},
      {"café", {"café_molido"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    for (const Purchase& p : testing::waitForEmission(purchases()->watchAllPurchases({.searchQuery = c.search}))) {
      found.push_back(p.notes.value_or(""));
    }
    EXPECT_EQ(found, c.notes) << c.search;
  }
}

}  // namespace
}  // namespace tarvex
