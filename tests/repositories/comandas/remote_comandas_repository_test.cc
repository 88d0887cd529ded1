// SPDX-License-Identifier: MIT
// The client-mode kitchen-order repository against the real sync server over
// the small shop (pre-sale ps1 of cart c1, areas "cocina" and "barra", open
// turn t1): orders sent and moved by the server's checked actions, the
// board's live queries following them, the reads, and refusals as errors.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/comandas/remote_comandas_repository.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

// Runs the client-mode order repository against the server and checks each result from two or more
// sides: the call's answer, the server's rows read by SQL through text() and exec(), and the live
// queries. Orders are created by send(), whose returned id the later calls and SQL checks use.
// Live results are recorded first and then awaited, with rerunLiveQueries() called after a change
// before the tests wait for the new rows. Refused actions arrive as exceptions, which failureOf()
// turns into text to match.
class RemoteComandasRepositoryTest : public RemoteShopFixture {
 protected:
  void SetUp() override {
    // The base setup has to come first, because the repository on the next line is resolved
    // through the fixture it prepares.
    RemoteShopFixture::SetUp();
    comandas = repository(comandasRepositoryProvider);
  }

  // Sends a one-line order for pre-sale ps1 in turn t1 and returns the new order's id. By default
  // the order is pending and depends on nothing; a blocked one passes both the status and the
  // product it waits for.
  std::string send(const std::string& area, const std::string& product, ComandaStatus status = ComandaStatus::pendiente,
                   std::optional<std::string> dependsOn = std::nullopt) {
    // Every order sent here carries the same cart item ci1, so tests that send several orders tell
    // them apart by product, area or id.
    std::vector<ComandaItemInput> items{
        {.cartItemId = std::string("ci1"), .notes = std::string("sin sal"), .productId = product, .quantity = 2}};
    return runUntilComplete(comandas->createComanda(area, std::move(dependsOn), std::move(items), "ps1", status, "t1"));
  }

  // Reads the status from the server's table and not through the repository, so a check does not
  // rest on the code under test.
  std::string statusOf(const std::string& id) { return text("SELECT status FROM comandas WHERE id = '" + id + "'"); }

  std::shared_ptr<ComandasRepository> comandas;
};

TEST_F(RemoteComandasRepositoryTest, AnOrderSentAndMovedOnIsTheServersAndTheBoardFollows) {
  // Without this check the test could pass on another implementation of the same interface and
  // prove nothing about client mode.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteComandasRepository>(comandas), nullptr);
  auto board = record(comandas->watchComandasWithItemsByAreas({"cocina"}, std::nullopt, std::string("t1")));
  auto active = record(comandas->watchActiveComandasByAreas({"cocina", "barra"}));
  // Waiting for the empty first results fixes the starting point, so the row seen later must come
  // from the order sent below. It also means back() has a value to read in the waits that follow.
  EXPECT_TRUE(awaitValue(board).empty());
  EXPECT_TRUE(awaitValue(active).empty());

  const std::string toast = send("cocina", "p2");
  // The first order starts with priority 0 and takes turn number 1, neither of which send() passes
  // in.
  EXPECT_EQ(text("SELECT status || ' ' || priority || ' ' || turn_number FROM comandas WHERE id = '" + toast + "'"),
            "pendiente 0 1");
  // No WHERE clause is needed while this order's single line is the only one sent.
  EXPECT_EQ(text("SELECT product_id || ' ' || quantity || ' ' || notes || ' ' || cart_item_id FROM comanda_items"),
            "p2 2 sin sal ci1");

  rerunLiveQueries();
  // Both live queries must show the order before the test goes on; the wait gives up after five
  // seconds.
  runUntil([&] { return board->back().size() == 1 && active->back().size() == 1; }, std::chrono::seconds(5),
           "the order on the board");
  // An assertion and not an expectation, because the next line calls front() on this list.
  ASSERT_EQ(board->back().front().items.size(), 1u);
  // Each board item is a pair whose second half is the product, so the name shows that p2 was
  // joined to the line.
  EXPECT_EQ(board->back().front().items.front().second.name, "Tostada");

  runUntilComplete(comandas->updateComandaStatus(toast, ComandaStatus::enPreparacion));
  EXPECT_EQ(statusOf(toast), "enPreparacion");
  // The server checks the transition: en preparación cannot be delivered.
  EXPECT_NE(failureOf([&] { runUntilComplete(comandas->updateComandaStatus(toast, ComandaStatus::entregado)); })
                .find("Transición de estado no válida"),
            std::string::npos);
  EXPECT_NE(failureOf([&] { runUntilComplete(comandas->cancelComanda(toast, "sin pan")); })
                .find("No se puede cancelar una comanda en estado"),
            std::string::npos);
  // Both refusals, the skipped step and the cancellation, must leave the stored status as it was.
  EXPECT_EQ(statusOf(toast), "enPreparacion");

  // The same delivery that was refused from enPreparacion is accepted once the order has passed
  // through listo.
  runUntilComplete(comandas->updateComandaStatus(toast, ComandaStatus::listo));
  runUntilComplete(comandas->updateComandaStatus(toast, ComandaStatus::entregado));
  rerunLiveQueries();
  runUntil([&] { return active->back().empty(); }, std::chrono::seconds(5), "the delivered order off the board");
  // The two watches differ here: the active one drops a delivered order, while the one by area and
  // turn keeps it with its new status.
  EXPECT_EQ(board->back().front().comanda.status, ComandaStatus::entregado);
  EXPECT_EQ(runUntilComplete(comandas->getPendingComandasCountByWorkingTurn("t1")), 0);
}

TEST_F(RemoteComandasRepositoryTest, ReadsAskTheServer) {
  const std::string toast = send("cocina", "p2");
  const std::string coffee = send("barra", "p1");
  EXPECT_EQ(runUntilComplete(comandas->getById(toast))->areaId, "cocina");
  EXPECT_EQ(runUntilComplete(comandas->getById("no-such-order")), std::nullopt);
  EXPECT_EQ(runUntilComplete(comandas->getAll()).size(), 2u);
  EXPECT_EQ(runUntilComplete(comandas->getComandasByPreSaleId("ps1")).size(), 2u);
  // Both orders share ps1 and ci1, so only the product p1 singles out the coffee.
  EXPECT_EQ(runUntilComplete(comandas->getComandasByPreSaleAndCartItem("ps1", "ci1", "p1", false)).front().id, coffee);
  EXPECT_TRUE(runUntilComplete(comandas->getComandasByPreSaleAndCartItem("ps1", "ci9", "p1", false)).empty());
  // Both orders are still pendiente and belong to t1, which gives 2; the other turn id on the next
  // line has none.
  EXPECT_EQ(runUntilComplete(comandas->getPendingComandasCountByWorkingTurn("t1")), 2);
  EXPECT_EQ(runUntilComplete(comandas->getPendingComandasCountByWorkingTurn("t0")), 0);
  const std::vector<ComandaItem> items = runUntilComplete(comandas->getComandaItems(toast));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().productId, "p2");

  auto byPreSale = record(comandas->watchComandasWithItemsByPreSale("ps1"));
  EXPECT_EQ(awaitValue(byPreSale).size(), 2u);
  // The history is narrowed to one area and starts 3600 seconds before now, so the coffee sent to
  // "barra" stays out and only the toast is left.
  auto history = record(comandas->watchComandasHistory(std::string("cocina"), std::nullopt,
                                                       DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() - 3600), std::nullopt));
  const std::vector<ComandaHistoryEntry>& entries = awaitValue(history);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().comanda.id, toast);
  // The user is optional, so it is asserted before the name is read through it.
  ASSERT_TRUE(entries.front().user.has_value());
  EXPECT_EQ(entries.front().user->name, "ana");
  EXPECT_EQ(entries.front().cartInstance->name, "Mesa 1");
  EXPECT_EQ(entries.front().workingTurn->id, "t1");
}

TEST_F(RemoteComandasRepositoryTest, BlockedOrdersCancellingReorderingAndTheEverydayEdits) {
  const std::string toast = send("cocina", "p2");
  // The coffee starts out blocked, waiting for product p2, which is the toast of the same
  // pre-sale.
  const std::string coffee = send("barra", "p1", ComandaStatus::bloqueado, std::string("p2"));
  EXPECT_EQ(text("SELECT status || ' ' || depends_on_product_id FROM comandas WHERE id = '" + coffee + "'"),
            "bloqueado p2");

  // Nothing to release while the toast is not done; the answer is empty either way.
  EXPECT_TRUE(runUntilComplete(comandas->releaseBlockedComandas("ps1", "p2")).empty());
  EXPECT_EQ(statusOf(coffee), "bloqueado");
  // Set by SQL to reach listo directly, without walking the order through the transitions the
  // server checks.
  exec("UPDATE comandas SET status = 'listo' WHERE id = '" + toast + "'");
  EXPECT_TRUE(runUntilComplete(comandas->releaseBlockedComandas("ps1", "p2")).empty());
  // Since the release answers with an empty list in both cases, the stored status is what proves
  // that the coffee was freed.
  EXPECT_EQ(statusOf(coffee), "pendiente");

  // Cancelling works from pendiente, unlike the order in preparation in the first test, and the
  // reason is stored with the row.
  runUntilComplete(comandas->cancelComanda(coffee, "el cliente se fue"));
  EXPECT_EQ(text("SELECT status || ' ' || cancellation_reason FROM comandas WHERE id = '" + coffee + "'"),
            "cancelado el cliente se fue");

  const std::string second = send("cocina", "p1");
  const std::vector<ComandaPriorityChange> positions =
      runUntilComplete(comandas->reorderComandasInArea("cocina", {second, toast}));
  // Priorities follow the position in the given list: second comes first and gets 0, toast gets 1,
  // although toast was sent earlier.
  EXPECT_EQ(positions, (std::vector<ComandaPriorityChange>{{second, 0}, {toast, 1}}));
  EXPECT_EQ(text("SELECT group_concat(id || '=' || priority, ' ') FROM (SELECT * FROM comandas WHERE area_id = "
                 "'cocina' ORDER BY priority)"),
            second + "=0 " + toast + "=1");

  // An open order's send strategy and notes are everyday changes: the
  // server takes them without a reason. A delivered order's are an
  // administrator's correction with a reason, which these do not carry.
  runUntilComplete(comandas->updateComandaSendStrategy(second, ComandaStatus::bloqueado, std::string("p2")));
  EXPECT_EQ(text("SELECT status || ' ' || depends_on_product_id FROM comandas WHERE id = '" + second + "'"),
            "bloqueado p2");
  // The edit answers with the id of the changed line, compared here with the toast's only item
  // row.
  EXPECT_EQ(runUntilComplete(comandas->updateComandaItemNotes(std::string("ci1"), toast, std::string("doble"), "p2"))
                .value_or(""),
            text("SELECT id FROM comanda_items WHERE comanda_id = '" + toast + "'"));
  EXPECT_EQ(text("SELECT notes FROM comanda_items WHERE comanda_id = '" + toast + "'"), "doble");
  // Delivered by SQL, so that the same kind of edit that succeeded above is now refused for want
  // of a reason.
  exec("UPDATE comandas SET status = 'entregado' WHERE id = '" + toast + "'");
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(comandas->updateComandaItemNotes(std::string("ci1"), toast, std::string("triple"), "p2"));
            }),
            "Bad state: Motivo obligatorio");
  EXPECT_EQ(text("SELECT notes FROM comanda_items WHERE comanda_id = '" + toast + "'"), "doble");
}

}  // namespace
}  // namespace tarvex::testing
