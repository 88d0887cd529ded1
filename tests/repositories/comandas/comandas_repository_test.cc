// SPDX-License-Identifier: MIT
// The kitchen-order repository of the provider over a real database file:
// creation with turn number and priority, the checked status transitions,
// the cancel and send-strategy rules, the release of blocked orders, the
// queue order, the item notes and the reads; it hands nothing over.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/enums/enum_support.h"
#include "data/tables/areas.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/working_turns.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

using S = ComandaStatus;

// Runs the kitchen-order repository over a database that already holds what an order refers to: a
// turn, two areas, a pre-sale and two products. Tests create orders through the repository, change
// them, and then read the stored row again, so they mostly judge what was written and not only
// what a call returned. The orders of one test share the turn and the pre-sale, so turn numbers,
// pending counts and releases depend on those created before. Each test gets its own fixture, and
// the numbering starts over.
class ComandasRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.addUser("ana", UserRole::waiter);
    runUntilComplete(f.db().workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    for (const char* area : {"kitchen", "bar"}) {
      runUntilComplete(f.db().areas().insert(AreasCompanion::insert(area, {.id = std::string(area)})));
    }
    runUntilComplete(f.db().preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("ps")})));
    for (const char* product : {"coffee", "cake"}) {
      runUntilComplete(f.db().products().insert(ProductsCompanion::insert(product, {.id = std::string(product)})));
    }
  }

  // By default one coffee for the kitchen, pending and waiting for nothing. The status is stored
  // as given, so a test can start an order at any point without walking it through the
  // transitions.
  std::string create(S status = S::pendiente, std::string area = "kitchen",
                     std::vector<ComandaItemInput> items = {{.productId = "coffee"}},
                     std::optional<std::string> dependsOn = std::nullopt) {
    return runUntilComplete(repo->createComanda(std::move(area), std::move(dependsOn), std::move(items), "ps", status, "turn"));
  }
  // value() throws when the id has no order, so a lost row ends the test instead of being compared
  // as an empty one.
  Comanda row(const std::string& id) { return runUntilComplete(repo->getById(id)).value(); }

  RepositoryFixture f;
  // Must stay below f: members are initialised in the order they are declared, and this one reads
  // from f.
  std::shared_ptr<ComandasRepository> repo = f.read(comandasRepositoryProvider);
};

TEST_F(ComandasRepositoryTest, CreationNumbersTheTurnAndQueuesInTheArea) {
  const std::string first = create(S::pendiente, "kitchen",
                                   {{.cartItemId = std::string("line-1"), .notes = std::string("sin hielo"),
                                     .productId = "coffee", .quantity = 2},
                                    {.productId = "cake"}});
  const std::string second = create();
  const std::string atBar = create(S::pendiente, "bar");
  // The turn number runs on across the areas, while the priority starts at 0 in each: the bar's
  // first order is number 3 of the turn but has priority 0.
  EXPECT_EQ(row(first).turnNumber, 1);
  EXPECT_EQ(row(first).priority, 0);
  EXPECT_EQ(row(second).turnNumber, 2);
  EXPECT_EQ(row(second).priority, 1);
  EXPECT_EQ(row(atBar).priority, 0);
  EXPECT_EQ(row(atBar).turnNumber, 3);
  EXPECT_EQ(row(first).saleId, std::nullopt);

  std::vector<ComandaItem> items = runUntilComplete(repo->getComandaItems(first));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].quantity, 2);
  EXPECT_EQ(items[0].cartItemId, "line-1");
  EXPECT_EQ(items[0].notes, "sin hielo");
  EXPECT_EQ(runUntilComplete(repo->getAll()).size(), 3u);
  EXPECT_EQ(runUntilComplete(repo->getComandasByPreSaleId("ps")).size(), 3u);
  // With false only the order holding line-1 matches. With true the two orders whose coffee
  // carries no cart line id are found as well, which makes three.
  EXPECT_EQ(runUntilComplete(repo->getComandasByPreSaleAndCartItem("ps", "line-1", "coffee", false)).size(), 1u);
  EXPECT_EQ(runUntilComplete(repo->getComandasByPreSaleAndCartItem("ps", "line-1", "coffee", true)).size(), 3u);
  // Each order goes with its lines.
  const std::vector<std::string> stored = f.interceptor->methods();
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "create comanda"), 3);
  // Two items for the first order and one for each of the others: 2 + 1 + 1 = 4.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "create comandaItem"), 4);
}

TEST_F(ComandasRepositoryTest, StatusChangesFollowTheTransitionTable) {
  struct Case {
    S from;
    S to;
    const char* refusal;  // nullptr: allowed
  };
  // An order moves one step at a time: pendiente cannot jump to listo, nor enPreparacion to
  // entregado. A blocked order has to return to pendiente before it can be prepared, and the tries
  // to leave entregado and cancelado are refused.
  const std::vector<Case> cases = {
      {S::pendiente, S::enPreparacion, nullptr},
      {S::pendiente, S::cancelado, nullptr},
      {S::pendiente, S::bloqueado, nullptr},
      {S::bloqueado, S::pendiente, nullptr},
      {S::enPreparacion, S::listo, nullptr},
      {S::listo, S::entregado, nullptr},
      {S::pendiente, S::listo, "Transición de estado no válida: pendiente → listo"},
      {S::bloqueado, S::enPreparacion, "Transición de estado no válida: bloqueado → enPreparacion"},
      {S::enPreparacion, S::entregado, "Transición de estado no válida: enPreparacion → entregado"},
      {S::entregado, S::listo, "Transición de estado no válida: entregado → listo"},
      {S::cancelado, S::pendiente, "Transición de estado no válida: cancelado → pendiente"},
  };
  for (const Case& c : cases) {
    // Each case gets a new order created directly in its starting status, so no case depends on
    // the one before.
    const std::string id = create(c.from);
    const std::string failure = failureOf([&] { runUntilComplete(repo->updateComandaStatus(id, c.to)); });
    EXPECT_EQ(failure, c.refusal ? c.refusal : "no failure") << enumName(c.from) << " → " << enumName(c.to);
    // A refused change must also leave the stored status as it was, not just report the refusal.
    EXPECT_EQ(row(id).status, c.refusal ? c.from : c.to);
  }
  EXPECT_EQ(failureOf([&] { runUntilComplete(repo->updateComandaStatus("gone", S::listo)); }),
            "Comanda no encontrada: gone");
}

TEST_F(ComandasRepositoryTest, CancellingAndTheSendStrategyNeedAnOrderNotStarted) {
  for (S open : {S::pendiente, S::bloqueado}) {
    const std::string id = create(open);
    runUntilComplete(repo->cancelComanda(id, "Cliente se fue"));
    EXPECT_EQ(row(id).status, S::cancelado);
    EXPECT_EQ(row(id).cancellationReason, "Cliente se fue");
  }
  // A cancelled order belongs here too: cancelling it a second time is refused like cancelling one
  // in preparation.
  for (S started : {S::enPreparacion, S::listo, S::entregado, S::cancelado}) {
    const std::string id = create(started);
    EXPECT_EQ(failureOf([&] { runUntilComplete(repo->cancelComanda(id, "x")); }),
              "No se puede cancelar una comanda en estado " + std::string(enumName(started)));
    EXPECT_EQ(failureOf([&] { runUntilComplete(repo->updateComandaSendStrategy(id, S::pendiente, std::nullopt)); }),
              "No se puede cambiar la marcha de una comanda en estado " + std::string(enumName(started)));
    // Checked after both attempts, so neither refusal may have written anything first.
    EXPECT_EQ(row(id).status, started);
  }
  EXPECT_EQ(failureOf([&] { runUntilComplete(repo->cancelComanda("gone", "x")); }), "Comanda no encontrada: gone");

  const std::string held = create();
  // Status and awaited product change together: holding the order stores "cake" with bloqueado,
  // and going back to pendiente with nullopt clears it, so no old dependency remains.
  runUntilComplete(repo->updateComandaSendStrategy(held, S::bloqueado, std::string("cake")));
  EXPECT_EQ(row(held).status, S::bloqueado);
  EXPECT_EQ(row(held).dependsOnProductId, "cake");
  runUntilComplete(repo->updateComandaSendStrategy(held, S::pendiente, std::nullopt));
  EXPECT_EQ(row(held).status, S::pendiente);
  EXPECT_EQ(row(held).dependsOnProductId, std::nullopt);
}

TEST_F(ComandasRepositoryTest, BlockedOrdersAreReleasedOnlyWhenEveryOrderOfTheProductIsDone) {
  const std::string cakeOrder = create(S::pendiente, "kitchen", {{.productId = "cake"}});
  // The waiting order is in another area than the cake it depends on; the release goes by pre-sale
  // and product, not by area.
  const std::string waiting = create(S::bloqueado, "bar", {{.productId = "coffee"}}, std::string("cake"));
  runUntilComplete(repo->updateComandaStatus(cakeOrder, S::enPreparacion));
  // The cake is still in preparation, so nothing is released yet.
  EXPECT_TRUE(runUntilComplete(repo->releaseBlockedComandas("ps", "cake")).empty());
  // A product that no order of the pre-sale holds releases nothing either; finding no unfinished
  // order is not enough.
  EXPECT_TRUE(runUntilComplete(repo->releaseBlockedComandas("ps", "no-order-holds-it")).empty());
  EXPECT_EQ(row(waiting).status, S::bloqueado);
  // Both still count as pending: the cake in preparation and the blocked coffee.
  EXPECT_EQ(runUntilComplete(repo->getPendingComandasCountByWorkingTurn("turn")), 2);

  // Ready is enough for the release; the cake need not be delivered first.
  runUntilComplete(repo->updateComandaStatus(cakeOrder, S::listo));
  std::vector<Comanda> released = runUntilComplete(repo->releaseBlockedComandas("ps", "cake"));
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].id, waiting);
  EXPECT_EQ(row(waiting).status, S::pendiente);

  runUntilComplete(repo->updateComandaStatus(cakeOrder, S::entregado));
  // The delivered cake leaves the count, and the released coffee is the one that remains.
  EXPECT_EQ(runUntilComplete(repo->getPendingComandasCountByWorkingTurn("turn")), 1);
}

TEST_F(ComandasRepositoryTest, ReorderingWritesOnlyWhatMovedAndItemNotesFindTheirItem) {
  const std::string a = create();
  const std::string b = create();
  const std::string c = create();
  const std::string atBar = create(S::pendiente, "bar");
  // The list names one kitchen order and one from the bar. The bar's is passed over, c moves to
  // the front, and the unnamed a and b follow in their old order: priorities 0, 1, 2 for a, b, c
  // become 1, 2, 0.
  std::vector<ComandaPriorityChange> changed = runUntilComplete(repo->reorderComandasInArea("kitchen", {c, atBar}));
  EXPECT_EQ(changed, (std::vector<ComandaPriorityChange>{{c, 0}, {a, 1}, {b, 2}}));
  EXPECT_EQ(row(atBar).priority, 0);
  // The same order again moves nothing, so the result is empty.
  EXPECT_TRUE(runUntilComplete(repo->reorderComandasInArea("kitchen", {c, a, b})).empty());

  // Without an item id the item is looked up by product within the order: a holds coffee and no
  // cake, so no note is written and nullopt comes back.
  EXPECT_EQ(runUntilComplete(repo->updateComandaItemNotes(std::nullopt, a, std::string("tibio"), "cake")), std::nullopt);
  const std::optional<std::string> item =
      runUntilComplete(repo->updateComandaItemNotes(std::nullopt, a, std::string("tibio"), "coffee"));
  ASSERT_TRUE(item);
  EXPECT_EQ(runUntilComplete(repo->getComandaItems(a)).at(0).notes, "tibio");
}

TEST_F(ComandasRepositoryTest, TheBoardWatchesShowActiveOrdersWithTheirItems) {
  const std::string active = create();
  // This order waits for cake and must stay off the active board, though it is in the same area.
  create(S::bloqueado, "kitchen", {{.productId = "coffee"}}, std::string("cake"));
  const std::vector<Comanda> board = waitForEmission(repo->watchActiveComandasByAreas({"kitchen"}));
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].id, active);
  // Here the area is narrowed further by status and turn, and each order brings its items paired
  // with their products.
  const std::vector<ComandaWithItems> withItems =
      waitForEmission(repo->watchComandasWithItemsByAreas({"kitchen"}, S::pendiente, std::string("turn")));
  ASSERT_EQ(withItems.size(), 1u);
  EXPECT_EQ(withItems[0].items.at(0).second.id, "coffee");
  // By pre-sale the blocked order is listed too, so both appear.
  EXPECT_EQ(waitForEmission(repo->watchComandasWithItemsByPreSale("ps")).size(), 2u);
  // Area and status are filtered while the other two filters stay open; only the blocked order
  // fits.
  EXPECT_EQ(waitForEmission(repo->watchComandasHistory(std::string("kitchen"), std::nullopt, std::nullopt,
                                                       S::bloqueado))
                .size(),
            1u);
}

}  // namespace
}  // namespace tarvex::testing
