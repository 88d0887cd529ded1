// SPDX-License-Identifier: MIT
// Pre-sales over a real database file: one active pre-sale reused per cart,
// the checked and forced moves to paid and cancelled, the reset to active and
// the checks undone with an enclosing transaction.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/pre_sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/cart_instances.h"
#include "data/tables/sales.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Exercises the pre-sales DAO on a database that holds one user, one cart, one working turn and
// two sales. Creating a pre-sale for a cart hands back its newest active one if there is one;
// marking it as paid or cancelled ends that, and a reset makes it eligible again. The moves check
// the current status unless they are forced, and a failed check throws, so a caller's transaction
// around it is undone too. The setup follows the references: the user first, then the cart and
// turn that name it, then the sales of that turn.
class PreSalesDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->cartInstances().insert(CartInstancesCompanion::insert("ana", "Mesa 1", {.id = std::string("cart")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    addSale("sale-1");
    addSale("sale-2");
  }

  void addSale(const std::string& id) {
    runUntilComplete(db->sales().insert(SalesCompanion::insert(10.0, 10.0, 0.0, "turn", {.id = id})));
  }
  std::int64_t count(const std::string& sql) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql)).at(0).at(0));
  }
  // Throws when the id is unknown, so a possible absence is tested through the DAO call itself.
  PreSale preSale(const std::string& id) { return runUntilComplete(preSales().getPreSaleById(id)).value(); }
  // With the defaults it asks for an active pre-sale of the one cart, the case in which an
  // existing row may be reused.
  std::string create(std::optional<std::string> cart = std::string("cart"), CreatePreSaleOptions options = {}) {
    return runUntilComplete(preSales().createPreSale(std::move(cart), std::move(options)));
  }

  PreSalesDao& preSales() { return db->preSalesDao(); }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(PreSalesDaoTest, ACartKeepsItsActivePreSaleUntilItIsPaid) {
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  const std::string first = create();
  EXPECT_EQ(first.size(), 36u);
  // The second call finds the active pre-sale of the cart and returns its id without inserting.
  EXPECT_EQ(create(), first);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales"), 1);
  const PreSale stored = preSale(first);
  EXPECT_EQ(stored.cartInstanceId, "cart");
  EXPECT_EQ(stored.status, PreSaleStatus::active);
  EXPECT_EQ(stored.saleId, std::nullopt);
  EXPECT_GE(stored.createdAt.secondsSinceEpoch(), before);
  // Read after the second create, so it also shows that reuse does not write to the row.
  EXPECT_EQ(stored.updatedAt, std::nullopt);

  runUntilComplete(preSales().markAsPaid(first, "sale-1"));
  const PreSale paid = preSale(first);
  EXPECT_EQ(paid.status, PreSaleStatus::paid);
  EXPECT_EQ(paid.saleId, "sale-1");
  EXPECT_TRUE(paid.updatedAt.has_value());

  // The paid pre-sale no longer counts as active, so the cart gets a new one.
  const std::string next = create();
  EXPECT_NE(next, first);
  EXPECT_EQ(runUntilComplete(preSales().getPreSaleByCartInstanceId("cart"))->id, next);
  EXPECT_EQ(runUntilComplete(preSales().getPreSaleByCartInstanceId("other")), std::nullopt);
}

TEST_F(PreSalesDaoTest, AGivenIdAnotherStatusOrNoCartAlwaysInserts) {
  const std::string active = create();
  // A given id is inserted next to the active pre-sale, so a cart can have two active rows.
  EXPECT_EQ(create(std::string("cart"), {.id = std::string("given")}), "given");
  EXPECT_NE(create(std::string("cart"), {.saleId = std::string("sale-1"), .status = PreSaleStatus::paid}), active);
  const std::string loose = create(std::nullopt);
  // Without a cart there is nothing to match on, so two such calls give two rows.
  EXPECT_NE(create(std::nullopt), loose);
  EXPECT_EQ(preSale(loose).cartInstanceId, std::nullopt);
  // The active one, the given one, the paid one and the two without a cart make 5.
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales"), 5);

  // An id already in use fails instead of overwriting. The row keeps its cart, which this call
  // would have cleared.
  EXPECT_THROW(create(std::nullopt, {.id = std::string("given")}), std::exception);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales"), 5);
  EXPECT_EQ(preSale("given").cartInstanceId, "cart");
}

TEST_F(PreSalesDaoTest, UnforcedMovesAwayFromActiveAreRefusedAndChangeNothing) {
  // Both rows are created in their final status, so their update time is still empty and a later
  // check can use it to spot a write.
  const std::string paid = create(std::string("cart"), {.saleId = std::string("sale-1"), .status = PreSaleStatus::paid});
  const std::string cancelled = create(std::string("cart"), {.status = PreSaleStatus::cancelled});
  // Holds a function and not a task, so a call is made when the loop reaches it and its failure
  // lands in failureOf.
  struct Case {
    std::function<Task<void>()> call;
    std::string refusal;
  };
  const Case cases[] = {
      {[&] { return preSales().markAsPaid("missing", "sale-2"); }, "Pre-venta no encontrada: missing"},
      {[&] { return preSales().markAsCancelled("missing"); }, "Pre-venta no encontrada: missing"},
      {[&] { return preSales().markAsPaid(paid, "sale-2"); },
       "No se puede marcar como pagada una pre-venta en estado paid"},
      {[&] { return preSales().markAsPaid(cancelled, "sale-2"); },
       "No se puede marcar como pagada una pre-venta en estado cancelled"},
      {[&] { return preSales().markAsCancelled(paid); }, "No se puede cancelar una pre-venta en estado paid"},
      {[&] { return preSales().markAsCancelled(cancelled); },
       "No se puede cancelar una pre-venta en estado cancelled"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf([&] { runUntilComplete(c.call()); }), c.refusal);
  // The refused calls offered sale-2, so finding sale-1 shows that the link was not replaced.
  EXPECT_EQ(preSale(paid).saleId, "sale-1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales WHERE updated_at IS NOT NULL"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales"), 2);
}

TEST_F(PreSalesDaoTest, ForcedMovesSkipTheChecks) {
  const std::string id = create();
  runUntilComplete(preSales().markAsPaid(id, "sale-1"));
  runUntilComplete(preSales().markAsPaid(id, "sale-2", /*force=*/true));
  EXPECT_EQ(preSale(id).saleId, "sale-2");

  runUntilComplete(preSales().markAsCancelled(id, /*force=*/true));
  const PreSale cancelled = preSale(id);
  EXPECT_EQ(cancelled.status, PreSaleStatus::cancelled);
  // Cancelling changes the status but leaves the sale of the earlier payment in place.
  EXPECT_EQ(cancelled.saleId, "sale-2");

  // With force an unknown id passes silently, and the count below shows that no row is created for
  // it. A caller gets no sign that nothing was changed.
  EXPECT_EQ(failureOf([&] { runUntilComplete(preSales().markAsPaid("missing", "sale-1", true)); }), "no failure");
  EXPECT_EQ(failureOf([&] { runUntilComplete(preSales().markAsCancelled("missing", true)); }), "no failure");
  EXPECT_EQ(count("SELECT COUNT(*) FROM pre_sales"), 1);
}

TEST_F(PreSalesDaoTest, AResetPreSaleIsActiveWithoutSaleAndFoundWhenItIsTheNewest) {
  const std::string older = create();
  runUntilComplete(preSales().markAsPaid(older, "sale-1"));
  const std::string newer = create();
  // The cart now has two active pre-sales, the older one reset and the newer one created after the
  // payment.
  runUntilComplete(preSales().resetToActive(older));
  const PreSale reset = preSale(older);
  EXPECT_EQ(reset.status, PreSaleStatus::active);
  EXPECT_EQ(reset.saleId, std::nullopt);
  EXPECT_TRUE(reset.updatedAt.has_value());
  EXPECT_EQ(runUntilComplete(preSales().getPreSaleByCartInstanceId("cart"))->id, newer);

  // Moves the newer one back by 60 seconds, which makes the reset one the newest by creation time.
  runUntilComplete(db->customStatement("UPDATE pre_sales SET created_at = created_at - 60 WHERE id = '" + newer + "'"));
  EXPECT_EQ(runUntilComplete(preSales().getPreSaleByCartInstanceId("cart"))->id, older);
  // Reuse picks the same row as the lookup by cart.
  EXPECT_EQ(create(), older);
}

TEST_F(PreSalesDaoTest, AFailedMarkAsPaidUndoesTheCallersJob) {
  const std::string id = create();
  runUntilComplete(preSales().markAsCancelled(id));
  auto job = db->runInTransaction({"sales", "pre_sales"}, [&id](DatabaseSession& session) {
    session.execute(
        "INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s3', 5.0, 5.0, 0.0, 'turn')");
    // The last step of the job: the sale is already inserted when the cancelled status makes this
    // throw, so the rollback has something to undo.
    PreSalesDao::markAsPaidOn(session, id, "s3");
  });
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }),
            "No se puede marcar como pagada una pre-venta en estado cancelled");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE id = 's3'"), 0);
  EXPECT_EQ(preSale(id).status, PreSaleStatus::cancelled);
}

}  // namespace
}  // namespace tarvex
