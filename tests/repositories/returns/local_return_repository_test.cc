// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Checks how returns against a sale are created, limited and deleted when the repository works on
// the local database. SetUp stores one sale of three cookies and keeps its ids; the tests then act
// through the repository and read stock and totals back past it, with plain SQL or the sales DAO.
// The fixture's interceptor collects what is handed over for the other terminals. Its list grows
// until it is cleared, so a test clears it after a successful return and before the steps that
// must hand nothing over.
class ReturnRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppDatabase& db = f.db();
    f.addUser("admin", UserRole::admin);
    f.addUser("mara", UserRole::manager);
    const std::string turnId = runUntilComplete(db.workingTurnsDao().openWorkingTurn("admin", std::nullopt, 0.0));
    runUntilComplete(db.paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    runUntilComplete(db.products().insert(ProductsCompanion::insert("Galleta", {.id = std::string("cookie"), .stock = 5.0})));
    // Each cookie takes 0.5 of flour.
    runUntilComplete(db.ingredients().insert(IngredientsCompanion::insert("Harina", 1.0, 10.0, 0.0, UnitType::kg,
                                                                          {.id = std::string("flour")})));
    runUntilComplete(db.productIngredients().insert(ProductIngredientsCompanion::insert("cookie", "flour", 0.5)));
    // The sale stores three cookies at 2.0 each, hence 6.0. Stored straight through the DAO, it
    // leaves the cookie stock at 5.0 and puts no call in the interceptor, so the tests can count
    // from both.
    saleId = runUntilComplete(db.salesDao().createSale(
        {.workingTurnId = turnId, .paymentMethod = "cash", .total = 6.0, .amountPaid = 6.0, .subtotal = 6.0,
         .items = {{.price = 2.0, .productId = "cookie", .quantity = 3, .total = 6.0}}}));
    // The sale line was given no id above, so the one it was stored under is read back. Returns
    // name the sale line, not the product.
    lineId = runUntilComplete(db.salesDao().getSaleItems(saleId)).at(0).id;
    returns = f.read(returnRepositoryProvider);
  }

  double cookieStock() {
    // The column must come back as a double and the row must exist: std::get and at() throw
    // otherwise, which fails the test instead of giving a false zero.
    return std::get<double>(
        runUntilComplete(f.db().customSelect("SELECT stock FROM products WHERE id = 'cookie'")).at(0).at(0));
  }
  double flourStock() {
    return std::get<double>(
        runUntilComplete(f.db().customSelect("SELECT stock FROM ingredients WHERE id = 'flour'")).at(0).at(0));
  }
  double returnedTotal() { return runUntilComplete(f.db().salesDao().getSaleById(saleId)).value().returnedTotal; }

  // Declared first, so it is destroyed last: the repository below is released while the fixture's
  // database still exists.
  RepositoryFixture f;
  std::string saleId;
  std::string lineId;
  std::shared_ptr<ReturnRepository> returns;
};

TEST_F(ReturnRepositoryTest, AReturnRestocksAndOnlyAnAdministratorDeletesIt) {
  const double flourBefore = flourStock();
  const std::string returnId = runUntilComplete(
      returns->createReturn(saleId, {{.saleItemId = lineId, .quantity = 2}}, ReturnReason::damaged, "rota", "admin"));
  // 5 in stock plus the 2 returned. The 3 sold were never taken off by createSale, so the count
  // starts from 5, not from 2.
  EXPECT_EQ(cookieStock(), 7.0);
  // Two cookies at 0.5 of flour each give back 1.0.
  EXPECT_DOUBLE_EQ(flourStock(), flourBefore + 1.0) << "the recipe's ingredients come back too";
  // Two of the three cookies at 2.0 each; the sale keeps this running sum next to its own total of
  // 6.0.
  EXPECT_DOUBLE_EQ(returnedTotal(), 4.0);
  const SaleReturn stored = runUntilComplete(returns->getById(returnId)).value();
  EXPECT_DOUBLE_EQ(stored.total, 4.0);
  EXPECT_EQ(stored.notes, "rota");
  EXPECT_EQ(runUntilComplete(returns->getAll()).size(), 1u);
  EXPECT_EQ(waitForEmission(returns->watchReturnsSummary(std::nullopt, std::nullopt)).count, 1);
  // The return goes to the other terminals once, with the stored total, then
  // its line, the stock it gives back, the sale line and the sale as stored.
  const std::vector<std::string> methods = f.interceptor->methods();
  // Asserted, not just expected, because the lines below index into the list. The minimum of six
  // leaves the calls between the checked ones free.
  ASSERT_GE(methods.size(), 6u);
  EXPECT_EQ(methods.front(), "create saleReturn");
  EXPECT_EQ(methods[1], "create saleReturnItem");
  EXPECT_EQ(methods.back(), "update sale");
  EXPECT_EQ(f.interceptor->calls[0].args["id"], returnId);
  EXPECT_EQ(f.interceptor->calls[0].args["row"]["total"], 4.0);
  EXPECT_EQ(f.interceptor->calls[0].args["audit"]["details"], "Venta: " + saleId + " - Total: 4.00");
  // The stock travels as a difference of 2.0, not as the new level of 7.0. The comparison covers
  // the whole row, so an absolute stock field added to it would fail here.
  EXPECT_EQ(f.interceptor->calls[2].args["row"], (Json{{"id", "cookie"}, {"stockDelta", 2.0}}));
  EXPECT_EQ(f.interceptor->calls.back().args["row"]["returnedTotal"], 4.0);
  // Everything recorded for the creation is dropped, so that the empty list and the single delete
  // checked further down speak of the deletion alone.
  f.interceptor->clear();

  // A manager and nobody signed in get the same refusal. Both give a valid reason, so only the
  // role can be what stops them, and the return and the restocked 7.0 must survive each try.
  for (const bool manager : {true, false}) {
    if (manager) {
      f.signIn(UserRole::manager, "mara", "Mara");
    } else {
      f.signOut();
    }
    EXPECT_EQ(failureOf([&] { runUntilComplete(returns->deleteById(returnId, "error de caja")); }),
              "Solo administrador puede modificar registros protegidos");
    EXPECT_TRUE(runUntilComplete(returns->getById(returnId)).has_value());
    EXPECT_EQ(cookieStock(), 7.0);
  }
  EXPECT_TRUE(f.interceptor->calls.empty());

  f.signIn(UserRole::admin);
  // No reason and one made only of spaces count as the same thing. The administrator is signed in
  // by now, so the role check cannot answer first.
  for (const std::optional<std::string>& blank : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    EXPECT_EQ(failureOf([&] { runUntilComplete(returns->deleteById(returnId, blank)); }), "Motivo obligatorio");
  }
  EXPECT_TRUE(runUntilComplete(returns->getById(returnId)).has_value()) << "a delete without a reason changes nothing";
  const CommandResult result = runUntilComplete(returns->deleteById(returnId, "error de caja"));
  EXPECT_TRUE(result.success);
  // The deletion is done on the spot in the local database, and the result carries no command id.
  EXPECT_EQ(result.commandId, "");
  EXPECT_EQ(runUntilComplete(returns->getById(returnId)), std::nullopt);
  // Deleting takes back what the return gave: 7 less 2 is 5, the flour falls by 1.0 to where it
  // began, and the sale's returned total goes from 4.0 to 0.
  EXPECT_EQ(cookieStock(), 5.0);
  EXPECT_DOUBLE_EQ(flourStock(), flourBefore);
  EXPECT_DOUBLE_EQ(returnedTotal(), 0.0);
  // Unlike the creation, the deletion is handed over as one call; the stock and the sale that
  // change with it get no calls of their own.
  ASSERT_EQ(f.interceptor->methods(), (std::vector<std::string>{"delete saleReturn"}));
  EXPECT_EQ(f.interceptor->calls[0].args["id"], returnId);
}

TEST_F(ReturnRepositoryTest, ARefusedReturnStoresNothing) {
  // Three were sold and none returned yet, so four is one too many and the message names the 3
  // still available.
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(returns->createReturn(saleId, {{.saleItemId = lineId, .quantity = 4}},
                                                     ReturnReason::other, std::nullopt, "admin"));
            }),
            "No se puede devolver más de lo vendido. Disponible: 3");
  EXPECT_TRUE(runUntilComplete(returns->getAll()).empty());
  EXPECT_EQ(cookieStock(), 5.0);
  EXPECT_EQ(runUntilComplete(returns->getById("gone")), std::nullopt);
}

TEST_F(ReturnRepositoryTest, QuantitiesAreRefusedAgainstWhatIsLeftAfterEarlierReturns) {
  struct Case {
    const char* name;
    std::vector<ReturnItemInput> items;
    const char* message;
  };
  // This return uses up 2 of the 3 sold, so every case below is measured against the 1 that is
  // left.
  runUntilComplete(returns->createReturn(saleId, {{.saleItemId = lineId, .quantity = 2}}, ReturnReason::other,
                                         std::nullopt, "admin"));
  f.interceptor->clear();
  // Joins both figures into one text, here "7.000000/4.000000", so that a single comparison after
  // the loop shows whether any refused case moved either.
  const std::string before = std::to_string(cookieStock()) + "/" + std::to_string(returnedTotal());
  // The second case adds up lines within one return: the first takes the last cookie, so the
  // second finds 0 available, and the whole return is refused, its valid first line included.
  const Case cases[] = {
      {"two more of a line with one left", {{.saleItemId = lineId, .quantity = 2}},
       "No se puede devolver más de lo vendido. Disponible: 1"},
      {"one and one of the same line in one return", {{.saleItemId = lineId, .quantity = 1}, {.saleItemId = lineId, .quantity = 1}},
       "No se puede devolver más de lo vendido. Disponible: 0"},
      {"zero units", {{.saleItemId = lineId, .quantity = 0}}, "La cantidad a devolver debe ser positiva"},
      {"no lines", {}, "No hay artículos para devolver"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] {
                runUntilComplete(returns->createReturn(saleId, c.items, ReturnReason::other, std::nullopt, "admin"));
              }),
              c.message)
        << c.name;
  }
  EXPECT_EQ(std::to_string(cookieStock()) + "/" + std::to_string(returnedTotal()), before);
  EXPECT_EQ(runUntilComplete(returns->getAll()).size(), 1u);
  EXPECT_TRUE(f.interceptor->calls.empty()) << "a refused return hands nothing over";
}

TEST_F(ReturnRepositoryTest, DeletingAReturnThatIsNotThereIsNotReportedAsDone) {
  f.signIn(UserRole::admin);
  // The administrator's role and the reason are both in order, so only the unknown id is left to
  // object to. That comes back as a result with success false, where a missing role or reason
  // throws.
  const CommandResult result = runUntilComplete(returns->deleteById("gone", "duplicada"));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.errorMessage, "Devolución no encontrada");
  EXPECT_TRUE(f.interceptor->calls.empty());
}

}  // namespace
}  // namespace tarvex::testing
