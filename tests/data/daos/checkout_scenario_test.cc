// SPDX-License-Identifier: MIT
// The road of stock through a sale over a real database file: units reserved
// as lines enter the cart, the checkout that stores the sale, raises the
// turn's totals, empties the cart and gives it its next pre-sale without
// touching stock, deleting the sale to give the stock back, and a checkout
// refused or failing at any step leaving the database exactly as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Sells a prepared cart over a real database and checks what each step writes or, when it fails,
// that nothing was written. SetUp leaves an open turn, two products, a recipe, and a cart with a
// discount, an active pre-sale and stock already reserved. Tests then pass cartSale(), changed as
// needed, to checkout() and compare stocks() or state() from before and after. turnId, cartId and
// preSaleId tie these helpers together, so a test that sells twice must move preSaleId on to the
// pre-sale the first checkout returned.
class CheckoutScenarioTest : public ::testing::Test {
 protected:
  // The order follows the references: the user before the turn, the product and its ingredients
  // before the recipe, the cart before its pre-sale. The cart is filled last, because adding a
  // line already takes units from the stock set here.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    turnId = runUntilComplete(db->workingTurnsDao().openWorkingTurn("ana", std::nullopt, 50.0));
    runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Latte", {.id = std::string("latte"), .stock = 5.0})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Galleta", {.id = std::string("cookie"), .stock = 8.0})));
    for (auto [id, stock] : {std::pair{"milk", 10.0}, std::pair{"beans", 20.0}}) {
      runUntilComplete(db->ingredients().insert(
          IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g, {.id = std::string(id)})));
    }
    // Amounts for one latte: two of them take 0.5 milk and 4 beans. The cookie gets no recipe, so
    // only its own stock counts.
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "milk", 0.25)));
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "beans", 2.0)));
    cartId = runUntilComplete(db->cartDao().createCartInstance("ana", "Caja"));
    // Gives the checkout a discount to clear; without one, the checks on the emptied cart would
    // pass even if nothing were reset.
    runUntilComplete(db->cartDao().updateCartInstanceDiscount(cartId, "percentage", 10.0));
    preSaleId = runUntilComplete(db->preSalesDao().createPreSale(cartId));
    addToCart("latte", 2);
    addToCart("cookie", 3);
  }

  // The sales screen's road: the first unit opens the line, each further one
  // grows it, the unit reserved with the line write.
  void addToCart(const std::string& productId, int units) {
    // An ASSERT leaves only this helper, not its caller, but it does stop an empty line from being
    // dereferenced below.
    const std::optional<std::string> line = runUntilComplete(db->cartDao().addItemReservingStock(cartId, productId, 1));
    ASSERT_TRUE(line.has_value());
    // Starts at 1 because the first unit came with the line: 3 units are one add and two
    // increments.
    for (int i = 1; i < units; ++i) {
      ASSERT_EQ(runUntilComplete(db->cartDao().incrementItemReservingStock(*line, 1)), CartStockChange::applied);
    }
  }

  // Sells the fixture's cart under the pre-sale held in preSaleId. It does not store the next
  // pre-sale's id, so a second call after a successful one would name a pre-sale already paid.
  CheckoutResult checkout(NewSale sale) {
    return runUntilComplete(
        db->salesDao().checkout({.sale = std::move(sale), .cartInstanceId = cartId, .preSaleId = preSaleId}));
  }

  // The amounts are fixed by hand: 19.0 less 1.9 of discount plus 2.7 of tax is 19.8, and 20.0
  // paid leaves 0.2 of change. The lines have the products and quantities that SetUp puts in the
  // cart.
  NewSale cartSale() {
    return {.workingTurnId = turnId, .paymentMethod = "cash", .total = 19.8, .amountPaid = 20.0, .change = 0.2,
            .subtotal = 19.0, .discount = 1.9, .discountType = "percentage", .discountValue = 10.0,
            .taxRate = 16.0, .taxAmount = 2.7,
            .items = {{.price = 6.0, .productId = "latte", .quantity = 2, .total = 12.0},
                      {.price = 2.0, .productId = "cookie", .quantity = 3, .total = 6.0}}};
  }

  // The table name is joined into the text because SQL cannot bind one as a parameter; the id is
  // bound. std::get throws if the stored value is not a floating-point number.
  double stockOf(const std::string& table, const std::string& id) {
    return std::get<double>(
        runUntilComplete(db->customSelect("SELECT stock FROM " + table + " WHERE id = ?", {id})).at(0).at(0));
  }
  // The order is latte, milk, beans, cookie, and the expected lists in the tests rely on it.
  std::vector<double> stocks() {
    return {stockOf("products", "latte"), stockOf("ingredients", "milk"), stockOf("ingredients", "beans"),
            stockOf("products", "cookie")};
  }

  // Everything a checkout may write, as one text to compare before and after.
  std::string state() {
    // group_concat takes rows in the order it meets them, so the inner queries sort by id to make
    // two readings comparable. Joining text with NULL gives NULL, which group_concat would then
    // skip, so ifnull keeps a pre-sale without a sale and a cart without a discount visible in the
    // text.
    std::string out;
    for (const char* sql :
         {"SELECT COUNT(*) FROM sales", "SELECT COUNT(*) FROM sale_items",
          "SELECT group_concat(id || '=' || stock) FROM (SELECT id, stock FROM products ORDER BY id)",
          "SELECT group_concat(id || '=' || stock) FROM (SELECT id, stock FROM ingredients ORDER BY id)",
          "SELECT group_concat(product_id || 'x' || quantity) FROM (SELECT * FROM cart_items ORDER BY product_id)",
          "SELECT ifnull(discount_type, 'none') || ' ' || discount_value FROM cart_instances",
          "SELECT accumulated_sales || ' ' || tax_amount FROM working_turns",
          "SELECT COUNT(*) || ': ' || ifnull(group_concat(status || ' ' || ifnull(sale_id, 'none')), '') "
          "FROM pre_sales"}) {
      const auto value = runUntilComplete(db->customSelect(sql)).at(0).at(0);
      // NULL is caught first, because describe() would turn it into "?". It occurs when
      // group_concat runs over no rows, as for an emptied cart.
      out += sqlite::isNull(value) ? "null" : std::visit([](const auto& v) { return describe(v); }, value);
      out += "; ";
    }
    return out;
  }
  template <class V>
  static std::string describe(const V& value) {
    // The choice must be made while compiling: std::to_string does not accept a string, so an
    // ordinary if would not build.
    if constexpr (std::is_same_v<V, std::string>) {
      return value;
    } else if constexpr (std::is_arithmetic_v<V>) {
      return std::to_string(value);
    } else {
      return "?";
    }
  }

  // The database is opened from the fixture, so the fixture has to be declared first and is
  // destroyed last.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
  std::string turnId;
  std::string cartId;
  std::string preSaleId;
};

// The stock reserved by SetUp is 5 - 2 = 3 lattes, 10 - 2 × 0.25 = 9.5 milk, 20 - 2 × 2 = 16 beans
// and 8 - 3 = 5 cookies. These numbers must survive the checkout unchanged.
TEST_F(CheckoutScenarioTest, StockMovesAtCartEntryAndBackOnlyWhenTheSaleIsDeleted) {
  // Reserved at cart entry: 2 lattes (0.25 milk and 2 beans each) and 3 cookies.
  EXPECT_EQ(stocks(), (std::vector<double>{3.0, 9.5, 16.0, 5.0}));

  std::vector<TableSet> announced;
  // Listening starts after SetUp, so the writes that filled the cart are not in the list.
  // "products" is watched although no change is expected: its absence from the announcement shows
  // that the checkout did not write there.
  auto listening = db->tableUpdates().listen(
      {"sales", "sale_items", "pre_sales", "working_turns", "cart_items", "cart_instances", "products"},
      [&](const TableSet& changed) { announced.push_back(changed); });
  const CheckoutResult result = checkout(cartSale());
  const std::string saleId = result.saleId;
  EXPECT_EQ(stocks(), (std::vector<double>{3.0, 9.5, 16.0, 5.0}));
  // One job: one announcement, after the commit, of every table it wrote and no other.
  EXPECT_EQ(announced, (std::vector<TableSet>{
                           {"cart_instances", "cart_items", "pre_sales", "sale_items", "sales", "working_turns"}}));
  const Sale sale = runUntilComplete(db->salesDao().getSaleById(saleId)).value();
  EXPECT_EQ(sale.total, 19.8);
  EXPECT_EQ(sale.workingTurnId, turnId);
  EXPECT_EQ(runUntilComplete(db->salesDao().getSaleItems(saleId)).size(), 2u);
  const WorkingTurn turn = runUntilComplete(db->workingTurnsDao().getWorkingTurnById(turnId)).value();
  // The turn started from zero sales; the 50.0 it was opened with is not part of this total.
  EXPECT_DOUBLE_EQ(turn.accumulatedSales, 19.8);
  EXPECT_DOUBLE_EQ(turn.taxAmount, 2.7);
  // The result reports what was added to the turn, so a caller can take back the same amounts.
  EXPECT_EQ(result.turnSalesAdded, 19.8);
  EXPECT_EQ(result.turnTaxAdded, 2.7);
  // The lines are gone but the cart itself stays, with its discount reset, ready for the next
  // sale.
  EXPECT_TRUE(runUntilComplete(db->cartDao().getCartItemsWithProduct(cartId)).empty());
  const CartInstance cart = runUntilComplete(db->cartDao().getCartInstanceById(cartId)).value();
  EXPECT_EQ(cart.discountType, std::nullopt);
  EXPECT_EQ(cart.discountValue, 0.0);
  const PreSale preSale = runUntilComplete(db->preSalesDao().getPreSaleById(preSaleId)).value();
  EXPECT_EQ(preSale.status, PreSaleStatus::paid);
  EXPECT_EQ(preSale.saleId, saleId);
  // The cart's next pre-sale is a new active one.
  EXPECT_NE(result.preSaleId, preSaleId);
  EXPECT_EQ(runUntilComplete(db->preSalesDao().getPreSaleByCartInstanceId(cartId))->id, result.preSaleId);

  // The delete returns the products and, through the recipe, the ingredients: 3 + 2 lattes, 9.5 +
  // 0.5 milk, 16 + 4 beans and 5 + 3 cookies are the amounts stored before the cart was filled.
  EXPECT_EQ(runUntilComplete(db->salesDao().deleteSale(saleId)), 1);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 10.0, 20.0, 8.0}));
  // Deleting a sale leaves the turn's running totals as they were; the pre-sale loses its sale.
  EXPECT_EQ(runUntilComplete(db->preSalesDao().getPreSaleById(preSaleId))->saleId, std::nullopt);
  EXPECT_DOUBLE_EQ(runUntilComplete(db->workingTurnsDao().getWorkingTurnById(turnId))->accumulatedSales, 19.8);
}

// One way for a checkout to fail. It is an aggregate, so a case that leaves out the last member
// gets its default.
struct FailureCase {
  const char* name;
  const char* setup;       // SQL run before the checkout; empty: none
  const char* badProduct;  // a line naming this product is added; nullptr: none
  const char* message;
  // True when dropping the trigger is enough for the cart to sell, or when the fault was only in
  // the sale passed in. False when the setup changed or deleted rows, which dropping a trigger
  // does not bring back.
  bool faultGoesWithTheTrigger = true;
};

// Each case runs as a test of its own, with a new fixture and SetUp, so the trigger or changed
// rows of one case do not reach the next.
class FailingCheckout : public CheckoutScenarioTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCheckout, LeavesSalesStockCartAndTurnAsTheyWere) {
  const FailureCase& c = GetParam();
  // Runs after SetUp has filled the cart, so a trigger meets the checkout and not the fixture's
  // own writes. The state is read after it, so rows changed by the setup belong to the expected
  // state.
  if (*c.setup != '\0') runUntilComplete(db->customStatement(c.setup));
  const std::string before = state();
  NewSale sale = cartSale();
  // Appended after the cart's two good lines, so the sale fails on its third.
  if (c.badProduct != nullptr) sale.items.push_back({.price = 1.0, .productId = c.badProduct, .quantity = 1});
  // The database's refusals carry the statement after the trigger's text.
  EXPECT_THAT(failureOf([&] { checkout(std::move(sale)); }), ::testing::StartsWith(c.message));
  // The rollback has to cover all the tables in the text, including steps that had succeeded
  // before the failing one.
  EXPECT_EQ(state(), before);
  if (!c.faultGoesWithTheTrigger) return;
  // Nothing is left half-open: without the fault the same cart sells.
  runUntilComplete(db->customStatement("DROP TRIGGER IF EXISTS refuse"));
  // Uses a fresh sale, since the first was moved away and may hold the bad line. The same
  // preSaleId still works, because the failed checkout left that pre-sale active.
  EXPECT_NO_THROW(checkout(cartSale()));
}

// The triggers abort one step each: the turn's totals, emptying the cart, clearing the discount,
// and the cookie's sale line, which has the latte's line ahead of it. The other cases need no
// trigger, because the checkout's own checks refuse them. The function at the end names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingCheckout,
    ::testing::Values(
        FailureCase{"turn_update_refused",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON working_turns BEGIN SELECT RAISE(ABORT, 'turn'); END",
                    nullptr, "turn"},
        FailureCase{"cart_lines_refused",
                    "CREATE TRIGGER refuse BEFORE DELETE ON cart_items BEGIN SELECT RAISE(ABORT, 'lines'); END",
                    nullptr, "lines"},
        FailureCase{"cart_discount_refused",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON cart_instances BEGIN SELECT RAISE(ABORT, 'discount'); "
                    "END",
                    nullptr, "discount"},
        FailureCase{"sale_line_refused",
                    "CREATE TRIGGER refuse BEFORE INSERT ON sale_items WHEN NEW.product_id = 'cookie' "
                    "BEGIN SELECT RAISE(ABORT, 'line'); END",
                    nullptr, "line"},
        FailureCase{"line_names_a_missing_product", "", "no-such-product", "Stock insuficiente: no-such-product"},
        FailureCase{"ingredient_below_zero", "UPDATE ingredients SET stock = -0.5 WHERE id = 'beans'", nullptr,
                    "Stock insuficiente: beans", false},
        FailureCase{"product_below_zero", "UPDATE products SET stock = -1.0 WHERE id = 'cookie'", nullptr,
                    "Stock insuficiente: cookie", false},
        FailureCase{"pre_sale_missing", "DELETE FROM pre_sales", nullptr, "Pre-venta no encontrada: ", false},
        FailureCase{"pre_sale_cancelled", "UPDATE pre_sales SET status = 'cancelled'", nullptr,
                    "No se puede marcar como pagada una pre-venta en estado cancelled", false},
        FailureCase{"pre_sale_already_paid", "UPDATE pre_sales SET status = 'paid'", nullptr,
                    "No se puede marcar como pagada una pre-venta en estado paid", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One set of sale lines against prepared stock, with the exact refusal it should give.
struct StockCase {
  const char* name;
  const char* setup;
  std::vector<const char*> products;  // the sale's lines, in order
  const char* refusal;                // nullptr: the checkout goes through
};

class CheckoutStockCheck : public CheckoutScenarioTest, public ::testing::WithParamInterface<StockCase> {};

TEST_P(CheckoutStockCheck, RefusesTheFirstLineThatFailsProductBeforeItsIngredients) {
  const StockCase& c = GetParam();
  if (*c.setup != '\0') runUntilComplete(db->customStatement(c.setup));
  NewSale sale = cartSale();
  // The lines come from the case, while the cart keeps its lattes and cookies. A sale of one
  // cookie still goes through, so the checkout does not require the two to match.
  sale.items.clear();
  for (const char* product : c.products) sale.items.push_back({.price = 1.0, .productId = product, .quantity = 1});
  const std::string before = state();
  // A sale that goes through changes the state, so the comparison below is for refusals alone.
  if (c.refusal == nullptr) {
    EXPECT_NO_THROW(checkout(std::move(sale)));
    return;
  }
  // The whole message must match, because the product or ingredient named at its end tells which
  // check failed first.
  EXPECT_EQ(failureOf([&] { checkout(std::move(sale)); }), c.refusal);
  EXPECT_EQ(state(), before);
}

// The units were reserved at cart entry, so a stock of exactly 0 passes and only a negative one
// fails. With the latte and both ingredients at -1 the latte is named, so the product is checked
// first. With only the ingredients at -1 it is beans, although SetUp stores milk before it. In the
// list cookie, gone, latte, the cookie's -1 stops the check before the missing product is reached.
INSTANTIATE_TEST_SUITE_P(
    Lines, CheckoutStockCheck,
    ::testing::Values(
        StockCase{"stock_exactly_zero_passes", "UPDATE products SET stock = 0; UPDATE ingredients SET stock = 0",
                  {"latte", "cookie"}, nullptr},
        StockCase{"a_product_without_recipe_is_checked_on_its_own_stock", "UPDATE ingredients SET stock = -1",
                  {"cookie"}, nullptr},
        StockCase{"an_ingredient_below_zero_fails_a_product_in_stock", "UPDATE ingredients SET stock = -0.5 WHERE id = 'milk'",
                  {"cookie", "latte"}, "Stock insuficiente: milk"},
        StockCase{"the_product_before_its_ingredients",
                  "UPDATE products SET stock = -1 WHERE id = 'latte'; UPDATE ingredients SET stock = -1",
                  {"latte"}, "Stock insuficiente: latte"},
        StockCase{"ingredients_in_the_order_the_recipe_reads", "UPDATE ingredients SET stock = -1", {"latte"},
                  "Stock insuficiente: beans"},
        StockCase{"lines_in_list_order", "UPDATE products SET stock = -1 WHERE id = 'cookie'",
                  {"cookie", "gone", "latte"}, "Stock insuficiente: cookie"},
        StockCase{"a_missing_product_fails_like_negative_stock", "", {"latte", "gone"}, "Stock insuficiente: gone"}),
    [](const auto& info) { return std::string(info.param.name); });

// The house account's sale stores 0, so it adds 0 to the turn's sales: an
// undo that takes back what the result says leaves the turn as it was.
TEST_F(CheckoutScenarioTest, TheHouseAccountChargesNothingAndAddsNothingToTheTurnsSales) {
  runUntilComplete(
      db->paymentMethods().insert(PaymentMethodsCompanion::insert("Cuenta casa", {.id = std::string("house")})));
  // Two sales on the same cart, one that raises the turn's tax and one that does not. The turn is
  // read anew in each pass, so only that pass's own addition is compared.
  for (const bool raisesTurnTax : {true, false}) {
    SCOPED_TRACE(raisesTurnTax);
    const WorkingTurn before = runUntilComplete(db->workingTurnsDao().getWorkingTurnById(turnId)).value();
    NewSale sale = cartSale();
    sale.paymentMethod = "house";
    const CheckoutResult result = runUntilComplete(db->salesDao().checkout(
        {.sale = std::move(sale), .cartInstanceId = cartId, .preSaleId = preSaleId, .raisesTurnTax = raisesTurnTax}));
    // The first pass paid this pre-sale, so the second has to sell under the one the checkout
    // returned.
    preSaleId = result.preSaleId;
    const Sale stored = runUntilComplete(db->salesDao().getSaleById(result.saleId)).value();
    // The sale came in with 19.8, 20.0 and 0.2; all three are stored as 0. The tax stays on the
    // sale at 2.7 in both passes, whatever the turn does with it.
    EXPECT_EQ((std::vector<double>{stored.total, stored.amountPaid, stored.change}), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(stored.taxAmount, 2.7);
    EXPECT_EQ(result.turnSalesAdded, 0.0);
    // The server's checkout leaves the turn's tax alone.
    EXPECT_EQ(result.turnTaxAdded, raisesTurnTax ? 2.7 : 0.0);
    const WorkingTurn turn = runUntilComplete(db->workingTurnsDao().getWorkingTurnById(turnId)).value();
    EXPECT_EQ(turn.accumulatedSales, before.accumulatedSales);
    // The first pass takes the turn's tax from 0 to 2.7, and the second leaves it at 2.7.
    EXPECT_DOUBLE_EQ(turn.taxAmount, before.taxAmount + result.turnTaxAdded);
  }
}

TEST_F(CheckoutScenarioTest, AnEmptyCartSellsASaleWithoutLinesAndTheNextPreSaleIsTheCartsActiveOne) {
  // A newer active pre-sale of the cart is the one it keeps after paying.
  const std::string waiting =
      runUntilComplete(db->preSalesDao().createPreSale(cartId, {.id = std::string("waiting")}));
  NewSale sale = cartSale();
  // Only the sale's list is emptied; the cart still holds the lines from SetUp. The stored sale
  // has none, so its lines come from the sale passed in and not from the cart.
  sale.items.clear();
  const CheckoutResult result = checkout(std::move(sale));
  EXPECT_TRUE(runUntilComplete(db->salesDao().getSaleItems(result.saleId)).empty());
  EXPECT_EQ(result.preSaleId, waiting);
  // Two rows, the paid pre-sale and "waiting": the checkout created no third one, because the cart
  // already had an active pre-sale to go on with.
  EXPECT_EQ(runUntilComplete(db->customSelect("SELECT COUNT(*) FROM pre_sales")).at(0).at(0), sqlite::SqlValue(std::int64_t{2}));
}

// The sale's turn is a foreign key, so a turn that is not stored refuses the
// sale itself; raising an unknown turn's totals would change nothing.
TEST_F(CheckoutScenarioTest, AnUnknownWorkingTurnRefusesTheSaleAndStoresNothing) {
  const std::string before = state();
  NewSale sale = cartSale();
  sale.workingTurnId = "no-such-turn";
  // Matched as a part of the message, because the database error carries more text than SQLite's
  // own words.
  EXPECT_THAT(failureOf([&] { checkout(std::move(sale)); }), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
  EXPECT_EQ(state(), before);
}

TEST_F(CheckoutScenarioTest, TheCheckoutJoinsTheCallersJobAndGoesWhenALaterStepFails) {
  const std::string before = state();
  // The checkout runs on the session of a transaction that the caller opened, so it must not
  // commit by itself. The exception thrown after it ends the whole job, and the sale, the totals
  // and the emptied cart are rolled back together.
  auto job = db->runInTransaction({}, [this](DatabaseSession& session) {
    SalesDao::checkoutOn(session, {.sale = cartSale(), .cartInstanceId = cartId, .preSaleId = preSaleId});
    throw std::runtime_error("command failed");
  });
  // The caller's own error comes out unchanged, which shows that the checkout had succeeded and it
  // was the later step that failed.
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }), "command failed");
  EXPECT_EQ(state(), before);
}

}  // namespace
}  // namespace tarvex
