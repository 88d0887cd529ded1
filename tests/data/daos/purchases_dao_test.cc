// SPDX-License-Identifier: MIT
// Purchases over a real database file: recording with its stock and buying
// price effects, editing by stock differences, guarded reversal on deletion,
// rows from other terminals, the filtered list, and the suppliers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/purchases_dao.h"
#include "data/daos/suppliers_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;
using testing::runUntil;
using testing::runUntilComplete;

// Stock and buying price of one product or ingredient row.
struct Stocked {
  double stock = 0.0;
  double price = 0.0;
  bool stamped = false;  // updated_at set
  // Compares the three fields exactly, so the amounts in these tests are ones that doubles hold
  // without rounding.
  bool operator==(const Stocked&) const = default;
};

// Lets GoogleTest print both sides when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Stocked& s) {
  return out << "{stock " << s.stock << ", price " << s.price << (s.stamped ? ", stamped}" : "}");
}

class PurchasesDaoTest : public ::testing::Test {
 protected:
  // Leaves a product and an ingredient with stock 10 at price 1 and no update time, the starting
  // point for the sums in the tests. They are inserted through the tables, so no purchase has
  // touched them yet.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    // The turn refers to the user, so the user goes in first.
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    runUntilComplete(db->products().insert(
        ProductsCompanion::insert("Café", {.id = std::string("p"), .unitaryPriceBuy = 1.0, .stock = 10.0})));
    runUntilComplete(db->ingredients().insert(
        IngredientsCompanion::insert("Leche", 1.0, 10.0, 0.0, UnitType::l, {.id = std::string("i")})));
  }

  PurchasesDao& purchases() { return db->purchasesDao(); }

  // Records under "ana", the user from SetUp, and returns the purchase id. Exceptions pass
  // through, which the failing cases rely on.
  std::string record(std::vector<PurchaseItemInput> items, PurchaseDetails details = {}) {
    return runUntilComplete(purchases().createPurchase(std::move(items), "ana", std::move(details)));
  }
  // Reads the table directly instead of going through the DAO under test; at(0) throws if the row
  // is gone.
  Stocked product(const std::string& id = "p") {
    const Product p = Product::fromRow(runUntilComplete(db->products().selectWhere("id = ?", {id})).at(0));
    return {p.stock, p.unitaryPriceBuy, p.updatedAt.has_value()};
  }
  Stocked ingredient(const std::string& id = "i") {
    const Ingredient i = Ingredient::fromRow(runUntilComplete(db->ingredients().selectWhere("id = ?", {id})).at(0));
    return {i.stock, i.unitaryPriceBuy, i.updatedAt.has_value()};
  }
  // Sets the stock of all rows in the table, as there is no WHERE. Clearing updated_at as well
  // means that a stamp seen later comes from a write after this call. The table name is joined
  // into the text because SQL cannot bind identifiers.
  void setStock(const char* table, double stock) {
    runUntilComplete(db->customStatement(std::string("UPDATE ") + table + " SET stock = ?, updated_at = NULL", {stock}));
  }
  // For queries that give a single integer, such as COUNT; another column type makes std::get
  // throw.
  std::int64_t count(const std::string& sql) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql)).at(0).at(0));
  }

  // Leaves productId unset, so the line moves ingredient stock only.
  static PurchaseItemInput ofIngredient(double quantity, double price, std::string id = "i") {
    return {.ingredientId = std::move(id), .quantity = quantity, .unitaryPriceBuy = price};
  }
  static PurchaseItemInput ofProduct(double quantity, double price, std::string id = "p") {
    return {.productId = std::move(id), .quantity = quantity, .unitaryPriceBuy = price};
  }

  // Comes before db, which is opened from it and must be closed first.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(PurchasesDaoTest, RecordingAddsEachLineToItsTargetAndKeepsTheLastPrice) {
  PurchaseItemInput both = ofIngredient(1.0, 4.0);
  both.productId = "p";  // an ingredient wins over a product
  // Four lines: 3 x 2 = 6, 2 x 2.5 = 5, 1 x 4 = 4, and 7 x 1 = 7 for a line without a target. That
  // last one counts towards the total of 22 but moves no stock.
  const std::string id = record({ofIngredient(3.0, 2.0), ofIngredient(2.0, 2.5), both, {.quantity = 7.0, .unitaryPriceBuy = 1.0}},
                                {.notes = std::string("factura 12"), .supplierId = std::string("s1"),
                                 .workingTurnId = std::string("turn")});
  const Purchase purchase = runUntilComplete(purchases().getPurchaseById(id)).value();
  EXPECT_DOUBLE_EQ(purchase.total, 11.0 + 4.0 + 7.0);
  EXPECT_EQ(purchase.userId, "ana");
  // The test creates no supplier "s1"; the id is stored as given.
  EXPECT_EQ(purchase.supplierId, "s1");
  EXPECT_EQ(purchase.notes, "factura 12");
  EXPECT_EQ(purchase.workingTurnId, "turn");
  // 10 + 3 + 2 + 1 = 16. Three lines name this ingredient, and the price of the last one, 4,
  // remains.
  EXPECT_EQ(ingredient(), (Stocked{16.0, 4.0, true}));
  // The line with both ids left the product alone, down to its update time.
  EXPECT_EQ(product(), (Stocked{10.0, 1.0, false}));

  const auto stored = runUntilComplete(purchases().getPurchaseWithItems(id)).value();
  EXPECT_EQ(stored.purchase, purchase);
  ASSERT_EQ(stored.items.size(), 4u);
  for (const PurchaseItem& line : stored.items) {
    // Each line gets its own generated id, as long as a UUID in text form.
    EXPECT_EQ(line.id.size(), 36u);
    EXPECT_DOUBLE_EQ(line.total, line.quantity * line.unitaryPriceBuy);
  }
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseWithItems("nobody")), std::nullopt);

  // A purchase without lines is accepted and has total 0.
  const std::string empty = record({});
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseById(empty))->total, 0.0);
  EXPECT_TRUE(runUntilComplete(purchases().getPurchaseItems(empty)).empty());
  EXPECT_EQ(runUntilComplete(purchases().getAllPurchaseItems()).size(), 4u);
}

TEST_F(PurchasesDaoTest, ALineOrUserNamingNoRowLeavesNothingBehind) {
  // The product line comes first and is valid, so its 5 units must be undone when the ingredient
  // line fails.
  EXPECT_ANY_THROW(record({ofProduct(5.0, 2.0), ofIngredient(1.0, 1.0, "nobody")}));
  EXPECT_ANY_THROW(runUntilComplete(purchases().createPurchase({ofProduct(5.0, 2.0)}, "nobody")));
  // An unknown working turn is refused just like an unknown user.
  EXPECT_ANY_THROW(record({ofProduct(5.0, 2.0)}, {.workingTurnId = std::string("nobody")}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_items"), 0);
  EXPECT_EQ(product(), (Stocked{10.0, 1.0, false}));
}

TEST_F(PurchasesDaoTest, APurchaseInsideTheCallersJobGoesWhenALaterStepFails) {
  const std::vector<PurchaseItemInput> items{ofProduct(5.0, 2.0)};
  auto job = db->runInTransaction({}, [&items](DatabaseSession& session) {
    // Works on the session it is given, so the purchase, its lines and the stock change belong to
    // the caller's transaction.
    PurchasesDao::createPurchaseOn(session, items, "ana");
    throw std::runtime_error("later step failed");
  });
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }), "later step failed");
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 0);
  // Stock 15 at price 2 here would mean that the purchase had been committed apart from the job.
  EXPECT_EQ(product(), (Stocked{10.0, 1.0, false}));
}

TEST_F(PurchasesDaoTest, EditingMovesStockByTheDifferenceAndKeepsWhoAndWhen) {
  // Leaves the product at 14 and price 2, and the ingredient at 11 and price 3.
  const std::string id = record({ofProduct(4.0, 2.0), ofIngredient(1.0, 3.0)},
                                {.notes = std::string("antes"), .supplierId = std::string("s1"),
                                 .workingTurnId = std::string("turn")});
  const Purchase before = runUntilComplete(purchases().getPurchaseById(id)).value();
  // The same lines again: no stock moves, but each target takes its line price again.
  runUntilComplete(db->customStatement("UPDATE products SET unitary_price_buy = 9.0"));
  runUntilComplete(purchases().updatePurchase(id, {ofProduct(4.0, 2.0), ofIngredient(1.0, 3.0)},
                                              std::string("antes"), std::string("s1")));
  EXPECT_EQ(product(), (Stocked{14.0, 2.0, true}));
  EXPECT_EQ(ingredient(), (Stocked{11.0, 3.0, true}));

  // The product line becomes an ingredient line.
  runUntilComplete(purchases().updatePurchase(id, {ofIngredient(1.0, 3.0), ofIngredient(2.0, 5.0)}, std::nullopt,
                                              std::string("s2")));
  // The purchase no longer holds the product, so its 4 units go out: 14 - 4 = 10. No new line
  // names it, so its price stays 2.
  EXPECT_EQ(product(), (Stocked{10.0, 2.0, true}));
  // The old lines held 1 and the new ones 1 + 2 = 3, so only the difference of 2 is added to 11.
  // The price comes from the last line.
  EXPECT_EQ(ingredient(), (Stocked{13.0, 5.0, true}));
  const Purchase after = runUntilComplete(purchases().getPurchaseById(id)).value();
  EXPECT_DOUBLE_EQ(after.total, 13.0);
  // An absent note clears the stored one; an edit has to pass again what it wants to keep.
  EXPECT_EQ(after.notes, std::nullopt);
  EXPECT_EQ(after.supplierId, "s2");
  // The edit takes no user, turn or creation time, so these stay as first recorded.
  EXPECT_EQ(after.userId, before.userId);
  EXPECT_EQ(after.workingTurnId, before.workingTurnId);
  EXPECT_EQ(after.createdAt, before.createdAt);
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseItems(id)).size(), 2u);
}

TEST_F(PurchasesDaoTest, AnEditThatWouldTakeStockBelowZeroChangesNothing) {
  const std::string id = record({ofProduct(4.0, 2.0)});
  setStock("products", 1.0);  // most of what was bought has been sold
  // Kept to show that a refused edit leaves the stored lines exactly as they were, ids included.
  const auto linesBefore = runUntilComplete(purchases().getPurchaseItems(id));
  // Going from 4 to 1 takes 3 out of a stock of 1, which would end at -2.
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases().updatePurchase(id, {ofProduct(1.0, 2.0)}, {}, {})); }),
            "Stock insuficiente para revertir el producto p");
  // Dropping the product line takes all 4 back out. The message names the product, and the new
  // ingredient line must leave no trace either.
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases().updatePurchase(id, {ofIngredient(1.0, 2.0)}, {}, {})); }),
            "Stock insuficiente para revertir el producto p");
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseItems(id)), linesBefore);
  EXPECT_DOUBLE_EQ(runUntilComplete(purchases().getPurchaseById(id))->total, 8.0);
  // No stamp: setStock cleared it and the refused edits wrote nothing.
  EXPECT_EQ(product(), (Stocked{1.0, 2.0, false}));
  EXPECT_EQ(ingredient(), (Stocked{10.0, 1.0, false}));

  // An increase lands even on stock already below zero.
  setStock("products", -5.0);
  // The purchase still holds 4 after the refusals, so 6 adds 2: -5 + 2 = -3. Only decreases are
  // guarded.
  runUntilComplete(purchases().updatePurchase(id, {ofProduct(6.0, 2.0)}, {}, {}));
  EXPECT_EQ(product(), (Stocked{-3.0, 2.0, true}));
}

TEST_F(PurchasesDaoTest, DeletingTakesTheBoughtQuantitiesBackOutUnlessTheyAreGone) {
  const std::string id = record({ofProduct(4.0, 2.0), ofIngredient(3.0, 5.0), {.quantity = 1.0, .unitaryPriceBuy = 1.0}});
  // The purchase brought in 3 and only 2 are left, so it cannot be reversed.
  setStock("ingredients", 2.0);
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases().deletePurchase(id)); }),
            "Stock insuficiente para revertir el ingrediente i");
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseItems(id)).size(), 3u);
  // The product alone had enough stock to give its 4 back, but it must stay at 14 because the
  // ingredient failed.
  EXPECT_EQ(product(), (Stocked{14.0, 2.0, true}));
  EXPECT_EQ(ingredient(), (Stocked{2.0, 5.0, false}));

  // Exactly the quantity bought: 3 - 3 = 0 is allowed.
  setStock("ingredients", 3.0);
  EXPECT_EQ(runUntilComplete(purchases().deletePurchase(id)), 1);
  EXPECT_EQ(product(), (Stocked{10.0, 2.0, true}));  // the buying price is not restored
  EXPECT_EQ(ingredient(), (Stocked{0.0, 5.0, true}));
  // The lines go with their purchase, also the one without a target.
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_items"), 0);
  // Deleting what is not there gives 0 and does not throw.
  EXPECT_EQ(runUntilComplete(purchases().deletePurchase(id)), 0);
  EXPECT_EQ(runUntilComplete(purchases().deletePurchaseItem("nobody")), 0);
}

TEST_F(PurchasesDaoTest, APurchaseOfADeletedProductIsDeletedWithoutStockChanges) {
  const std::string id = record({ofProduct(4.0, 2.0)});
  // The purchase line survives the product and only loses its product id.
  runUntilComplete(db->products().deleteWhere("id = ?", {"p"}));
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseItems(id)).at(0).productId, std::nullopt);
  // The line has no target any more, so there is no stock to check or take back, and the deletion
  // goes through.
  EXPECT_EQ(runUntilComplete(purchases().deletePurchase(id)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 0);
}

TEST_F(PurchasesDaoTest, DeletingOneLineRevertsItAndKeepsThePurchaseTotal) {
  // The total is 4 x 2 + 1 x 3 = 11, and the product rises to 14.
  const std::string id = record({ofProduct(4.0, 2.0), {.quantity = 1.0, .unitaryPriceBuy = 3.0}});
  const auto lines = runUntilComplete(purchases().getPurchaseItems(id));
  // The line without a target is deleted the same way, just without a stock change.
  for (const PurchaseItem& line : lines) EXPECT_EQ(runUntilComplete(purchases().deletePurchaseItem(line.id)), 1);
  EXPECT_EQ(product(), (Stocked{10.0, 2.0, true}));
  // The total stays at 11 even with no lines left, so it cannot be taken as the sum of the present
  // lines.
  EXPECT_DOUBLE_EQ(runUntilComplete(purchases().getPurchaseById(id))->total, 11.0);

  const std::string sold = record({ofProduct(4.0, 2.0)});
  // Taking back 4 from a stock of 3 would end at -1, so the line has to stay.
  setStock("products", 3.0);
  const std::string lineId = runUntilComplete(purchases().getPurchaseItems(sold)).at(0).id;
  EXPECT_EQ(failureOf([&] { runUntilComplete(purchases().deletePurchaseItem(lineId)); }),
            "Stock insuficiente para revertir el producto p");
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseItems(sold)).size(), 1u);
}

TEST_F(PurchasesDaoTest, RowsFromOtherTerminalsAreStoredWithoutStockEffects) {
  // Stores the row under the id it brings. The user is given because a purchase has to name an
  // existing one.
  runUntilComplete(purchases().upsertPurchase(
      {.id = std::string("remote"), .total = 20.0, .userId = std::string("ana"),
       .createdAt = DateTime::fromSeconds(1'700'000'000)}));
  // Ten units of the product at price 2, which must change neither its stock nor its price.
  runUntilComplete(purchases().upsertPurchaseItem(PurchaseItemsCompanion::insert(
      "remote", 10.0, 2.0, 20.0, {.id = std::string("line"), .productId = std::optional<std::string>("p")})));
  // The same id again updates the row. This one gives no creation time, so the stored one stays.
  runUntilComplete(purchases().upsertPurchase(
      {.id = std::string("remote"), .total = 30.0, .notes = std::optional<std::string>("corregida"),
       .userId = std::string("ana")}));
  // Leaves out the product id, which must not clear it: the line still names "p" afterwards.
  runUntilComplete(purchases().upsertPurchaseItem(
      PurchaseItemsCompanion::insert("remote", 15.0, 2.0, 30.0, {.id = std::string("line")})));
  const auto stored = runUntilComplete(purchases().getPurchaseWithItems("remote")).value();
  EXPECT_EQ(stored.purchase.total, 30.0);
  EXPECT_EQ(stored.purchase.notes, "corregida");
  EXPECT_EQ(stored.purchase.createdAt.secondsSinceEpoch(), 1'700'000'000);
  ASSERT_EQ(stored.items.size(), 1u);
  EXPECT_EQ(stored.items[0].quantity, 15.0);
  EXPECT_EQ(stored.items[0].productId, "p");
  EXPECT_EQ(product(), (Stocked{10.0, 1.0, false}));
  // No id is generated here: without one there is no telling which row is meant.
  EXPECT_THROW(runUntilComplete(purchases().upsertPurchase({.total = 1.0, .userId = std::string("ana")})),
               std::invalid_argument);
}

TEST_F(PurchasesDaoTest, TheWatchedListFiltersByDateUserAndText) {
  runUntilComplete(db->users().insert(UsersCompanion::insert("Beto", "secret", {.id = std::string("beto")})));
  struct Row {
    const char* id;
    const char* user;
    std::int64_t createdAt;
    std::optional<std::string> notes;
    std::optional<std::string> supplier;
  };
  const Row rows[] = {{"p-1", "ana", 1000, "FACTURA A", std::nullopt},
                      {"p-2", "beto", 2000, std::nullopt, "PROV-X"},
                      {"p-3", "ana", 3000, "otra", std::nullopt}};
  for (const Row& r : rows) {
    // Inserted through the table, so that the id and creation time are fixed and no lines are
    // needed.
    runUntilComplete(db->purchases().insert(PurchasesCompanion::insert(
        0.0, r.user, {.id = std::string(r.id), .supplierId = r.supplier, .notes = r.notes,
                      .createdAt = DateTime::fromSeconds(r.createdAt)})));
  }
  struct Case {
    const char* label;
    PurchaseFilter filter;
    std::vector<std::string> ids;
  };
  // Results come newest first, and both date bounds include their own second. The text is looked
  // up in notes, supplier id and purchase id without regard to case. Given conditions must hold
  // together: "factura" matches only p-1, which is Ana's, so with Beto the list is empty.
  const Case cases[] = {
      {"none", {}, {"p-3", "p-2", "p-1"}},
      {"dates inclusive", {.startDate = DateTime::fromSeconds(2000), .endDate = DateTime::fromSeconds(3000)}, {"p-3", "p-2"}},
      {"user", {.userId = std::string("ana")}, {"p-3", "p-1"}},
      {"notes any case", {.searchQuery = "factura"}, {"p-1"}},
      {"supplier", {.searchQuery = "prov"}, {"p-2"}},
      {"id", {.searchQuery = "-3"}, {"p-3"}},
      {"all must hold", {.userId = std::string("beto"), .searchQuery = "factura"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    // Takes one emission per filter and compares the ids in order.
    for (const Purchase& p : testing::waitForEmission(purchases().watchAllPurchases(c.filter))) ids.push_back(p.id);
    EXPECT_EQ(ids, c.ids) << c.label;
  }

  std::vector<std::size_t> sizes;
  Subscription subscription =
      purchases().watchAllPurchases().listen([&](const std::vector<Purchase>& list) { sizes.push_back(list.size()); });
  // The first list has to arrive before the write; otherwise it might already contain the new
  // purchase.
  runUntil([&] { return sizes.size() == 1; }, 5s, "no first list");
  record({});
  runUntil([&] { return sizes.size() == 2; }, 5s, "no list after a new purchase");
  // Three rows from the table above plus the one just recorded.
  EXPECT_EQ(sizes.back(), 4u);
  EXPECT_EQ(runUntilComplete(purchases().getAllPurchases()).back().id, "p-1");
}

TEST_F(PurchasesDaoTest, DeletingASupplierLeavesItsIdInPurchases) {
  auto& suppliers = db->suppliersDao();
  // An old, fixed creation time puts this supplier behind "Nuevo", which is created now, in the
  // newest-first list.
  const std::string id = runUntilComplete(suppliers.createSupplier(
      {.name = std::string("Lácteos SA"), .createdAt = DateTime::fromSeconds(1'700'000'000)}));
  runUntilComplete(suppliers.createSupplier({.name = std::string("Nuevo")}));
  EXPECT_EQ(testing::waitForEmission(suppliers.watchAllSuppliers()).front().name, "Nuevo");
  // Gives no creation time, which must survive the update.
  EXPECT_TRUE(runUntilComplete(suppliers.updateSupplier({.id = id, .name = std::string("Lácteos"),
                                                         .phone = std::optional<std::string>("555")})));
  const Supplier updated = runUntilComplete(suppliers.getSupplierById(id)).value();
  EXPECT_EQ(updated.name, "Lácteos");
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), 1'700'000'000);
  EXPECT_EQ(runUntilComplete(suppliers.getAllSuppliers()).back().id, id);

  const std::string purchase = record({}, {.supplierId = id});
  // A purchase that names the supplier does not block its deletion.
  EXPECT_EQ(runUntilComplete(suppliers.deleteSupplier(id)), 1);
  EXPECT_EQ(runUntilComplete(suppliers.deleteSupplier(id)), 0);
  // The purchase keeps an id that no longer has a row, so code that looks up the supplier of a
  // purchase must expect to find none.
  EXPECT_EQ(runUntilComplete(purchases().getPurchaseById(purchase))->supplierId, id);
}

}  // namespace
}  // namespace tarvex
