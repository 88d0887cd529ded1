// SPDX-License-Identifier: MIT
// Editing a completed sale over a real database file: the stock each changed,
// added or removed line moves (recipes included), the line totals computed
// from the drafts, the header with the house-account rule, the working turn
// moved by the differences, the returns guard, the refusals, and a failure at
// any step (a check, missing stock, the caller's callback) leaving the
// database exactly as it was. Also the lines test, the lines text and the
// audited values that the callers build around an edit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/customers.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Everything an edit may write, to show that a failed one wrote nothing.
struct StoredState {
  // Audit entries are not part of this snapshot, so a test that writes them has to check them
  // separately.
  std::vector<Product> products;
  std::vector<Ingredient> ingredients;
  std::vector<Sale> sales;
  std::vector<SaleItem> lines;
  std::vector<WorkingTurn> turns;

  // Compares row by row, in order, with exact values, which is why state() sorts each table by id
  // before filling the vectors.
  bool operator==(const StoredState&) const = default;
};

// The products carry names that differ from their ids, such as "Café" for coffee, so a test can
// tell which of the two a text uses. Latte is the one product with a recipe: 0.25 milk and 2 beans
// a unit.
class SaleEditingTest : public ::testing::Test {
 protected:
  // Rows go in before those that refer to them. The stocks set here, 10 coffee, 10 tea, 20 latte,
  // 100 milk and 50 beans, still hold after a sale, because createSale moves no stock.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::fromSeconds(1'700'000'000), 100.0, {.id = std::string("turn")})));
    runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    runUntilComplete(
        db->paymentMethods().insert(PaymentMethodsCompanion::insert("Cuenta casa", {.id = std::string("house")})));
    product("coffee", "Café", 10.0);
    product("tea", "Té", 10.0);
    product("latte", "Latte", 20.0);
    ingredient("milk", 100.0);
    ingredient("beans", 50.0);
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "milk", 0.25)));
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "beans", 2.0)));
  }

  void product(const std::string& id, const std::string& name, double stock) {
    runUntilComplete(db->products().insert(ProductsCompanion::insert(name, {.id = id, .stock = stock})));
  }
  void ingredient(const std::string& id, double stock) {
    runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g, {.id = id})));
  }
  // The table name is joined into the text because SQL binds values, not identifiers. The stock is
  // read as a double.
  double stockOf(const std::string& table, const std::string& id) {
    return std::get<double>(
        runUntilComplete(db->customSelect("SELECT stock FROM " + table + " WHERE id = ?", {id})).at(0).at(0));
  }
  // Reads the turn afresh at each call, so an assertion sees the totals as stored after the edit.
  WorkingTurn turn() { return runUntilComplete(db->workingTurnsDao().getWorkingTurnById("turn")).value(); }

  // The line total leaves any discount out. The default price of 2.0 is behind most of the amounts
  // expected below.
  static SaleLineInput line(std::string productId, std::int64_t quantity, double price = 2.0) {
    return {.price = price, .productId = std::move(productId), .quantity = quantity,
            .total = price * static_cast<double>(quantity)};
  }
  // A sale as the checkout leaves it: stored, and counted in the turn's totals.
  std::string sell(std::vector<SaleLineInput> lines, double total = 20.0, double tax = 2.0) {
    // The header does not follow from the lines: two coffees at 2.0 make 4.00, while the sale's
    // total is 20.00 by default. Paying 5.00 more than the total gives the change of 5.00.
    const std::string id = runUntilComplete(sales().createSale({.workingTurnId = "turn", .paymentMethod = "cash",
                                                                .total = total, .amountPaid = total + 5.0,
                                                                .change = 5.0, .subtotal = total - tax,
                                                                .taxAmount = tax, .items = std::move(lines)}));
    // createSale does not add to the turn, so this step does. Without it the turn would start at 0
    // and the differences that an edit applies would give wrong totals.
    runUntilComplete(db->workingTurnsDao().updateWorkingTurnSales("turn", total, tax));
    return id;
  }
  Sale sale(const std::string& id) { return runUntilComplete(sales().getSaleById(id)).value(); }
  // Ordered by rowid, which follows insertion, so index 0 is the first line sold and lines added
  // by an edit come after the stored ones. Tests that index into the result, or into the drafts
  // built from it, depend on this.
  std::vector<SaleItem> lines(const std::string& saleId) {
    auto rows = runUntilComplete(db->customSelect("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", {saleId}));
    std::vector<SaleItem> items;
    for (const auto& row : rows) items.push_back(SaleItem::fromRow(row));
    return items;
  }
  // Returns a copy of the first match, which a test can keep to compare with the line after an
  // edit.
  SaleItem lineOf(const std::string& saleId, const std::string& productId) {
    for (const SaleItem& item : lines(saleId)) {
      if (item.productId == productId) return item;
    }
    throw std::logic_error("no line of " + productId);
  }

  // The edit that changes nothing: every stored line as a draft, the header as stored.
  SaleEdit unchanged(const std::string& saleId) {
    const Sale stored = sale(saleId);
    SaleEdit edit{.saleId = saleId, .paymentMethod = stored.paymentMethod, .amountPaid = stored.amountPaid,
                  .change = stored.change, .subtotal = stored.subtotal, .discount = stored.discount,
                  .taxAmount = stored.taxAmount, .total = stored.total,
                  .discountType = discountTypeFromString(stored.discountType), .discountValue = stored.discountValue,
                  .taxBreakdown = stored.taxBreakdown, .evidence = stored.evidence, .customerId = stored.customerId};
    // The drafts keep the order of the stored lines, so items[0] of the edit is lines(saleId)[0].
    for (const SaleItem& item : lines(saleId)) edit.items.push_back(draftOf(item));
    return edit;
  }
  // Carrying the line's id is what makes the draft a change of that line; a draft without an id
  // adds a new one. The draft holds no total, since the edit computes it.
  static SaleEditItemDraft draftOf(const SaleItem& item) {
    return {.saleItemId = item.id, .productId = item.productId, .quantity = item.quantity, .price = item.price,
            .discountType = discountTypeFromString(item.discountType), .discountValue = item.discountValue};
  }
  // Gives a reference into edit.items, so it must be used before anything is added to that vector,
  // which may move its elements.
  static SaleEditItemDraft& draftFor(SaleEdit& edit, const SaleItem& item) {
    for (SaleEditItemDraft& draft : edit.items) {
      if (draft.saleItemId == item.id) return draft;
    }
    throw std::logic_error("no draft of " + item.id);
  }
  // Waits for the edit to finish and lets its exception through, which failureOf relies on.
  void edit(SaleEdit values) { runUntilComplete(sales().editSale(std::move(values))); }

  // Reads whole rows, so a change in any mapped column shows. Sorting by id makes two snapshots
  // comparable whatever order the rows were written in.
  StoredState state() {
    StoredState s;
    for (const auto& row : runUntilComplete(db->customSelect("SELECT * FROM products ORDER BY id"))) {
      s.products.push_back(Product::fromRow(row));
    }
    for (const auto& row : runUntilComplete(db->customSelect("SELECT * FROM ingredients ORDER BY id"))) {
      s.ingredients.push_back(Ingredient::fromRow(row));
    }
    for (const auto& row : runUntilComplete(db->customSelect("SELECT * FROM sales ORDER BY id"))) {
      s.sales.push_back(Sale::fromRow(row));
    }
    for (const auto& row : runUntilComplete(db->customSelect("SELECT * FROM sale_items ORDER BY id"))) {
      s.lines.push_back(SaleItem::fromRow(row));
    }
    for (const auto& row : runUntilComplete(db->customSelect("SELECT * FROM working_turns ORDER BY id"))) {
      s.turns.push_back(WorkingTurn::fromRow(row));
    }
    return s;
  }

  // The message carries the product's id, not its name, and the units that the edit had to
  // reserve, which for a raised line is the difference and not the new quantity.
  static std::string stockMessage(const std::string& productId, std::int64_t units) {
    return AppLocalizationsEs().sNoHayMasStockDisponibleDeArg0Stock(productId, units);
  }

  SalesDao& sales() { return db->salesDao(); }

  // Must stay above db: open() is called on it while db is being initialised, and db is destroyed
  // first.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(SaleEditingTest, RaisingAndLoweringALineMovesTheDifferenceWithItsRecipe) {
  const std::string id = sell({line("latte", 2)});
  SaleEdit raise = unchanged(id);
  // From 2 to 5 reserves three more units: latte 20 - 3 = 17, milk 100 - 3 × 0.25 = 99.25, beans
  // 50 - 3 × 2 = 44.
  raise.items[0].quantity = 5;
  edit(raise);
  EXPECT_EQ(stockOf("products", "latte"), 17.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 99.25);
  EXPECT_EQ(stockOf("ingredients", "beans"), 44.0);
  EXPECT_EQ(lines(id).at(0).quantity, 5);
  // Computed from the draft as 5 × 2.0, while the sale's own total is stored as the edit gives it.
  EXPECT_EQ(lines(id).at(0).total, 10.0);

  // Built again from the database, so the draft starts from the stored quantity of 5, and lowering
  // it to 2 gives back the same three units.
  SaleEdit lower = unchanged(id);
  lower.items[0].quantity = 2;
  edit(lower);
  EXPECT_EQ(stockOf("products", "latte"), 20.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 100.0);
  EXPECT_EQ(stockOf("ingredients", "beans"), 50.0);
  EXPECT_EQ(lines(id).at(0).quantity, 2);
}

TEST_F(SaleEditingTest, ReplacingTheProductGivesTheOldOneBackAndReservesTheNewOne) {
  const std::string id = sell({line("coffee", 2), line("tea", 1)});
  const SaleItem coffee = lineOf(id, "coffee");
  SaleEdit values = unchanged(id);
  // Just the product changes; the quantity of 2 now counts in full for both products. Coffee gets
  // 2 back, 10 + 2 = 12, and latte gives 2, 20 - 2 = 18, with 2 × 0.25 milk.
  draftFor(values, coffee).productId = "latte";
  edit(values);
  EXPECT_EQ(stockOf("products", "coffee"), 12.0);
  EXPECT_EQ(stockOf("products", "latte"), 18.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 99.5);
  EXPECT_EQ(stockOf("products", "tea"), 10.0);
  const auto stored = lines(id);
  ASSERT_EQ(stored.size(), 2u);
  // The line is updated in place: it keeps its id and its position, so whatever refers to the line
  // still finds it.
  EXPECT_EQ(stored[0].id, coffee.id);
  EXPECT_EQ(stored[0].productId, "latte");
  EXPECT_EQ(stored[0].quantity, 2);
  EXPECT_EQ(stored[1].productId, "tea");
}

TEST_F(SaleEditingTest, RemovedLinesGiveTheirUnitsBackOnceAndGo) {
  const std::string id = sell({line("coffee", 4), line("latte", 1)});
  const SaleItem coffee = lineOf(id, "coffee");
  const SaleItem latte = lineOf(id, "latte");
  // Only the removal: the latte line, named in neither list, stays as it is.
  edit({.saleId = id, .removedItemIds = {coffee.id, coffee.id}, .paymentMethod = "cash", .amountPaid = 25.0,
        .subtotal = 18.0, .taxAmount = 2.0, .total = 20.0});
  // The id was listed twice, but the four units return once: 10 + 4 = 14, not 18.
  EXPECT_EQ(stockOf("products", "coffee"), 14.0);
  // Compares the whole row, so the line that the edit did not name must be unchanged in each
  // field. An edit with no drafts is accepted here because it has a removal.
  EXPECT_EQ(lines(id), std::vector<SaleItem>{latte});
  EXPECT_EQ(stockOf("products", "latte"), 20.0);
}

TEST_F(SaleEditingTest, NewLinesReserveTheirUnitsAndStoreTheComputedAmounts) {
  const std::string id = sell({line("coffee", 1)});
  SaleEdit values = unchanged(id);
  // 3 × 2.5 = 7.50, and 10 % of it is 0.75, which leaves 6.75. Three lattes also take 3 × 2 = 6
  // beans.
  values.items.push_back({.saleItemId = std::nullopt, .productId = "latte", .quantity = 3, .price = 2.5,
                          .discountType = DiscountType::percentage, .discountValue = 10.0});
  // The fixed discount equals the line's 2 × 5.0 = 10.00, the largest it may be, and the total
  // comes to 0.00.
  values.items.push_back({.saleItemId = std::nullopt, .productId = "tea", .quantity = 2, .price = 5.0,
                          .discountType = DiscountType::fixed, .discountValue = 10.0});
  // A new line may name no product; it is stored with its amount and moves no stock.
  values.items.push_back({.saleItemId = std::nullopt, .productId = std::nullopt, .quantity = 1, .price = 1.25,
                          .discountType = std::nullopt});
  edit(values);
  EXPECT_EQ(stockOf("products", "latte"), 17.0);
  EXPECT_EQ(stockOf("ingredients", "beans"), 44.0);
  EXPECT_EQ(stockOf("products", "tea"), 8.0);
  const auto stored = lines(id);
  // The stored coffee line comes first, then the three new ones in the order of their drafts.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[1].saleId, id);
  // A text UUID has 36 characters, so the edit gave the new line an id of its own.
  EXPECT_EQ(stored[1].id.size(), 36u);
  EXPECT_EQ(stored[1].discountType, "percentage");
  EXPECT_EQ(stored[1].discountAmount, 0.75);
  EXPECT_EQ(stored[1].total, 6.75);
  EXPECT_EQ(stored[1].returnedQuantity, 0);
  EXPECT_EQ(stored[2].discountType, "fixed");
  EXPECT_EQ(stored[2].discountAmount, 10.0);
  EXPECT_EQ(stored[2].total, 0.0);
  EXPECT_EQ(stored[3].productId, std::nullopt);
  EXPECT_EQ(stored[3].discountType, std::nullopt);
  EXPECT_EQ(stored[3].total, 1.25);
}

TEST_F(SaleEditingTest, TheHeaderIsStoredAsGivenAndTheTurnMovesByTheDifferences) {
  // The customer must exist before the edit names it on the sale.
  runUntilComplete(db->customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  const std::string id = sell({line("coffee", 2)}, 20.0, 2.0);
  // Kept to compare the columns that an edit does not carry.
  const Sale before = sale(id);
  // The turn is moved whether it is open or closed.
  runUntilComplete(db->customStatement("UPDATE working_turns SET end_time = 1700003600"));
  const SaleTaxBreakdown taxes{{{.taxId = "iva", .name = "IVA", .rate = 10.0, .amount = 2.5}}};
  SaleEdit values = unchanged(id);
  // The amounts fit together, 24.0 - 1.5 + 2.5 = 25.0, but they are passed in ready made: the
  // lines still sum to 4.00 and the edit does not derive the header from them.
  values.total = 25.0;
  values.taxAmount = 2.5;
  values.subtotal = 24.0;
  values.discount = 1.5;
  values.discountType = DiscountType::fixed;
  values.discountValue = 1.5;
  values.amountPaid = 30.0;
  values.change = 5.0;
  values.taxBreakdown = taxes;
  values.evidence = "ref-9";
  values.customerId = "eva";
  edit(values);
  const Sale after = sale(id);
  EXPECT_EQ(after.total, 25.0);
  EXPECT_EQ(after.taxAmount, 2.5);
  EXPECT_EQ(after.subtotal, 24.0);
  EXPECT_EQ(after.discount, 1.5);
  EXPECT_EQ(after.discountType, "fixed");
  EXPECT_EQ(after.discountValue, 1.5);
  EXPECT_EQ(after.amountPaid, 30.0);
  EXPECT_EQ(after.change, 5.0);
  EXPECT_EQ(after.taxBreakdown, taxes);
  EXPECT_EQ(after.evidence, "ref-9");
  EXPECT_EQ(after.customerId, "eva");
  // Creation time, turn and exchange rate are not part of the edit, so they must survive it.
  EXPECT_EQ(after.createdAt, before.createdAt);
  EXPECT_EQ(after.workingTurnId, "turn");
  EXPECT_EQ(after.exchangeRate, before.exchangeRate);
  // The turn moves by new less old: 20 + (25 - 20) = 25 for sales, and 2 + (2.5 - 2) = 2.5 for
  // tax.
  EXPECT_EQ(turn().accumulatedSales, 25.0);
  EXPECT_EQ(turn().taxAmount, 2.5);

  // An absent customer keeps the stored one.
  values = unchanged(id);
  // Absent and none are different: absent leaves the column alone, while none, used below, writes
  // NULL over it.
  values.customerId = ColumnValue<std::optional<std::string>>::absent();
  edit(values);
  EXPECT_EQ(sale(id).customerId, "eva");

  // None clears the customer and the discount type.
  values = unchanged(id);
  values.customerId = std::nullopt;
  values.discountType = std::nullopt;
  edit(values);
  EXPECT_EQ(sale(id).customerId, std::nullopt);
  EXPECT_EQ(sale(id).discountType, std::nullopt);
}

TEST_F(SaleEditingTest, AnEditThatKeepsTotalAndTaxLeavesTheTurnAlone) {
  const std::string id = sell({line("coffee", 2)});
  // Reading the turn's values could not tell an update by a zero difference from no update, so a
  // trigger counts the writes. It is created after sell, whose own update of the turn would
  // otherwise be counted.
  runUntilComplete(db->customStatement(
      "CREATE TEMP TABLE turn_writes (n INTEGER);"
      "CREATE TEMP TRIGGER count_turn_writes AFTER UPDATE ON working_turns BEGIN INSERT INTO turn_writes VALUES (1); END;"));
  SaleEdit values = unchanged(id);
  // The stock and the line change while total and tax keep their values, which is what should
  // spare the turn.
  values.items[0].quantity = 3;
  values.evidence = "ref-1";
  edit(values);
  EXPECT_EQ(std::get<std::int64_t>(runUntilComplete(db->customSelect("SELECT COUNT(*) FROM turn_writes")).at(0).at(0)),
            0);
  EXPECT_EQ(turn().accumulatedSales, 20.0);
}

TEST_F(SaleEditingTest, TheHouseAccountChargesNothingAndTakesTheOldTotalOffTheTurn) {
  const std::string id = sell({line("coffee", 2)}, 20.0, 2.0);
  SaleEdit values = unchanged(id);
  // The edit still carries the total of 20.00 and the payment of 25.00; the switch of method alone
  // has to bring them to zero.
  values.paymentMethod = "house";
  values.taxAmount = 1.0;
  edit(values);
  const Sale after = sale(id);
  EXPECT_EQ(after.paymentMethod, "house");
  EXPECT_EQ(after.total, 0.0);
  EXPECT_EQ(after.amountPaid, 0.0);
  EXPECT_EQ(after.change, 0.0);
  // Subtotal and tax are kept as given, unlike the total, the amount paid and the change.
  EXPECT_EQ(after.subtotal, 18.0);
  EXPECT_EQ(after.taxAmount, 1.0);
  // 20 + (0 - 20) = 0 for sales. Tax follows its own difference, 2 + (1 - 2) = 1.
  EXPECT_EQ(turn().accumulatedSales, 0.0);
  EXPECT_EQ(turn().taxAmount, 1.0);
}

// One way to alter a valid edit, with the message expected for it. The name is both the test's
// suffix and the label in its output.
struct RefusalCase {
  const char* name;
  // Alters the edit in memory and touches no row, so the snapshot taken after it still shows the
  // database before the edit.
  std::function<void(SaleEdit&)> change;
  const char* message;  // nullptr: accepted
};

class SaleEditRefusals : public SaleEditingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SaleEditRefusals, AreThrownBeforeAnythingIsWritten) {
  // The order matters to the cases: items[0] is coffee and items[1] is latte, one unit at 2.0.
  // They alter the header or the latte draft, so an accepted case still lowers coffee.
  const std::string id = sell({line("coffee", 5, 2.0), line("latte", 1)});
  SaleEdit values = unchanged(id);
  // A change that would move stock, so that a refusal visibly kept it.
  values.items[0].quantity = 1;
  GetParam().change(values);
  const StoredState before = state();
  // Gives "no failure" when nothing is thrown, so accepted and refused cases go through the same
  // call.
  const std::string failure = failureOf([&] { edit(values); });
  if (GetParam().message == nullptr) {
    EXPECT_EQ(failure, "no failure");
    // Lowering coffee from 5 to 1 gives four units back: 10 + 4 = 14. It shows that an accepted
    // edit was carried out and not just let through.
    EXPECT_EQ(stockOf("products", "coffee"), 14.0);
  } else {
    EXPECT_EQ(failure, GetParam().message);
    EXPECT_EQ(state(), before);
  }
}

// Any ordered comparison with NaN is false, so a check such as "below zero" alone would let it
// pass. The cases that use it need a test for finite values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Not below zero either, so it needs the same test for finite values.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The cases come in pairs at the limits: 100 % is accepted and 100.5 % is not, and a fixed
// discount may equal the line but not exceed it. The discount value is checked even when no
// discount type is set. GoogleTest builds test names from the last argument, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Checks, SaleEditRefusals,
    ::testing::Values(
        RefusalCase{"missing_sale", [](SaleEdit& e) { e.saleId = "no-such-sale"; }, "Venta no encontrada"},
        RefusalCase{"no_lines_and_no_removals", [](SaleEdit& e) { e.items.clear(); },
                    "La venta debe tener al menos un artículo"},
        RefusalCase{"header_percentage_above_100",
                    [](SaleEdit& e) { e.discountType = DiscountType::percentage; e.discountValue = 100.5; },
                    "Descuento porcentual inválido"},
        RefusalCase{"header_percentage_100",
                    [](SaleEdit& e) { e.discountType = DiscountType::percentage; e.discountValue = 100.0; }, nullptr},
        RefusalCase{"header_negative_discount", [](SaleEdit& e) { e.discountValue = -1.0; }, "Descuento inválido"},
        RefusalCase{"header_discount_not_finite", [](SaleEdit& e) { e.discountValue = kNaN; }, "Descuento inválido"},
        RefusalCase{"no_unit", [](SaleEdit& e) { e.items[1].quantity = 0; }, "Cantidad inválida"},
        RefusalCase{"negative_price", [](SaleEdit& e) { e.items[1].price = -0.01; }, "Precio inválido"},
        RefusalCase{"price_not_finite", [](SaleEdit& e) { e.items[1].price = kInfinity; }, "Precio inválido"},
        RefusalCase{"line_negative_discount", [](SaleEdit& e) { e.items[1].discountValue = -1.0; },
                    "Descuento inválido"},
        RefusalCase{"line_percentage_above_100",
                    [](SaleEdit& e) { e.items[1].discountType = DiscountType::percentage; e.items[1].discountValue = 100.5; },
                    "Descuento porcentual inválido"},
        RefusalCase{"line_percentage_100",
                    [](SaleEdit& e) { e.items[1].discountType = DiscountType::percentage; e.items[1].discountValue = 100.0; },
                    nullptr},
        // The line is worth 5 × 2.0 = 10.00.
        RefusalCase{"fixed_above_the_line",
                    [](SaleEdit& e) {
                      // The quantity is raised to 5 so that the line is worth 10.00, which 10.01
                      // exceeds by one cent.
                      e.items[1].quantity = 5; e.items[1].discountType = DiscountType::fixed; e.items[1].discountValue = 10.01;
                    },
                    "Descuento fijo inválido"},
        RefusalCase{"fixed_the_whole_line",
                    [](SaleEdit& e) {
                      // Exactly the line's worth, so the line total comes to 0.00. The four extra
                      // lattes fit the stock of 20 and their eight beans the stock of 50.
                      e.items[1].quantity = 5; e.items[1].discountType = DiscountType::fixed; e.items[1].discountValue = 10.0;
                    },
                    nullptr},
        RefusalCase{"negative_total", [](SaleEdit& e) { e.total = -1.0; }, "Totales inválidos"},
        RefusalCase{"negative_discount_total", [](SaleEdit& e) { e.discount = -0.5; }, "Totales inválidos"},
        RefusalCase{"infinite_total", [](SaleEdit& e) { e.total = kInfinity; }, "Totales inválidos"},
        RefusalCase{"tax_not_a_number", [](SaleEdit& e) { e.taxAmount = kNaN; }, "Totales inválidos"},
        RefusalCase{"amount_paid_not_finite", [](SaleEdit& e) { e.amountPaid = kNaN; }, "Monto pagado inválido"},
        RefusalCase{"negative_amount_paid", [](SaleEdit& e) { e.amountPaid = -1.0; }, "Monto pagado inválido"},
        RefusalCase{"negative_change_is_stored", [](SaleEdit& e) { e.change = -3.0; }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaleEditingTest, UnknownLinesAreRefusedWithNothingWritten) {
  const std::string id = sell({line("coffee", 2)});
  const std::string other = sell({line("tea", 1)});
  const std::string notFound = std::string(AppLocalizationsEs().sNoSeEncontroElArticuloDeLaVenta());
  // One snapshot serves the three refusals, since each must leave the database as the previous one
  // did.
  const StoredState before = state();

  SaleEdit removeForeign = unchanged(id);
  // Each of these edits also lowers coffee to 1, a change that would show in the stock if it were
  // kept.
  removeForeign.items[0].quantity = 1;
  // The line exists but belongs to the other sale, and gets the same answer as one that does not
  // exist.
  removeForeign.removedItemIds = {lines(other).at(0).id};
  EXPECT_EQ(failureOf([&] { edit(removeForeign); }), notFound);

  SaleEdit changeForeign = unchanged(id);
  changeForeign.items[0].quantity = 1;
  // The draft carries the id of the other sale's line, so it is a change of that line and not a
  // new one.
  changeForeign.items.push_back(draftOf(lines(other).at(0)));
  EXPECT_EQ(failureOf([&] { edit(changeForeign); }), notFound);

  // A line cannot be removed and changed in the same edit.
  SaleEdit removeAndChange = unchanged(id);
  removeAndChange.items[0].quantity = 1;
  removeAndChange.removedItemIds = {lines(id).at(0).id};
  EXPECT_EQ(failureOf([&] { edit(removeAndChange); }), notFound);
  EXPECT_EQ(state(), before);
}

TEST_F(SaleEditingTest, MissingStockUndoesTheReservationsOfEarlierDrafts) {
  const std::string id = sell({line("coffee", 2), line("latte", 1)});
  const StoredState before = state();

  SaleEdit tooManyNew = unchanged(id);
  tooManyNew.items[0].quantity = 5;  // reserved first, then undone
  // Eleven teas against a stock of 10. By then the first draft has taken three more coffees, which
  // the failure must put back.
  tooManyNew.items.push_back(
      {.saleItemId = std::nullopt, .productId = "tea", .quantity = 11, .price = 1.0, .discountType = std::nullopt});
  EXPECT_EQ(failureOf([&] { edit(tooManyNew); }), stockMessage("tea", 11));
  EXPECT_EQ(state(), before);

  // Latte enough, beans not: 499 more units need 998 of them.
  runUntilComplete(db->customStatement("UPDATE products SET stock = 1000 WHERE id = 'latte'"));
  // A new snapshot, because the stock was just changed directly and the earlier one no longer
  // applies.
  const StoredState withLatte = state();
  SaleEdit tooFewBeans = unchanged(id);
  tooFewBeans.items[0].quantity = 3;
  tooFewBeans.items[1].quantity = 500;
  // The message names the product on the line, not the ingredient that ran short, and the 499
  // units added to the one already sold.
  EXPECT_EQ(failureOf([&] { edit(tooFewBeans); }), stockMessage("latte", 499));
  EXPECT_EQ(state(), withLatte);

  SaleEdit otherProduct = unchanged(id);
  // With another product all 12 units must come from tea, which has 10; the two coffees already
  // sold do not count towards them.
  otherProduct.items[0].productId = "tea";
  otherProduct.items[0].quantity = 12;
  EXPECT_EQ(failureOf([&] { edit(otherProduct); }), stockMessage("tea", 12));
  EXPECT_EQ(state(), withLatte);
}

TEST_F(SaleEditingTest, TheCallbackRunsInsideTheEditsJobAndItsWritesAreAnnouncedWithIt) {
  const std::string id = sell({line("coffee", 2)});
  // These outlive the callback, which captures them by reference and copies its arguments into
  // them for the comparisons after the edit.
  std::optional<Sale> seen;
  std::vector<SaleItem> seenLines;
  SaleEdit values = unchanged(id);
  values.items[0].quantity = 3;
  values.total = 26.0;
  // The callback gets the edit's own session, so what it writes commits or rolls back with the
  // edit.
  values.onSaleEdited = [&](DatabaseSession& session, const Sale& edited, const std::vector<SaleItem>& items) {
    seen = edited;
    seenLines = items;
    const sqlite::SqlValue entry[] = {edited.id};
    session.execute("INSERT INTO audit_logs (id, action, entity_type, entity_id) VALUES ('a1', 'update', 'sale', ?)",
                    entry);
    // Names the table that the raw statement wrote, so that the announcement after the commit can
    // carry it.
    session.noteWrites({"audit_logs"});
  };
  std::vector<TableSet> announced;
  // Registered before the edit, as a listener added later would miss its announcement. It asks for
  // two tables, and those are the two it is told about, although the edit also writes lines and
  // stock.
  auto listening = db->tableUpdates().listen({"audit_logs", "sales"}, [&](const TableSet& changed) {
    announced.push_back(changed);
  });
  edit(std::move(values));
  ASSERT_TRUE(seen.has_value());
  // The callback saw the header and lines exactly as they were committed, so it runs after both
  // have been written.
  EXPECT_EQ(*seen, sale(id));
  EXPECT_EQ(seenLines, lines(id));
  EXPECT_EQ(seenLines.at(0).quantity, 3);
  // One announcement, after the commit, with the callback's table among the edit's.
  EXPECT_EQ(announced, (std::vector<TableSet>{{"audit_logs", "sales"}}));

  // A failing callback undoes the stock, the lines, the header, the turn and its own writes.
  const StoredState before = state();
  SaleEdit failing = unchanged(id);
  failing.items[0].quantity = 6;
  failing.total = 40.0;
  failing.taxAmount = 4.0;
  // It writes its own entry before throwing, so the test also covers the rollback of the
  // callback's write.
  failing.onSaleEdited = [](DatabaseSession& session, const Sale&, const std::vector<SaleItem>&) {
    session.execute("INSERT INTO audit_logs (id, action, entity_type) VALUES ('a2', 'update', 'sale')");
    throw std::runtime_error("audit failed");
  };
  EXPECT_EQ(failureOf([&] { edit(std::move(failing)); }), "audit failed");
  EXPECT_EQ(state(), before);
  // The one entry is the first callback's. The snapshot does not hold this table, hence the
  // separate check.
  EXPECT_EQ(runUntilComplete(db->customSelect("SELECT id FROM audit_logs")).size(), 1u);
  // Still the single announcement of the first edit: one that was rolled back tells listeners
  // nothing.
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(SaleEditingTest, AnEditInsideTheCallersJobGoesWhenALaterStepFails) {
  const std::string id = sell({line("latte", 2)});
  const StoredState before = state();
  SaleEdit values = unchanged(id);
  values.items[0].quantity = 4;
  values.total = 30.0;
  // editSaleOn works on the caller's session, so the edit succeeds inside the transaction and is
  // undone when the later step throws. The edit is captured by reference and must live until the
  // job is done.
  auto job = db->runInTransaction({"sales"}, [&values](DatabaseSession& session) {
    SalesDao::editSaleOn(session, values);
    throw std::runtime_error("a later step failed");
  });
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }), "a later step failed");
  EXPECT_EQ(state(), before);
}

TEST_F(SaleEditingTest, ASaleWithReturnsMayChangeOnlyWhatTheReturnsDoNotRestOn) {
  runUntilComplete(db->customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  const std::string id = sell({line("coffee", 3), line("tea", 1)});
  // Set directly on the line, with no return row stored, so the guard has to react to the line's
  // returned count.
  runUntilComplete(db->customStatement("UPDATE sale_items SET returned_quantity = 1 WHERE product_id = 'coffee'"));
  const std::string refused = std::string(AppLocalizationsEs().sNoSePuedeEliminarUnaVentaConDevoluciones());

  // Evidence, customer and change do not enter into what was returned, so they stay open to
  // editing.
  SaleEdit allowed = unchanged(id);
  allowed.evidence = "ref-2";
  allowed.customerId = "eva";
  allowed.change = 4.0;
  edit(allowed);
  EXPECT_EQ(sale(id).evidence, "ref-2");
  EXPECT_EQ(sale(id).customerId, "eva");

  const StoredState before = state();
  // Each change alters one thing of an edit that would otherwise be accepted. Leaving a line out
  // of the drafts is refused here as well, although in a sale without returns the line would
  // simply stay. Setting a discount type is refused even with a discount value of zero.
  const std::vector<std::function<void(SaleEdit&)>> forbidden = {
      [](SaleEdit& e) { e.items[0].price = 2.5; },
      [](SaleEdit& e) { e.items[1].quantity = 2; },
      [](SaleEdit& e) { e.items.pop_back(); },
      [&](SaleEdit& e) { e.removedItemIds = {lineOf(id, "tea").id}; },
      [](SaleEdit& e) { e.total = 21.0; },
      [](SaleEdit& e) { e.paymentMethod = "house"; },
      [](SaleEdit& e) { e.discountType = DiscountType::fixed; },
  };
  for (std::size_t i = 0; i < forbidden.size(); ++i) {
    // Starts afresh for each case, so that one forbidden change cannot hide behind another.
    SaleEdit values = unchanged(id);
    forbidden[i](values);
    EXPECT_EQ(failureOf([&] { edit(values); }), refused) << "case " << i;
  }
  EXPECT_EQ(state(), before);

  // A returned total alone counts as a return too.
  const std::string second = sell({line("tea", 1)});
  runUntilComplete(db->customStatement("UPDATE sales SET returned_total = 2.0 WHERE id = ?", {second}));
  SaleEdit values = unchanged(second);
  values.items[0].quantity = 2;
  EXPECT_EQ(failureOf([&] { edit(values); }), refused);
}

TEST_F(SaleEditingTest, EveryLineKeepsItsStockInStepWithWhatIsStored) {
  // A draft without a product keeps the line's product, and moves its stock.
  const std::string id = sell({line("coffee", 4)});
  SaleEdit lower = unchanged(id);
  // The stored coffee line is used instead: 4 to 1 gives back three units, 10 + 3 = 13.
  lower.items[0].productId = std::nullopt;
  lower.items[0].quantity = 1;
  edit(lower);
  EXPECT_EQ(lines(id).at(0).productId, "coffee");
  EXPECT_EQ(stockOf("products", "coffee"), 13.0);

  // Two drafts of one line: the second moves the stock from the first's result.
  SaleEdit twice = unchanged(id);
  twice.items[0].quantity = 3;
  twice.items.push_back(twice.items[0]);
  // The line holds 1 unit. The first draft takes two, 13 - 2 = 11, and the second gives one back,
  // 12. Measuring both from the stored 1 would end at 10.
  twice.items[1].quantity = 2;
  edit(twice);
  EXPECT_EQ(lines(id).at(0).quantity, 2);
  EXPECT_EQ(stockOf("products", "coffee"), 12.0);

  // A line whose product is gone takes the product the draft names.
  runUntilComplete(db->customStatement("UPDATE sale_items SET product_id = NULL"));
  SaleEdit named = unchanged(id);
  // The line names no product any more, so nothing goes back to coffee, while tea gives the line's
  // full two units: 10 - 2 = 8.
  named.items[0].productId = "tea";
  edit(named);
  EXPECT_EQ(lines(id).at(0).productId, "tea");
  EXPECT_EQ(stockOf("products", "tea"), 8.0);
  EXPECT_EQ(stockOf("products", "coffee"), 12.0);

  // Neither the draft nor the line has a product: no stock to reserve.
  runUntilComplete(db->customStatement("UPDATE sale_items SET product_id = NULL"));
  SaleEdit raise = unchanged(id);
  raise.items[0].quantity = 3;
  // The raise needs one unit that no product can give. The message then has an empty id.
  EXPECT_EQ(failureOf([&] { edit(raise); }), stockMessage("", 1));
  SaleEdit lowerWithout = unchanged(id);
  // Lowering needs no reservation, so it is accepted, and the unit given up goes to no stock.
  lowerWithout.items[0].quantity = 1;
  edit(lowerWithout);
  EXPECT_EQ(lines(id).at(0).quantity, 1);
  EXPECT_EQ(stockOf("products", "tea"), 8.0);
}

TEST_F(SaleEditingTest, ItemsDifferWhenAnyLineWouldChange) {
  const std::string id = sell({line("coffee", 2), line("tea", 1)});
  const std::vector<SaleItem> stored = lines(id);
  const SaleEdit same = unchanged(id);
  EXPECT_FALSE(SalesDao::itemsDifferForEdit(stored, same.items, {}));
  // Lines are matched by id, so the order of the drafts makes no difference.
  std::vector<SaleEditItemDraft> reordered = {same.items[1], same.items[0]};
  EXPECT_FALSE(SalesDao::itemsDifferForEdit(stored, reordered, {}));

  // A removal counts by itself, even when the drafts still name each stored line as it is.
  EXPECT_TRUE(SalesDao::itemsDifferForEdit(stored, same.items, {stored[0].id}));
  // Each lambda changes one field or the set of lines. A draft without a product counts as
  // different, though an edit would keep the stored product, and a price off by 0.0000001 does
  // too, since no tolerance is applied.
  const std::vector<std::function<void(std::vector<SaleEditItemDraft>&)>> changes = {
      [](auto& d) { d.pop_back(); },
      [](auto& d) { d[0].saleItemId = std::nullopt; },
      [](auto& d) { d[0].saleItemId = "no-such-line"; },
      [](auto& d) { d[0].productId = "latte"; },
      [](auto& d) { d[0].productId = std::nullopt; },
      [](auto& d) { d[0].quantity = 3; },
      [](auto& d) { d[0].price = 2.0000001; },
      [](auto& d) { d[0].discountType = DiscountType::fixed; },
      [](auto& d) { d[0].discountValue = 0.5; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh copy for each case, so a TRUE can come only from that case's own change.
    std::vector<SaleEditItemDraft> drafts = same.items;
    changes[i](drafts);
    EXPECT_TRUE(SalesDao::itemsDifferForEdit(stored, drafts, {})) << "case " << i;
  }
}

TEST_F(SaleEditingTest, TheLinesTextNamesEachLineWithItsQuantityAndTotal) {
  EXPECT_EQ(runUntilComplete(sales().linesSummary({})), "");
  // No product has this id, so the text falls back to its first eight characters.
  const std::string gone = "0123456789abcdef";
  // Built in memory and never stored: the text needs just the product, quantity and total of each
  // line. Coffee appears twice to show that equal products are not merged.
  const std::vector<SaleItem> items = {
      {.productId = "coffee", .quantity = 2, .total = 3.0},
      {.productId = gone, .quantity = 1, .total = 1.5},
      {.productId = std::nullopt, .quantity = 4, .total = 12.5},
      {.productId = "coffee", .quantity = 1, .total = 1.0},
  };
  // A known product gives its name, an unknown one its short id, and a line without any a dash.
  // Totals have two decimals, and the order is that of the list.
  EXPECT_EQ(runUntilComplete(sales().linesSummary(items)),
            "Café ×2 3.00; 01234567 ×1 1.50; - ×4 12.50; Café ×1 1.00");
}

TEST_F(SaleEditingTest, TheAuditedValuesComeInTheirOrder) {
  const std::string id = sell({line("coffee", 2)}, 20.0, 2.0);
  // ordered_json keeps keys in the order of insertion, which lets the test compare the dumped
  // text. A plain nlohmann::json object would sort them by name.
  const nlohmann::ordered_json values = SalesDao::saleEditAuditValues(sale(id), "Café ×2 4.00");
  // Amounts print as 20.0 because they are stored as doubles, and missing values appear as null
  // instead of being left out. The lines text is the one passed in, not read from the sale.
  EXPECT_EQ(values.dump(),
            R"({"total":20.0,"subtotal":18.0,"discount":0.0,"taxAmount":2.0,"amountPaid":25.0,"change":5.0,)"
            R"("paymentMethod":"cash","evidence":null,"customerId":null,"lineas":"Café ×2 4.00"})");
}

}  // namespace
}  // namespace tarvex
