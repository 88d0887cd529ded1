// SPDX-License-Identifier: MIT
#include "repositories/sales/sales_test_fixture.h"

#include <vector>

#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "repositories/sales/sales_repository_provider.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

// Builds the shop that the sales tests share and gives them ways to sell from it and to read it
// back. SetUp works in order of need: users and sign-in, the turn, the stock and the latte's
// recipe, then the cart and its pre-sale, keeping the ids that cartCheckout later puts in its
// data. cartCheckout states the cart in fixed figures, so a change to the cart here needs the same
// change there. sellCart goes through the repository, while snapshot and stockOf read the tables
// with plain SQL to compare states before and after.
void SalesRepositoryTest::SetUp() {
  AppDatabase& db = f.db();
  f.addUser("admin", UserRole::admin);
  f.addUser("mara", UserRole::manager);
  f.signIn(UserRole::admin);
  turnId = runUntilComplete(db.workingTurnsDao().openWorkingTurn("admin", std::nullopt, 50.0));
  // Ids are given by hand so that tests can name the rows, as cartCheckout does with "cash".
  for (auto [id, label] : {std::pair{"cash", "Efectivo"}, std::pair{"card", "Tarjeta"}}) {
    runUntilComplete(db.paymentMethods().insert(PaymentMethodsCompanion::insert(label, {.id = std::string(id)})));
  }
  runUntilComplete(db.products().insert(ProductsCompanion::insert("Latte", {.id = std::string("latte"), .stock = 5.0})));
  runUntilComplete(db.products().insert(ProductsCompanion::insert("Galleta", {.id = std::string("cookie"), .stock = 8.0})));
  for (auto [id, stock] : {std::pair{"milk", 10.0}, std::pair{"beans", 20.0}}) {
    runUntilComplete(
        db.ingredients().insert(IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g, {.id = std::string(id)})));
  }
  // Amounts for one latte: the cart's 2 lattes need 0.5 of milk and 4.0 of beans.
  runUntilComplete(db.productIngredients().insert(ProductIngredientsCompanion::insert("latte", "milk", 0.25)));
  runUntilComplete(db.productIngredients().insert(ProductIngredientsCompanion::insert("latte", "beans", 2.0)));
  cartId = runUntilComplete(db.cartDao().createCartInstance("admin", "Caja"));
  runUntilComplete(db.cartDao().updateCartInstanceDiscount(cartId, "percentage", 10.0));
  preSaleId = runUntilComplete(db.preSalesDao().createPreSale(cartId));
  // The first unit creates the line and the others increment it, each step reserving one unit: a
  // latte takes one add and one increment, a cookie one add and two increments.
  for (auto [product, units] : {std::pair{"latte", 2}, std::pair{"cookie", 3}}) {
    const std::optional<std::string> line =
        runUntilComplete(db.cartDao().addItemReservingStock(cartId, product, 1));
    // Guards the dereference below. A fatal failure in SetUp also keeps GoogleTest from running
    // the test's body, which would find sales still null.
    ASSERT_TRUE(line);
    for (int i = 1; i < units; ++i) runUntilComplete(db.cartDao().incrementItemReservingStock(*line, 1));
  }
  sales = f.read(salesRepositoryProvider);
}

Checkout SalesRepositoryTest::cartCheckout() const {
  // The lines give 2 x 6.0 + 3 x 2.0 = 18.0, and the cart's 10 percent makes the discount 1.8;
  // 20.0 paid against 19.8 leaves 0.2.
  return {.sale = {.workingTurnId = turnId, .paymentMethod = "cash", .total = 19.8, .amountPaid = 20.0, .change = 0.2,
                   .subtotal = 18.0, .discount = 1.8, .discountType = "percentage", .discountValue = 10.0,
                   .taxRate = 16.0, .taxAmount = 2.7,
                   .taxBreakdown = SaleTaxBreakdown{{{.taxId = "", .name = "IVA", .rate = 16.0, .amount = 2.7}}},
                   .servedByUserId = "admin",
                   .items = {{.price = 6.0, .productId = "latte", .quantity = 2, .total = 12.0},
                             {.price = 2.0, .productId = "cookie", .quantity = 3, .total = 6.0}}},
          .cartInstanceId = cartId,
          .preSaleId = preSaleId};
}

std::string SalesRepositoryTest::sellCart() { return runUntilComplete(sales->checkout(cartCheckout())).saleId; }

std::string SalesRepositoryTest::sellWithoutPreSale() {
  // Written straight through the DAO, so the repository's checkout takes no part and the cart
  // keeps its lines.
  return runUntilComplete(f.db().salesDao().createSale(
      {.workingTurnId = turnId, .paymentMethod = "cash", .total = 4.0, .amountPaid = 4.0, .subtotal = 4.0,
       .items = {{.price = 2.0, .productId = "cookie", .quantity = 2, .total = 4.0}}}));
}

std::string SalesRepositoryTest::snapshot() {
  std::string out;
  // Tables that can hold several rows are sorted, since SQL promises no order without ORDER BY and
  // two snapshots are compared as text.
  for (const char* sql :
       {"SELECT id, total, payment_method, customer_id FROM sales ORDER BY id",
        "SELECT sale_id, product_id, quantity, total FROM sale_items ORDER BY sale_id, product_id",
        "SELECT id, stock FROM products ORDER BY id", "SELECT id, stock FROM ingredients ORDER BY id",
        "SELECT accumulated_sales, tax_amount FROM working_turns",
        "SELECT product_id, quantity FROM cart_items ORDER BY product_id",
        "SELECT discount_type, discount_value FROM cart_instances",
        "SELECT id, status, sale_id FROM pre_sales ORDER BY id"}) {
    for (const sqlite::QueryRow& row : runUntilComplete(f.db().customSelect(sql))) {
      for (std::size_t i = 0; i < row.size(); ++i) out += sqlite::describe(row.at(i)) + " ";
      out += "\n";
    }
    // Closes each query's part even when it has no rows, so the text still shows which table a row
    // belongs to.
    out += "--\n";
  }
  return out;
}

double SalesRepositoryTest::stockOf(const std::string& table, const std::string& id) {
  // SQL cannot bind a table's name as a parameter, so table goes into the text as it stands and
  // only the id is bound. std::get throws if the stock comes back as anything but a double.
  return std::get<double>(
      runUntilComplete(f.db().customSelect("SELECT stock FROM " + table + " WHERE id = ?", {id})).at(0).at(0));
}

}  // namespace tarvex::testing
