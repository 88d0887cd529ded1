// SPDX-License-Identifier: MIT
// Sales over a real database file: creation with the house-account rule,
// deletion that gives back the unreturned stock (recipes included) and refuses
// a sale with returns, and the row writes of synced sales and lines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/customers.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/returns.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Every test gets its own fixture object and so its own opened database, seeded with user "ana",
// the open-ended turn "turn" and two products holding 10 units each. The helpers run each
// asynchronous call to its end before returning, so the tests read as plain sequences of steps.
// Expected stock figures further down start from these seeds.
class SalesDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    // The turn names "ana" as its user, so the user row goes in first.
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::fromSeconds(1'700'000'000), 100.0, {.id = std::string("turn")})));
    product("coffee", 10.0);
    product("tea", 10.0);
  }

  // The id doubles as the insert's required first argument, so a test can refer to a product by
  // one readable word.
  void product(const std::string& id, double stock) {
    runUntilComplete(db->products().insert(ProductsCompanion::insert(id, {.id = id, .stock = stock})));
  }
  void ingredient(const std::string& id, double stock) {
    runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g, {.id = id})));
  }
  void paymentMethod(const std::string& id, const std::string& label) {
    runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert(label, {.id = id})));
  }
  // A table name can't be bound as an SQL parameter, so it is concatenated, while the id is bound.
  // A missing row makes at(0) throw, and a stock that does not come back as a double makes
  // std::get throw, so neither can pass as a number.
  double stockOf(const std::string& table, const std::string& id) {
    return std::get<double>(
        runUntilComplete(db->customSelect("SELECT stock FROM " + table + " WHERE id = ?", {id})).at(0).at(0));
  }
  // Reads the first column of the first row as an integer. It also serves for yes/no queries,
  // because SQLite yields 1 or 0 for a comparison.
  std::int64_t count(const std::string& sql, std::vector<sqlite::SqlValue> args = {}) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql, std::move(args))).at(0).at(0));
  }

  // The total follows from price and quantity without any discount: line("tea", 3) gives 2.0 * 3 =
  // 6.0. A test that needs a discounted line spells out the whole input instead.
  static SaleLineInput line(std::string productId, std::int64_t quantity, double price = 2.0) {
    return {.price = price, .productId = std::move(productId), .quantity = quantity,
            .total = price * static_cast<double>(quantity)};
  }
  // Only an empty turn id is replaced by the seeded turn; one the test sets itself goes through,
  // which the constraint test needs for its unknown turn.
  std::string sell(NewSale sale) {
    if (sale.workingTurnId.empty()) sale.workingTurnId = "turn";
    return runUntilComplete(sales().createSale(std::move(sale)));
  }
  // value() throws when the id has no sale, so a missing row fails the test at once. Tests that
  // expect absence call getSaleById directly.
  Sale sale(const std::string& id) { return runUntilComplete(sales().getSaleById(id)).value(); }

  SalesDao& sales() { return db->salesDao(); }

  // Must stay declared before db: members are initialised in declaration order and db's
  // initialiser calls open() on it. Destruction runs in reverse, so the database goes before the
  // fixture that opened it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(SalesDaoTest, CreateStoresEveryArgumentAndTheLinesInOrder) {
  runUntilComplete(db->customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  paymentMethod("cash", "Efectivo");
  // The sale's figures agree with each other: 22.0 less the 2.0 discount is 20.0, 16 % of that is
  // 3.2, the total is 23.2, and 30.0 paid leaves 6.8 change.
  const SaleTaxBreakdown taxes{{{.taxId = "iva", .name = "IVA", .rate = 16.0, .amount = 3.2}}};
  // The lines come to 9.0 + 6.0 = 15.0, not the subtotal of 22.0, so the checks below also show
  // that the sale's amounts are stored as passed and not recomputed from its lines.
  const std::string id = sell({.paymentMethod = "cash", .total = 23.2, .amountPaid = 30.0, .change = 6.8,
                               .subtotal = 22.0, .discount = 2.0, .discountType = "fixed", .discountValue = 2.0,
                               .taxRate = 16.0, .taxAmount = 3.2, .taxBreakdown = taxes, .exchangeRate = 1.0,
                               .customerId = "eva", .servedByUserId = "ana", .evidence = "ref-7",
                               .items = {{.discountAmount = 1.0, .discountType = "percentage", .discountValue = 10.0,
                                          .price = 5.0, .productId = "coffee", .quantity = 2, .total = 9.0},
                                         line("tea", 3)},
                               .createdAt = DateTime::fromSeconds(1'700'000'123)});
  // No id is passed in; createSale draws one and returns it, and the lines refer to it as their
  // saleId.
  EXPECT_EQ(id.size(), 36u);
  const Sale stored = sale(id);
  EXPECT_EQ(stored.workingTurnId, "turn");
  EXPECT_EQ(stored.paymentMethod, "cash");
  // Exact comparison of doubles is fine here, since the values are only stored and read back, with
  // no arithmetic in between.
  EXPECT_EQ(stored.total, 23.2);
  EXPECT_EQ(stored.amountPaid, 30.0);
  EXPECT_EQ(stored.change, 6.8);
  EXPECT_EQ(stored.subtotal, 22.0);
  EXPECT_EQ(stored.discountType, "fixed");
  EXPECT_EQ(stored.taxBreakdown, taxes);
  EXPECT_EQ(stored.customerId, "eva");
  EXPECT_EQ(stored.servedByUserId, "ana");
  EXPECT_EQ(stored.evidence, "ref-7");
  EXPECT_EQ(stored.currencyId, std::nullopt);
  EXPECT_EQ(stored.returnedTotal, 0.0);
  EXPECT_EQ(stored.createdAt.secondsSinceEpoch(), 1'700'000'123);

  // Ordering by rowid shows the order in which the lines were inserted, which is what the test's
  // name promises.
  const auto items = runUntilComplete(db->customSelect("SELECT * FROM sale_items ORDER BY rowid"));
  ASSERT_EQ(items.size(), 2u);
  const SaleItem first = SaleItem::fromRow(items[0]);
  EXPECT_EQ(first.saleId, id);
  EXPECT_EQ(first.productId, "coffee");
  EXPECT_EQ(first.quantity, 2);
  EXPECT_EQ(first.price, 5.0);
  EXPECT_EQ(first.total, 9.0);
  EXPECT_EQ(first.discountType, "percentage");
  EXPECT_EQ(first.discountValue, 10.0);
  EXPECT_EQ(first.discountAmount, 1.0);
  EXPECT_EQ(first.returnedQuantity, 0);
  const SaleItem second = SaleItem::fromRow(items[1]);
  EXPECT_EQ(second.productId, "tea");
  EXPECT_EQ(second.discountType, std::nullopt);
  EXPECT_NE(first.id, second.id);
  // Storing a sale moves no stock and leaves the turn's totals alone.
  EXPECT_EQ(stockOf("products", "coffee"), 10.0);
  EXPECT_EQ(count("SELECT accumulated_sales = 0.0 AND tax_amount = 0.0 FROM working_turns"), 1);
}

// One payment method label and whether a sale paid with it should be stored with total, amount
// paid and change at zero.
struct HouseAccountCase {
  const char* name;
  const char* label;  // nullptr: no payment method with that id
  bool chargesNothing;
};

class SalesHouseAccount : public SalesDaoTest, public ::testing::WithParamInterface<HouseAccountCase> {};

// The three amounts that concern money handed over drop to zero for the house account, while
// subtotal, discount and tax keep what was passed, so the value of the goods stays on record. Each
// case has its own database, so all can reuse the id "method".
TEST_P(SalesHouseAccount, OnlyTheExactLabelChargesNothing) {
  const HouseAccountCase& c = GetParam();
  if (c.label != nullptr) paymentMethod("method", c.label);
  // In the missing_method case no row has the id "method", yet the sale is still stored with it
  // and charged in full: an unknown method is treated as an ordinary one.
  const Sale stored = sale(sell({.paymentMethod = "method", .total = 11.6, .amountPaid = 20.0, .change = 8.4,
                                 .subtotal = 10.0, .discount = 0.5, .taxAmount = 1.6, .items = {line("coffee", 1)}}));
  EXPECT_EQ(stored.total, c.chargesNothing ? 0.0 : 11.6);
  EXPECT_EQ(stored.amountPaid, c.chargesNothing ? 0.0 : 20.0);
  EXPECT_EQ(stored.change, c.chargesNothing ? 0.0 : 8.4);
  EXPECT_EQ(stored.subtotal, 10.0);
  EXPECT_EQ(stored.discount, 0.5);
  EXPECT_EQ(stored.taxAmount, 1.6);
  EXPECT_EQ(stored.paymentMethod, "method");
}

// The near misses differ from the exact label only in letter case or one trailing space, so a
// comparison that trims or ignores case would fail here. The names become part of the test names,
// where gtest wants unique ones made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Labels, SalesHouseAccount,
                         ::testing::Values(HouseAccountCase{"exact", "Cuenta casa", true},
                                           HouseAccountCase{"other_case", "Cuenta Casa", false},
                                           HouseAccountCase{"lower_case", "cuenta casa", false},
                                           HouseAccountCase{"trailing_space", "Cuenta casa ", false},
                                           HouseAccountCase{"ordinary", "Efectivo", false},
                                           HouseAccountCase{"missing_method", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time can't be known beforehand, so it is bracketed by two clock readings. The bounds are
// inclusive because all three may fall in the same second.
TEST_F(SalesDaoTest, CreateWithoutLinesOrTimeStampsTheInsertTime) {
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  const std::string id = sell({.paymentMethod = "none", .total = 1.0});
  const std::int64_t after = DateTime::now().secondsSinceEpoch();
  EXPECT_GE(sale(id).createdAt.secondsSinceEpoch(), before);
  EXPECT_LE(sale(id).createdAt.secondsSinceEpoch(), after);
  EXPECT_TRUE(runUntilComplete(sales().getSaleItems(id)).empty());
}

// The checkout writes its lines' time with them, its own stamp or the one
// given; a line written afterwards by another road (a replica's upsert) gets
// its sale's time from the database.
TEST_F(SalesDaoTest, EveryLineCarriesItsSalesTime) {
  const std::string given = sell({.total = 6.0, .items = {line("coffee", 1), line("tea", 2)},
                                  .createdAt = DateTime::fromSeconds(1'700'000'500)});
  const std::string stamped = sell({.total = 2.0, .items = {line("coffee", 1)}});
  // This line is given no time of its own, so the count of 3 below is the two checkout lines plus
  // this one with the time filled in.
  runUntilComplete(sales().upsertSaleItem(SaleItemsCompanion::insert(given, 1, 1.0, 1.0, {.id = std::string("later")})));
  EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ? AND sold_at = 1700000500", {given}), 3);
  // The stamp is chosen during the sale, so the line is compared with the createdAt that its sale
  // ended up with.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items WHERE sale_id = ? AND sold_at = ?",
                  {stamped, sale(stamped).createdAt.secondsSinceEpoch()}),
            1);
}

TEST_F(SalesDaoTest, CreateThatFailsOnAConstraintLeavesNothing) {
  // The first line is valid and the second names an unknown product, so the sale and its coffee
  // line must be undone together. The next two calls fail on the turn and on the customer instead.
  EXPECT_ANY_THROW(sell({.total = 1.0, .items = {line("coffee", 1), line("no-such-product", 1)}}));
  EXPECT_ANY_THROW(sell({.workingTurnId = "no-such-turn", .total = 1.0, .items = {line("coffee", 1)}}));
  EXPECT_ANY_THROW(sell({.total = 1.0, .customerId = "nobody"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sale_items"), 0);
}

// Adds a product with a recipe: one latte takes 0.25 of milk and 2.0 of beans, so giving back a
// latte must also raise both ingredients.
class SaleDeletionTest : public SalesDaoTest {
 protected:
  void SetUp() override {
    // The override hides the base version, so it is called explicitly; without it there would be
    // no user, turn, coffee or tea.
    SalesDaoTest::SetUp();
    product("latte", 5.0);
    ingredient("milk", 100.0);
    ingredient("beans", 50.0);
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "milk", 0.25)));
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "beans", 2.0)));
  }
};

TEST_F(SaleDeletionTest, GivesBackTheUnreturnedUnitsWithTheirRecipe) {
  const std::string id = sell({.total = 20.0, .items = {line("latte", 3), line("coffee", 4), line("tea", 2)}});
  const std::string other = sell({.total = 2.0, .items = {line("coffee", 1)}});
  // The coffee line had 1 unit returned; the tea product is gone (its lines keep null).
  runUntilComplete(db->customStatement("UPDATE sale_items SET returned_quantity = 1 WHERE product_id = 'coffee' "
                                       "AND sale_id = ?", {id}));
  // Has to run before the product is deleted: afterwards the line's product_id is null and this
  // condition would no longer match it.
  runUntilComplete(db->customStatement("UPDATE sale_items SET returned_quantity = 2 WHERE product_id = 'tea'"));
  runUntilComplete(db->products().deleteWhere("id = 'tea'"));

  EXPECT_EQ(runUntilComplete(sales().deleteSale(id)), 1);
  // Three lattes come back: 5 + 3 = 8, milk 100 + 3 * 0.25 = 100.75, beans 50 + 3 * 2 = 56. Coffee
  // gets only the 4 - 1 = 3 unreturned units, 10 + 3 = 13; the unit in the other sale is not
  // counted.
  EXPECT_EQ(stockOf("products", "latte"), 8.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 100.75);
  EXPECT_EQ(stockOf("ingredients", "beans"), 56.0);
  EXPECT_EQ(stockOf("products", "coffee"), 13.0);
  EXPECT_FALSE(runUntilComplete(sales().getSaleById(id)).has_value());
  EXPECT_TRUE(runUntilComplete(sales().getSaleItems(id)).empty());
  EXPECT_EQ(runUntilComplete(sales().getSaleItems(other)).size(), 1u);

  // A repeated deletion finds no sale, reports 0 rows and must not give the stock back a second
  // time.
  EXPECT_EQ(runUntilComplete(sales().deleteSale(id)), 0);
  EXPECT_EQ(runUntilComplete(sales().deleteSale("no-such-sale")), 0);
  EXPECT_EQ(stockOf("products", "latte"), 8.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(SaleDeletionTest, RefusesASaleWithReturnsAndChangesNothing) {
  const std::string id = sell({.total = 6.0, .items = {line("latte", 3)}});
  // The refusal hangs on this return row, not on the lines' returned quantity: the test above
  // deletes a sale whose lines have returned units but which has no return row.
  runUntilComplete(db->saleReturns().insert(SaleReturnsCompanion::insert(id, ReturnReason::damaged, "ana", 2.0)));
  // Compares the failure's text with the Spanish localised message, so a failure for some other
  // reason does not pass. The checks after it show that the sale, its line and both stocks are as
  // before.
  EXPECT_EQ(failureOf([&] { runUntilComplete(sales().deleteSale(id)); }),
            std::string(AppLocalizationsEs().sNoSePuedeEliminarUnaVentaConDevoluciones()));
  EXPECT_TRUE(runUntilComplete(sales().getSaleById(id)).has_value());
  EXPECT_EQ(runUntilComplete(sales().getSaleItems(id)).size(), 1u);
  EXPECT_EQ(stockOf("products", "latte"), 5.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 100.0);
}

TEST_F(SalesDaoTest, InsertAndUpdateWriteSyncedRowsAsGiven) {
  paymentMethod("house", "Cuenta casa");
  // Another terminal's row is stored unchanged: no house-account rule here.
  EXPECT_EQ(runUntilComplete(sales().insertSale(SalesCompanion::insert(
                5.0, 5.0, 0.0, "turn", {.id = std::string("s-1"), .paymentMethod = std::string("house")}))),
            "s-1");
  EXPECT_EQ(sale("s-1").total, 5.0);
  // Without an id the insert draws one and returns it, so the caller can address the row later.
  const std::string drawn = runUntilComplete(sales().insertSale(SalesCompanion::insert(7.0, 7.0, 0.0, "turn")));
  EXPECT_EQ(drawn.size(), 36u);
  // insertSale is a plain insert: an id already in use throws and does not overwrite the stored
  // sale.
  EXPECT_ANY_THROW(runUntilComplete(sales().insertSale(SalesCompanion::insert(1.0, 1.0, 0.0, "turn", {.id = drawn}))));

  // Only the fields given are written: amountPaid stays 7.0, and the other sale shows that the
  // update is confined to the given id.
  EXPECT_EQ(runUntilComplete(sales().updateSale({.id = drawn, .total = 9.0, .returnedTotal = 2.0})), 1);
  EXPECT_EQ(sale(drawn).total, 9.0);
  EXPECT_EQ(sale(drawn).returnedTotal, 2.0);
  EXPECT_EQ(sale(drawn).amountPaid, 7.0);
  EXPECT_EQ(sale("s-1").total, 5.0);
  EXPECT_EQ(sale("s-1").returnedTotal, 0.0);
  // An unknown id is an ordinary outcome, 0 rows changed, whereas a value set with no id at all is
  // a caller's error and throws.
  EXPECT_EQ(runUntilComplete(sales().updateSale({.id = std::string("no-such-sale"), .total = 1.0})), 0);
  EXPECT_THROW(runUntilComplete(sales().updateSale({.total = 1.0})), std::invalid_argument);
}

TEST_F(SalesDaoTest, UpsertAndDeleteOfALineMoveNoStock) {
  const std::string id = sell({.total = 2.0});
  // The sale is created without lines, so this is the sole line in the database. It starts with 1
  // of its 2 units returned.
  SaleItemsCompanion values = SaleItemsCompanion::insert(
      id, 2, 3.0, 6.0, {.id = std::string("line"), .productId = std::optional<std::string>("coffee"),
                        .returnedQuantity = 1});
  runUntilComplete(sales().upsertSaleItem(values));
  EXPECT_EQ(runUntilComplete(sales().getSaleItems(id)).at(0).returnedQuantity, 1);

  // The stored line takes what the value set gives and keeps what it leaves
  // out: a returned quantity is never reset behind the returns' back.
  values.quantity = 5;
  // absent() means "not given", which differs from writing 0: the stored returned quantity of 1
  // has to survive the second upsert.
  values.returnedQuantity = ColumnValue<std::int64_t>::absent();
  runUntilComplete(sales().upsertSaleItem(values));
  const auto items = runUntilComplete(sales().getAllSaleItems());
  // Still one row: the second upsert found the line by its id and changed it rather than adding
  // another.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].quantity, 5);
  EXPECT_EQ(items[0].returnedQuantity, 1);
  EXPECT_EQ(stockOf("products", "coffee"), 10.0);
  // An upsert needs the id to tell a new line from a stored one, so unlike insertSale it refuses a
  // value set without one.
  EXPECT_THROW(runUntilComplete(sales().upsertSaleItem(SaleItemsCompanion::insert(id, 1, 1.0, 1.0))),
               std::invalid_argument);

  EXPECT_EQ(runUntilComplete(sales().deleteSaleItem("line")), 1);
  EXPECT_EQ(runUntilComplete(sales().deleteSaleItem("line")), 0);
  // Removing a line on its own gives nothing back, although 5 - 1 = 4 of its units are unreturned;
  // only deleteSale returns stock.
  EXPECT_EQ(stockOf("products", "coffee"), 10.0);
}

}  // namespace
}  // namespace tarvex
