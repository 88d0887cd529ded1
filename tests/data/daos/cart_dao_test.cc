// SPDX-License-Identifier: MIT
// Open carts over a real database file: instances and the default one, lines
// by id and by product (the merge rule, sent lines, removal one unit at a
// time), the per-user read without orphaned lines, and the watched carts
// (coalesced loads, failed loads reported elsewhere).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "core/async/spawn.h"
#include "data/daos/cart_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::drainPending;
using testing::settleDatabase;
using testing::runUntil;
using testing::runUntilComplete;

// Fixture that gives a test its own database with two users, two products and one cart of "ana".
// DAO calls return jobs, which the tests drive to the end with runUntilComplete before looking at
// the stored rows, so an expectation sees the finished write.
class CartDaoTest : public ::testing::Test {
 protected:
  // The order follows the foreign keys: a cart needs its user and a line needs its product, so
  // users and products are stored before the cart is created.
  void SetUp() override {
    for (const char* id : {"ana", "bea"}) {
      runUntilComplete(db->users().insert(UsersCompanion::insert(id, "secret", {.id = std::string(id)})));
    }
    // Both products start at 5 units. The stock checks here and in CartStockTest count from that
    // figure, so changing it means recomputing their expected values.
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Café", {.id = std::string("coffee"), .stock = 5.0})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Té", {.id = std::string("tea"), .stock = 5.0})));
    cartId = runUntilComplete(cart().createCartInstance("ana", "Mesa 1"));
  }

  CartDao& cart() { return db->cartDao(); }

  // The stored lines of the cart, oldest first.
  std::vector<CartItem> lines(const std::string& instance) {
    // Line ids may be random, so the order comes from rowid, which grows with insertion. Tests
    // rely on it when they take index 0 as the oldest line and the last index as the newest.
    std::vector<CartItem> out;
    for (const auto& row :
         runUntilComplete(db->customSelect("SELECT * FROM cart_items WHERE cart_instance_id = ? ORDER BY rowid",
                                           {instance}))) {
      out.push_back(CartItem::fromRow(row));
    }
    return out;
  }
  CartItem line(const std::string& id) {
    // at(0) throws when no row has the id, so a line that vanished fails the test rather than
    // reading past an empty result.
    return CartItem::fromRow(runUntilComplete(db->customSelect("SELECT * FROM cart_items WHERE id = ?", {id})).at(0));
  }
  // Adds a line to cartId without merging, which lets a test build several lines of one product.
  // The insert takes no send strategy, so a sent line needs a second write; without the argument
  // the line stays unsent.
  std::string insert(const std::string& product, std::int64_t quantity, std::optional<SendStrategy> sent = {}) {
    std::string id = runUntilComplete(cart().insertItemToCart(cartId, product, quantity));
    if (sent) runUntilComplete(cart().updateItemSendStrategyById(id, std::nullopt, sent));
    return id;
  }
  std::int64_t count(const std::string& table) {
    // A table name cannot be a bound parameter in SQL, so it is joined into the text; callers pass
    // literals.
    return std::get<std::int64_t>(runUntilComplete(db->customSelect("SELECT COUNT(*) FROM " + table)).at(0).at(0));
  }

  // Declared before db because db is opened from it. Members are destroyed in reverse order, so
  // the database goes first and the fixture after it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
  std::string cartId;
};

TEST_F(CartDaoTest, ANewInstanceIsInactiveWithoutDiscountOrCustomerAndUpdatesTouchOnlyTheirColumns) {
  // Comparing addresses shows that the accessor hands out one DAO object, not a new one per call.
  EXPECT_EQ(&db->cartDao(), &db->cartDao());
  CartInstance created = runUntilComplete(cart().getCartInstanceById(cartId)).value();
  EXPECT_EQ(created.userId, "ana");
  EXPECT_EQ(created.name, "Mesa 1");
  EXPECT_FALSE(created.isActive);
  EXPECT_EQ(created.discountType, std::nullopt);
  EXPECT_EQ(created.discountValue, 0.0);
  EXPECT_EQ(created.selectedCustomerId, std::nullopt);
  EXPECT_EQ(created.selectedCustomerName, std::nullopt);
  EXPECT_EQ(runUntilComplete(cart().getCartInstanceById("nowhere")), std::nullopt);

  // Discount and customer are written by separate calls. Reading the row after both shows that the
  // second did not reset the first and that neither changed the name.
  runUntilComplete(cart().updateCartInstanceDiscount(cartId, "percentage", 10.0));
  runUntilComplete(cart().updateCartInstanceCustomer(cartId, "c-1", "Luis"));
  CartInstance changed = runUntilComplete(cart().getCartInstanceById(cartId)).value();
  EXPECT_EQ(changed.discountType, "percentage");
  EXPECT_EQ(changed.discountValue, 10.0);
  EXPECT_EQ(changed.selectedCustomerId, "c-1");
  EXPECT_EQ(changed.selectedCustomerName, "Luis");
  EXPECT_EQ(changed.name, "Mesa 1");

  // An absent discount is a null type together with the value 0.0, the same pair a new instance
  // has, so the whole row can be compared with the one read at the start.
  runUntilComplete(cart().updateCartInstanceDiscount(cartId, std::nullopt, 0.0));
  runUntilComplete(cart().updateCartInstanceCustomer(cartId, std::nullopt, std::nullopt));
  const CartInstance cleared = runUntilComplete(cart().getCartInstanceById(cartId)).value();
  EXPECT_EQ(cleared, created);

  // Missing instances are left alone, without an error.
  EXPECT_NO_THROW(runUntilComplete(cart().updateCartInstanceDiscount("nowhere", "fixed", 1.0)));
  EXPECT_NO_THROW(runUntilComplete(cart().updateCartInstanceCustomer("nowhere", "c-1", "Luis")));
  // Still one row: an update of an unknown id does not create the instance.
  EXPECT_EQ(count("cart_instances"), 1);

  // The whole row, nulls included.
  changed.name = "Barra";
  // The copy still holds the 10.0 percentage discount and customer "c-1" that were cleared in the
  // database. Reading back an equal row therefore proves that those columns are written too, and
  // that the null customer name is stored rather than skipped.
  changed.isActive = true;
  changed.selectedCustomerName = std::nullopt;
  EXPECT_TRUE(runUntilComplete(cart().updateCartInstance(changed)));
  EXPECT_EQ(runUntilComplete(cart().getCartInstanceById(cartId)), changed);
  changed.id = "nowhere";
  // The result tells whether a row matched the id, so an unknown instance gives false instead of
  // an error.
  EXPECT_FALSE(runUntilComplete(cart().updateCartInstance(changed)));
}

TEST_F(CartDaoTest, TheDefaultInstanceIsTheActiveThenAlphabeticallyFirstOrANewActiveOne) {
  // Only inactive instances: the alphabetically first, nothing created.
  runUntilComplete(cart().createCartInstance("ana", "Alfa"));
  // "Alfa" was created after "Mesa 1" but sorts before it, so name order decides and not creation
  // order. The name passed in matters only when an instance has to be created.
  EXPECT_EQ(runUntilComplete(cart().ensureDefaultCartInstance("ana", "Cliente 1")).name, "Alfa");
  EXPECT_EQ(count("cart_instances"), 2);

  // An active one comes first, whatever its name.
  CartInstance mesa = runUntilComplete(cart().getCartInstanceById(cartId)).value();
  mesa.isActive = true;
  runUntilComplete(cart().updateCartInstance(mesa));
  // "Alfa" still sorts first, so getting "Mesa 1" back shows that the active flag is compared
  // before the name.
  EXPECT_EQ(runUntilComplete(cart().ensureDefaultCartInstance("ana", "Cliente 1")), mesa);

  // A user without instances gets one active one, and the same on the next call.
  const CartInstance made = runUntilComplete(cart().ensureDefaultCartInstance("bea", "Cliente 1"));
  EXPECT_EQ(made.userId, "bea");
  EXPECT_EQ(made.name, "Cliente 1");
  EXPECT_TRUE(made.isActive);
  EXPECT_EQ(made.discountType, std::nullopt);
  EXPECT_EQ(made.discountValue, 0.0);
  EXPECT_EQ(made.id.size(), 36u);
  // The different name is ignored because "bea" now has an instance; the equal row and the count
  // of 3 show that nothing was added or renamed.
  EXPECT_EQ(runUntilComplete(cart().ensureDefaultCartInstance("bea", "Otro")), made);
  EXPECT_EQ(count("cart_instances"), 3);

  // An unknown user fails on the foreign key and leaves nothing.
  EXPECT_ANY_THROW(runUntilComplete(cart().ensureDefaultCartInstance("nobody", "Cliente 1")));
  EXPECT_EQ(count("cart_instances"), 3);
}

TEST_F(CartDaoTest, DeletingAnInstanceTakesItsLinesAndLeavesItsPreSales) {
  // A second cart with its own line shows that the delete reaches the lines of one instance and
  // not those of its neighbours.
  const std::string other = runUntilComplete(cart().createCartInstance("ana", "Mesa 2"));
  insert("coffee", 1);
  insert("tea", 2);
  runUntilComplete(cart().insertItemToCart(other, "tea", 1));
  runUntilComplete(db->preSales().insert(
      PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("ps"), .cartInstanceId = cartId})));

  runUntilComplete(cart().deleteCartInstance(cartId));
  EXPECT_EQ(runUntilComplete(cart().getCartInstanceById(cartId)), std::nullopt);
  EXPECT_TRUE(lines(cartId).empty());
  EXPECT_EQ(lines(other).size(), 1u);
  // The pre-sale outlives its cart: its row stays and the reference to the cart becomes null. Code
  // reading pre-sales must accept that null.
  const auto preSale = runUntilComplete(db->customSelect("SELECT cart_instance_id FROM pre_sales WHERE id = 'ps'"));
  ASSERT_EQ(preSale.size(), 1u);
  EXPECT_TRUE(sqlite::isNull(preSale[0].at(0)));

  // Clearing keeps the instance.
  runUntilComplete(cart().clearCart(other));
  EXPECT_TRUE(lines(other).empty());
  EXPECT_TRUE(runUntilComplete(cart().getCartInstanceById(other)).has_value());
}

// insertItemToCart does not merge: two inserts of the same product give two lines. Merging belongs
// to addItemToCart.
TEST_F(CartDaoTest, InsertingAlwaysAddsALineWithTheGivenOrANewId) {
  EXPECT_EQ(runUntilComplete(cart().insertItemToCart(cartId, "coffee", 2, "line-1")), "line-1");
  const std::string drawn = runUntilComplete(cart().insertItemToCart(cartId, "coffee", 0));
  EXPECT_EQ(drawn.size(), 36u);
  EXPECT_NE(drawn, "line-1");
  const std::vector<CartItem> stored = lines(cartId);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], (CartItem{.id = "line-1", .cartInstanceId = cartId, .productId = "coffee", .quantity = 2}));
  EXPECT_EQ(stored[1].id, drawn);
  EXPECT_EQ(stored[1].quantity, 0);  // quantities are the caller's to check

  // Constraint errors reach the caller and store nothing.
  EXPECT_ANY_THROW(runUntilComplete(cart().insertItemToCart(cartId, "coffee", 1, "line-1")));
  EXPECT_ANY_THROW(runUntilComplete(cart().insertItemToCart(cartId, "nothing", 1)));
  EXPECT_ANY_THROW(runUntilComplete(cart().insertItemToCart("nowhere", "coffee", 1)));
  EXPECT_EQ(lines(cartId).size(), 2u);
}

// addItemToCart looks for the newest line of the product that is not sent and raises its quantity,
// or inserts a line when there is none. A sent line must keep its quantity, since the addition has
// not been sent with it.
TEST_F(CartDaoTest, AdditionsGrowTheNewestUnsentLineAndNeverASentOne) {
  // No line yet: a new one.
  runUntilComplete(cart().addItemToCart(cartId, "coffee", 2));
  ASSERT_EQ(lines(cartId).size(), 1u);
  const std::string unsent = lines(cartId)[0].id;
  EXPECT_EQ(lines(cartId)[0].sendStrategy, std::nullopt);
  // The second addition merges: 2 + 3 = 5 on the same line.
  runUntilComplete(cart().addItemToCart(cartId, "coffee", 3));
  EXPECT_EQ(line(unsent).quantity, 5);

  // A newer line already sent: the addition goes to the older unsent one.
  const std::string sent = insert("coffee", 1, SendStrategy::immediate);
  // findMutableItemForProduct exposes the choice that the addition makes, so both are checked
  // against the same pair of lines. The newest line is skipped because it is sent, and the older
  // one grows from 5 to 6.
  EXPECT_EQ(runUntilComplete(cart().findMutableItemForProduct(cartId, "coffee"))->id, unsent);
  runUntilComplete(cart().addItemToCart(cartId, "coffee", 1));
  EXPECT_EQ(line(unsent).quantity, 6);
  EXPECT_EQ(line(sent).quantity, 1);

  // Once every line is sent, a new line; "notSent" counts as unsent.
  runUntilComplete(cart().updateItemSendStrategyById(unsent, std::nullopt, SendStrategy::afterProductReady));
  EXPECT_EQ(runUntilComplete(cart().findMutableItemForProduct(cartId, "coffee")), std::nullopt);
  runUntilComplete(cart().addItemToCart(cartId, "coffee", 4));
  ASSERT_EQ(lines(cartId).size(), 3u);
  // Index 2 is the line just added, as lines() returns the newest last.
  const CartItem added = lines(cartId)[2];
  EXPECT_EQ(added.quantity, 4);
  runUntilComplete(cart().updateItemSendStrategyById(added.id, std::nullopt, SendStrategy::notSent));
  runUntilComplete(cart().addItemToCart(cartId, "coffee", 1));
  // 4 + 1 = 5 on the same line: a stored notSent is treated like a null strategy.
  EXPECT_EQ(line(added.id).quantity, 5);
  EXPECT_EQ(lines(cartId).size(), 3u);

  // Another product, or the same product in another cart, is another line.
  EXPECT_EQ(runUntilComplete(cart().findMutableItemForProduct(cartId, "tea")), std::nullopt);
  // With no line to grow, the addition falls through to an insert, which fails on the unknown
  // product and leaves the three lines as they were.
  EXPECT_ANY_THROW(runUntilComplete(cart().addItemToCart(cartId, "nothing", 1)));
  EXPECT_EQ(lines(cartId).size(), 3u);
}

// Unlike additions, removal ignores the send strategy and takes the newest line of the product.
// The newest goes from 3 to 2 although it is sent, and the older unsent line keeps its 3.
TEST_F(CartDaoTest, RemovingTakesOneUnitFromTheNewestLineEvenWhenSent) {
  const std::string older = insert("coffee", 3);
  const std::string newest = insert("coffee", 3, SendStrategy::immediate);
  runUntilComplete(cart().removeItemFromCart(cartId, "coffee"));
  EXPECT_EQ(line(newest).quantity, 2);
  EXPECT_EQ(line(older).quantity, 3);

  runUntilComplete(cart().updateItemQuantityById(newest, 1));
  // Taking the last unit deletes the line instead of leaving it at 0, so one line remains.
  runUntilComplete(cart().removeItemFromCart(cartId, "coffee"));
  ASSERT_EQ(lines(cartId).size(), 1u);
  // A line already at 0 is deleted by the next removal as well, and does not go down to -1.
  runUntilComplete(cart().updateItemQuantityById(older, 0));
  runUntilComplete(cart().removeItemFromCart(cartId, "coffee"));
  EXPECT_TRUE(lines(cartId).empty());
  EXPECT_NO_THROW(runUntilComplete(cart().removeItemFromCart(cartId, "coffee")));

  // No cart operation touches stock.
  for (const auto& product : runUntilComplete(db->productsDao().getAllProducts())) EXPECT_EQ(product.stock, 5.0);
}

// The calls keyed by cart and product resolve to the newest line, sent or not. When a product has
// several lines, the older ones can be changed only through the calls that take a line id.
TEST_F(CartDaoTest, ByProductChangesActOnTheNewestLineAndOnlyOnTheirColumns) {
  const std::string older = insert("coffee", 1);
  const std::string newest = insert("coffee", 2, SendStrategy::immediate);
  const std::string tea = insert("tea", 1);
  // A negative quantity is stored as given; the DAO does not check the range.
  runUntilComplete(cart().updateCartItemQuantity(cartId, "coffee", -4));
  runUntilComplete(cart().updateCartItemNotes(cartId, "coffee", "sin azúcar"));
  runUntilComplete(cart().updateCartItemDiscount(cartId, "coffee", "fixed", 0.5));
  runUntilComplete(cart().updateCartItemSendStrategy(cartId, "coffee", "tea", SendStrategy::afterProductReady));
  // Comparing the whole line shows that the four updates add up, none of them resetting what
  // another wrote.
  EXPECT_EQ(line(newest), (CartItem{.id = newest,
                                    .cartInstanceId = cartId,
                                    .productId = "coffee",
                                    .quantity = -4,
                                    .discountType = "fixed",
                                    .discountValue = 0.5,
                                    .sendStrategy = SendStrategy::afterProductReady,
                                    .dependsOnProductId = "tea",
                                    .notes = "sin azúcar"}));
  EXPECT_EQ(line(older), (CartItem{.id = older, .cartInstanceId = cartId, .productId = "coffee", .quantity = 1}));
  EXPECT_EQ(line(tea).quantity, 1);

  // A cart without a line of the product: nothing written, no error.
  const std::string empty = runUntilComplete(cart().createCartInstance("ana", "Vacía"));
  runUntilComplete(cart().updateCartItemQuantity(empty, "coffee", 9));
  runUntilComplete(cart().updateCartItemNotes(empty, "coffee", "x"));
  runUntilComplete(cart().updateCartItemSendStrategy("nowhere", "coffee", std::nullopt, SendStrategy::immediate));
  // The three lines are the two of coffee and the one of tea: an update that finds no line does
  // not insert one.
  EXPECT_EQ(count("cart_items"), 3);
  EXPECT_EQ(line(newest).quantity, -4);
}

TEST_F(CartDaoTest, ByIdChangesSetTheirColumnsAndSkipMissingLines) {
  const std::string id = insert("coffee", 2);
  runUntilComplete(cart().incrementItemQuantity(id, 3));
  EXPECT_EQ(line(id).quantity, 5);
  // 5 - 6 = -1. An increment neither stops at 0 nor deletes the line, unlike removeItemFromCart.
  runUntilComplete(cart().incrementItemQuantity(id, -6));
  EXPECT_EQ(line(id).quantity, -1);
  runUntilComplete(cart().updateItemQuantityById(id, 7));
  runUntilComplete(cart().updateItemNotesById(id, "para llevar"));
  runUntilComplete(cart().updateItemDiscountById(id, "percentage", 15.0));
  runUntilComplete(cart().updateItemSendStrategyById(id, "tea", SendStrategy::afterProductReady));
  EXPECT_EQ(line(id), (CartItem{.id = id,
                                .cartInstanceId = cartId,
                                .productId = "coffee",
                                .quantity = 7,
                                .discountType = "percentage",
                                .discountValue = 15.0,
                                .sendStrategy = SendStrategy::afterProductReady,
                                .dependsOnProductId = "tea",
                                .notes = "para llevar"}));

  // Passing nullopt stores null rather than meaning "leave unchanged". After these three writes
  // the line equals a fresh one apart from its quantity of 7.
  runUntilComplete(cart().updateItemNotesById(id, std::nullopt));
  runUntilComplete(cart().updateItemDiscountById(id, std::nullopt, 0.0));
  runUntilComplete(cart().updateItemSendStrategyById(id, std::nullopt, std::nullopt));
  EXPECT_EQ(line(id), (CartItem{.id = id, .cartInstanceId = cartId, .productId = "coffee", .quantity = 7}));

  // The unary plus turns each captureless lambda into a plain function pointer. Lambdas have
  // distinct types, so without it the braced list would have no common element type.
  for (auto* change : {+[](CartDao& dao) { return dao.incrementItemQuantity("nowhere", 1); },
                       +[](CartDao& dao) { return dao.updateItemQuantityById("nowhere", 1); },
                       +[](CartDao& dao) { return dao.updateItemNotesById("nowhere", "x"); },
                       +[](CartDao& dao) { return dao.deleteItemById("nowhere"); }}) {
    EXPECT_NO_THROW(runUntilComplete(change(cart())));
  }
  // The product a line depends on must exist. The failed update leaves the strategy null too, so
  // the two columns change together or not at all.
  EXPECT_ANY_THROW(runUntilComplete(cart().updateItemSendStrategyById(id, "nothing", SendStrategy::immediate)));
  EXPECT_EQ(line(id).sendStrategy, std::nullopt);

  runUntilComplete(cart().deleteItemById(id));
  EXPECT_TRUE(lines(cartId).empty());
}

TEST_F(CartDaoTest, ClearingInsideTheCallersJobGoesWhenALaterStepFails) {
  const std::string id = insert("coffee", 1);
  runUntilComplete(cart().updateCartInstanceDiscount(cartId, "fixed", 2.0));
  // The functions ending in On work on the session of a job that is already running, so a caller
  // can combine them with its own steps in one transaction. The throw comes after both writes,
  // which means the rollback has something to undo.
  auto job = db->runInTransaction({}, [this](DatabaseSession& session) {
    CartDao::clearCartOn(session, cartId);
    CartDao::updateCartInstanceDiscountOn(session, cartId, std::nullopt, 0.0);
    throw std::runtime_error("checkout failed");
  });
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  ASSERT_EQ(lines(cartId).size(), 1u);
  EXPECT_EQ(line(id).quantity, 1);
  // The discount is back at 2.0 and the line is still there, so neither write was committed on its
  // own.
  EXPECT_EQ(runUntilComplete(cart().getCartInstanceById(cartId))->discountValue, 2.0);
}

// Adds a recipe to the products: one tea uses 0.25 of milk, of which there is 1.0. Milk therefore
// runs out after 4 teas although the product has 5 units, which lets the tests tell the two limits
// apart.
class CartStockTest : public CartDaoTest {
 protected:
  void SetUp() override {
    // The base setup must run first, because the recipe row refers to the tea it stores.
    CartDaoTest::SetUp();
    runUntilComplete(db->customStatement(
        "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES ('milk', 'Leche', 1.0, "
        "1.0, 0.0, 'l'); INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('tea', 'milk', "
        "0.25)"));
  }
  // Café, Té and the milk of the tea's recipe.
  std::vector<double> stocks() {
    // The result order is coffee, tea, milk. The amounts used are multiples of 0.25, which a
    // double holds exactly, so the tests can compare them with plain equality.
    std::vector<double> out;
    for (const char* sql : {"SELECT stock FROM products WHERE id = 'coffee'", "SELECT stock FROM products WHERE id = 'tea'",
                            "SELECT stock FROM ingredients WHERE id = 'milk'"}) {
      out.push_back(std::get<double>(runUntilComplete(db->customSelect(sql)).at(0).at(0)));
    }
    return out;
  }
};

TEST_F(CartStockTest, AddingALineReservesItsUnitsInTheSameJobOrWritesNothing) {
  const std::optional<std::string> id = runUntilComplete(cart().addItemReservingStock(cartId, "tea", 2));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(line(*id).quantity, 2);
  // Two teas take 2 units from the product, 5 - 2 = 3, and 2 × 0.25 from the milk, 1.0 - 0.5 =
  // 0.5. Coffee is untouched.
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 3.0, 0.5}));

  // Too few units of the milk, of the product, or no product: no line, no stock moved.
  EXPECT_EQ(runUntilComplete(cart().addItemReservingStock(cartId, "tea", 3)), std::nullopt);
  // This one fails on the product's own stock, 6 against 5. The three teas before it failed on the
  // recipe: 3 units were left, but 0.75 of milk was needed and 0.5 remained.
  EXPECT_EQ(runUntilComplete(cart().addItemReservingStock(cartId, "coffee", 6)), std::nullopt);
  EXPECT_EQ(runUntilComplete(cart().addItemReservingStock(cartId, "nothing", 1)), std::nullopt);
  EXPECT_EQ(lines(cartId).size(), 1u);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 3.0, 0.5}));

  // A line that cannot be stored (no such cart) takes its reservation with it.
  EXPECT_ANY_THROW(runUntilComplete(cart().addItemReservingStock("no-cart", "coffee", 1)));
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 3.0, 0.5}));
}

TEST_F(CartStockTest, GrowingShrinkingAndDeletingALineMoveItsStock) {
  const std::string id = runUntilComplete(cart().addItemReservingStock(cartId, "tea", 1)).value();
  EXPECT_EQ(runUntilComplete(cart().incrementItemReservingStock(id, 1)), CartStockChange::applied);
  EXPECT_EQ(line(id).quantity, 2);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 3.0, 0.5}));
  // Three more teas need 0.75 of milk with 0.5 left. Setting the quantity to 5 next asks for the
  // same 3 extra units and is refused in the same way.
  EXPECT_EQ(runUntilComplete(cart().incrementItemReservingStock(id, 3)), CartStockChange::noStock);
  EXPECT_EQ(runUntilComplete(cart().updateItemQuantityMovingStock(id, 5)), CartStockChange::noStock);
  EXPECT_EQ(line(id).quantity, 2);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 3.0, 0.5}));

  // Only the difference moves. From 2 to 4 takes 2 more units and exactly the last 0.5 of milk, so
  // using a stock up to 0 is allowed.
  EXPECT_EQ(runUntilComplete(cart().updateItemQuantityMovingStock(id, 4)), CartStockChange::applied);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 1.0, 0.0}));
  // Going down gives back: 4 to 1 returns 3 teas and 0.75 of milk, so tea goes from 1 to 4 and
  // milk from 0 to 0.75.
  EXPECT_EQ(runUntilComplete(cart().updateItemQuantityMovingStock(id, 1)), CartStockChange::applied);
  EXPECT_EQ(line(id).quantity, 1);
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 4.0, 0.75}));

  runUntilComplete(cart().deleteItemRestoringStock(id));
  EXPECT_TRUE(lines(cartId).empty());
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 5.0, 1.0}));

  // A missing line is reported as noLine, distinct from noStock.
  EXPECT_EQ(runUntilComplete(cart().incrementItemReservingStock(id, 1)), CartStockChange::noLine);
  EXPECT_EQ(runUntilComplete(cart().updateItemQuantityMovingStock(id, 1)), CartStockChange::noLine);
  // Deleting the same line again must not credit its units twice, hence the stock check that
  // follows.
  EXPECT_NO_THROW(runUntilComplete(cart().deleteItemRestoringStock(id)));
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 5.0, 1.0}));
}

TEST_F(CartDaoTest, TheUserReadGroupsLinesByInstanceAndLeavesOutLinesWithoutTheirProduct) {
  const std::string second = runUntilComplete(cart().createCartInstance("ana", "Mesa 2"));
  const std::string third = runUntilComplete(cart().createCartInstance("ana", "Mesa 3"));
  // A cart of another user, which must not show up among the three of "ana".
  runUntilComplete(cart().createCartInstance("bea", "Ajena"));
  const std::string coffee = insert("coffee", 1);
  const std::string tea = insert("tea", 2);
  const std::string secondCoffee = runUntilComplete(cart().insertItemToCart(second, "coffee", 3));
  // A product row gone from under its line, as a replica may leave it.
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = OFF"));
  // With enforcement off, the delete neither fails nor touches the line of tea, so the line is
  // left pointing at nothing. SQLite does not check existing rows when enforcement is turned on
  // again.
  runUntilComplete(db->customStatement("DELETE FROM products WHERE id = 'tea'"));
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = ON"));

  const std::vector<CartInstanceWithItems> carts = runUntilComplete(cart().getCartInstancesForUser("ana"));
  ASSERT_EQ(carts.size(), 3u);
  EXPECT_EQ(carts[0].instance.id, cartId);
  // The tea line is left out of the result while its cart is still returned.
  ASSERT_EQ(carts[0].items.size(), 1u);
  EXPECT_EQ(carts[0].items[0].item.id, coffee);
  EXPECT_EQ(carts[0].items[0].product.name, "Café");
  EXPECT_EQ(carts[1].instance.id, second);
  ASSERT_EQ(carts[1].items.size(), 1u);
  EXPECT_EQ(carts[1].items[0].item.id, secondCoffee);
  EXPECT_EQ(carts[2].instance.id, third);
  // A cart without lines is still listed, with an empty item list.
  EXPECT_TRUE(carts[2].items.empty());

  EXPECT_EQ(runUntilComplete(cart().getCartItemsWithProduct(cartId)), carts[0].items);
  EXPECT_EQ(line(tea).productId, "tea");  // the line itself stays
  EXPECT_TRUE(runUntilComplete(cart().getCartInstancesForUser("nobody")).empty());
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// Holds the database worker until released, so that the jobs queued
// meanwhile run back to back.
class WorkerGate {
 public:
  // The blocking job is queued at construction, so jobs queued afterwards wait behind it. A
  // shared_future can be copied into the job, which a plain future cannot.
  explicit WorkerGate(AppDatabase& database) { spawn(hold(database, open_.get_future().share())); }
  // Also opens the gate when a scope is left before release() was called, for example by a timeout
  // that throws.
  ~WorkerGate() { release(); }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;
  void release() {
    // Setting a promise twice throws, and release() runs again from the destructor after an
    // explicit call, so the flag makes the second call do nothing.
    if (released_) return;
    released_ = true;
    open_.set_value();
  }

 private:
  // Static, with the future taken by value: the coroutine keeps its own copy and does not depend
  // on the gate object. The wait happens inside the database job, so it blocks the worker and not
  // the main loop.
  static Task<void> hold(AppDatabase& database, std::shared_future<void> open) {
    auto wait = database.run({}, [open](DatabaseSession&) { open.wait(); });
    co_await std::move(wait);
  }
  std::promise<void> open_;
  bool released_ = false;
};

// Collects what escapes to the uncaught-error handler while it lives.
class UncaughtErrors {
 public:
  UncaughtErrors() {
    // The handler captures this, so the object has to stay in place while installed. The previous
    // handler is kept and put back on destruction.
    previous_ = setUncaughtErrorHandler([this](std::exception_ptr error) { errors.push_back(error); });
  }
  ~UncaughtErrors() { setUncaughtErrorHandler(previous_); }
  std::vector<std::exception_ptr> errors;

 private:
  UncaughtErrorHandler previous_;
};

using Carts = std::vector<CartInstanceWithItems>;

// Records what a watch delivers: loaded carts in seen, and errors passed to the listener in
// listenerErrors. The tests expect the latter to stay empty even when a load fails.
class CartWatchTest : public CartDaoTest {
 protected:
  Subscription watch(const std::string& user) {
    return cart().watchCartInstancesForUser(user).listen(
        [this](const Carts& carts) { seen.push_back(carts); },
        [this](std::exception_ptr error) { listenerErrors.push_back(error); });
  }
  void waitForEmissions(std::size_t n, const char* what) {
    // Waits for at least n emissions, so a surplus does not fail here. Tests that need an exact
    // number check the size of seen after settling.
    runUntil([&] { return seen.size() >= n; }, 5s, what);
  }

  std::vector<Carts> seen;
  std::vector<std::exception_ptr> listenerErrors;
};

TEST_F(CartWatchTest, EmitsAtOnceAndAfterEveryCartOrProductWriteUntilCancelled) {
  Subscription subscription = watch("ana");
  waitForEmissions(1, "no first carts");
  ASSERT_EQ(seen[0].size(), 1u);
  EXPECT_TRUE(seen[0][0].items.empty());

  runUntilComplete(cart().addItemToCart(cartId, "coffee", 1));
  // Waiting after each write keeps the loads apart; writes made in quick succession could share
  // one emission and shift the indexes used below.
  waitForEmissions(2, "no carts after the line write");
  ASSERT_EQ(seen[1][0].items.size(), 1u);
  runUntilComplete(db->productsDao().updateProduct({.id = std::string("coffee"), .name = std::string("Café solo")}));
  waitForEmissions(3, "no carts after the product write");
  EXPECT_EQ(seen[2][0].items[0].product.name, "Café solo");
  runUntilComplete(cart().deleteCartInstance(cartId));
  waitForEmissions(4, "no carts after the delete");
  EXPECT_TRUE(seen[3].empty());

  subscription.cancel();
  runUntilComplete(cart().createCartInstance("ana", "Otra"));
  // Lets pending work finish first, so that an emission wrongly sent after the cancel would
  // already be counted.
  settleDatabase(*db);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(listenerErrors.empty());
}

TEST_F(CartWatchTest, TenWritesArrivingWhileALoadRunsGiveExactlyOneMoreEmission) {
  Subscription subscription;
  {
    // Created before the writes are spawned, so its job holds the worker and all ten inserts queue
    // up behind it.
    WorkerGate gate(*db);
    int written = 0;
    for (int i = 0; i < 10; ++i) {
      // The lambda captures nothing and takes what it needs as parameters. The closure is a
      // temporary that is gone once spawn returns, while parameters live on in the coroutine
      // frame. The counter is a reference, so it must outlive the ten tasks; the wait for written
      // == 10 below sees to that.
      spawn([](CartDao& dao, std::string instance, int& done) -> Task<void> {
        auto insert = dao.insertItemToCart(std::move(instance), "coffee", 1);
        co_await std::move(insert);
        ++done;
      }(cart(), cartId, written));
    }
    // The first load queues behind the ten writes, whose notices then all
    // reach the watch while it runs.
    subscription = watch("ana");
    // Runs the main loop while the worker is still held, so that the pending work is queued before
    // the gate opens.
    drainPending();
    gate.release();
    runUntil([&] { return written == 10 && seen.size() == 2; }, 5s, "no second emission");
  }
  // Gives a third emission the chance to arrive before the count is checked.
  settleDatabase(*db);
  ASSERT_EQ(seen.size(), 2u) << "one load per write instead of one more";
  // The first load already sees all ten lines because it ran after the writes. The second, caused
  // by their notices, finds the same data and is emitted all the same: equal results are not
  // filtered out.
  EXPECT_EQ(seen[0][0].items.size(), 10u);
  EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(CartWatchTest, AFailedLoadIsReportedAsUncaughtAndTheStreamLoadsAgainOnTheNextWrite) {
  // Installed before the watch starts, so that a failed load is collected from the first one on.
  UncaughtErrors uncaught;
  Subscription subscription = watch("ana");
  waitForEmissions(1, "no first carts");
  // A stored send strategy that names no member fails the load; a raw
  // statement announces nothing, so the next write is what loads.
  runUntilComplete(db->customStatement(
      "INSERT INTO cart_items (id, cart_instance_id, product_id, quantity, send_strategy) VALUES ('bad', ?, 'coffee', "
      "1, 'sometime')",
      {cartId}));
  // An unrelated write of the same user triggers the load, which then fails on the bad line.
  runUntilComplete(cart().createCartInstance("ana", "Mesa 2"));
  runUntil([&] { return !uncaught.errors.empty(); }, 5s, "the failed load was not reported");
  EXPECT_THAT(testing::failureOf([&] { std::rethrow_exception(uncaught.errors.front()); }),
              ::testing::HasSubstr("No enum value with that name"));
  // The failed load emits nothing, neither a partial list nor an error to the listener.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(listenerErrors.empty());

  // The write both replaces the unreadable strategy and announces a change, so the load it
  // triggers succeeds.
  runUntilComplete(cart().updateItemSendStrategyById("bad", std::nullopt, SendStrategy::immediate));
  waitForEmissions(2, "no carts after the repair");
  // The two carts include "Mesa 2", whose own load had failed: the next good load catches up, as
  // it reads the whole state again.
  EXPECT_EQ(seen[1].size(), 2u);
  EXPECT_EQ(uncaught.errors.size(), 1u);
  EXPECT_TRUE(listenerErrors.empty());
}

}  // namespace
}  // namespace tarvex
