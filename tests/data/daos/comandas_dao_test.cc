// SPDX-License-Identifier: MIT
// Kitchen orders over a real database file: creation (turn numbers, priority,
// items, rollback), the status transition table, the checked and forced status
// changes, cancellation, the send-strategy change and deletion.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/comandas_dao_fixture.h"
#include "data/enums/enum_support.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::ComandasDaoTest;
using testing::failureOf;
using testing::runUntilComplete;
using S = ComandaStatus;

// Tests the life of an order through the DAO: creation, status changes, cancellation, change of
// send strategy and deletion. The list of statuses here and kAllowed below form the expected
// transition table, which is checked against isAllowedStatusTransition and then against real rows.
// The tests of refused changes compare the whole row before and after, so a partial write is
// noticed. Rows that must start in a given status are inserted directly, while the creation and
// deletion tests make theirs with createComanda.
constexpr std::array<S, 6> kAllStatuses{S::bloqueado, S::pendiente,  S::enPreparacion,
                                        S::listo,     S::entregado, S::cancelado};

// The DAO's message is compared in full, so a change of its wording, or of the names enumName
// gives, has to be made here as well.
std::string transitionRefusal(S from, S to) {
  return "Transición de estado no válida: " + std::string(enumName(from)) + " → " + std::string(enumName(to));
}

// The allowed moves; every pair not listed is refused.
const std::vector<std::pair<S, S>> kAllowed{
    {S::pendiente, S::enPreparacion}, {S::pendiente, S::cancelado}, {S::pendiente, S::bloqueado},
    {S::bloqueado, S::pendiente},     {S::bloqueado, S::cancelado}, {S::enPreparacion, S::listo},
    {S::listo, S::entregado},
};

// A status paired with itself is not in the list, so staying in place counts as a refused move.
bool listedAsAllowed(S from, S to) {
  for (const auto& [a, b] : kAllowed) {
    if (a == from && b == to) return true;
  }
  return false;
}

// Runs all 36 ordered pairs: 7 are allowed and 29 refused, including the six that pair a status
// with itself.
TEST(ComandaStatusTransitionTest, EveryPairOfTheSixStatusesIsAllowedOnlyWhenListed) {
  int allowed = 0;
  for (S from : kAllStatuses) {
    for (S to : kAllStatuses) {
      const bool expected = listedAsAllowed(from, to);
      EXPECT_EQ(isAllowedStatusTransition(from, to), expected) << enumName(from) << " → " << enumName(to);
      allowed += expected ? 1 : 0;
    }
  }
  // Catches an edit of kAllowed that adds or drops a move, even when the DAO's table was changed
  // to agree with it.
  EXPECT_EQ(allowed, 7);
}

TEST_F(ComandasDaoTest, CreationStoresTheRowAndItsItemsInOrderWithNoUpdateTime) {
  // Both items hold the same product but only the first has a cart line and notes. They have to
  // become two rows, not one with quantity 3.
  const std::string id = runUntilComplete(comandas().createComanda(
      "kitchen",
      {{.cartItemId = std::string("line-1"), .notes = std::string("sin azúcar"), .productId = "coffee", .quantity = 2},
       {.productId = "coffee", .quantity = 1}},
      "ps", S::bloqueado, "turn", {.dependsOnProductId = std::string("coffee")}));
  const Comanda created = row(id);
  EXPECT_EQ(created.status, S::bloqueado);
  EXPECT_EQ(created.dependsOnProductId, std::optional<std::string>("coffee"));
  // The first order of its turn gets number 1, whereas the first of its area gets priority 0.
  EXPECT_EQ(created.turnNumber, std::optional<std::int64_t>(1));
  EXPECT_EQ(created.priority, 0);
  EXPECT_FALSE(created.updatedAt.has_value());
  EXPECT_FALSE(created.cancellationReason.has_value());
  EXPECT_FALSE(created.saleId.has_value());

  // Sorting by rowid gives the order of insertion, which has to be the order of the list passed
  // in.
  const auto items = runUntilComplete(
      db->customSelect("SELECT quantity, notes, cart_item_id, id FROM comanda_items WHERE comanda_id = ? ORDER BY rowid",
                       {id}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<std::int64_t>(items[0].at(0)), 2);
  EXPECT_EQ(std::get<std::string>(items[0].at(1)), "sin azúcar");
  EXPECT_EQ(std::get<std::string>(items[0].at(2)), "line-1");
  EXPECT_TRUE(sqlite::isNull(items[1].at(1)));
  EXPECT_TRUE(sqlite::isNull(items[1].at(2)));
  EXPECT_NE(std::get<std::string>(items[0].at(3)), std::get<std::string>(items[1].at(3)));
}

// A turn number is unique only within its working turn. A requested number that is taken does not
// fail the creation; it falls back to the highest number plus one.
TEST_F(ComandasDaoTest, TurnNumbersCountPerWorkingTurnAndARequestedNumberIsUsedOnlyWhenFree) {
  runUntilComplete(db->workingTurns().insert(
      WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("other")})));
  struct Case {
    std::optional<std::int64_t> requested;
    std::string turn;
    std::int64_t expected;
  };
  // The cases build on each other, so their order matters. In "turn" the numbers run 1, 7, 8, and
  // the second request for 7 then gets 9. "other" has no orders yet, so 7 is free there and 8
  // follows.
  const std::vector<Case> cases{
      {std::nullopt, "turn", 1},  // first of the turn
      {7, "turn", 7},             // free: used as asked
      {std::nullopt, "turn", 8},  // highest + 1
      {7, "turn", 9},             // taken: highest + 1
      {7, "other", 7},            // the same number in another turn is free
      {std::nullopt, "other", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn + " " + (c.requested ? std::to_string(*c.requested) : "none"));
    EXPECT_EQ(row(create(c.requested, c.turn)).turnNumber, std::optional<std::int64_t>(c.expected));
  }
}

// The two orders are inserted directly because the DAO would have given the second one another
// number. Looking up whether 3 is taken then finds two rows where at most one is expected, and the
// creation fails.
TEST_F(ComandasDaoTest, ARequestedTurnNumberThatTwoComandasAlreadyShareFailsTheCreation) {
  for (const char* id : {"first", "second"}) {
    runUntilComplete(db->comandas().insert(ComandasCompanion::insert(
        "kitchen", "ps", "turn", S::pendiente, {.id = std::string(id), .turnNumber = std::optional<std::int64_t>(3)})));
  }
  EXPECT_EQ(failureOf([&] { create(3, "turn", "kitchen", {{.productId = "coffee"}}); }),
            "Expected at most one row, the query returned 2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM comandas"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 0);
  // Without a request the shared number does no harm: the highest is 3, so the new order gets 4.
  EXPECT_EQ(row(create(std::nullopt)).turnNumber, std::optional<std::int64_t>(4));
}

TEST_F(ComandasDaoTest, PriorityFollowsTheAreasHighestWhateverTheStatusOrTurn) {
  runUntilComplete(db->workingTurns().insert(
      WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("other")})));
  runUntilComplete(db->areas().insert(AreasCompanion::insert("Barra", {.id = std::string("bar")})));
  const std::string first = create();
  EXPECT_EQ(row(first).priority, 0);
  // Force is needed because pendiente to entregado is not an allowed move. The delivered order
  // still counts, so the next one in the kitchen gets 1, even in another turn, while the first in
  // "bar" gets 0.
  runUntilComplete(comandas().updateComandaStatus(first, S::entregado, true));
  EXPECT_EQ(row(create(std::nullopt, "other")).priority, 1);
  EXPECT_EQ(row(create(std::nullopt, "turn", "bar")).priority, 0);
  // A given id and priority are used as they are. The 10 then becomes the kitchen's highest, so
  // the next order gets 11 and the gap stays.
  const std::string given = runUntilComplete(
      comandas().createComanda("kitchen", {}, "ps", S::pendiente, "turn", {.id = std::string("mine"), .priority = 10}));
  EXPECT_EQ(given, "mine");
  EXPECT_EQ(row(given).priority, 10);
  EXPECT_EQ(row(create()).priority, 11);
}

TEST_F(ComandasDaoTest, AFailingItemRollsTheWholeCreationBack) {
  // The first item is valid and the second is not, so the counts below also show that neither the
  // order nor its good item is left behind.
  const std::vector<ComandaItemInput> oneUnknownProduct{{.productId = "coffee"}, {.productId = "ghost"}};
  EXPECT_NE(failureOf([&] { create(std::nullopt, "turn", "kitchen", oneUnknownProduct); }), "no failure");
  EXPECT_NE(failureOf([&] { create(std::nullopt, "no-such-turn"); }), "no failure");
  EXPECT_EQ(count("SELECT COUNT(*) FROM comandas"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 0);
}

TEST_F(ComandasDaoTest, AStatusChangeIsWrittenOnlyWhenTheTableAllowsItAndARefusalLeavesTheRowAsItWas) {
  for (S from : kAllStatuses) {
    for (S to : kAllStatuses) {
      SCOPED_TRACE(std::string(enumName(from)) + " → " + std::string(enumName(to)));
      // The id is built from both statuses, which keeps the 36 rows apart in the one database.
      const std::string id = insertComanda(from, std::string(enumName(from)) + "-" + std::string(enumName(to)));
      const Comanda before = row(id);
      // Taken in whole seconds before the call. The update can fall within the same second, hence
      // the check for greater or equal below.
      const std::int64_t start = DateTime::now().secondsSinceEpoch();
      const std::string failure = failureOf([&] { runUntilComplete(comandas().updateComandaStatus(id, to)); });
      const Comanda after = row(id);
      if (listedAsAllowed(from, to)) {
        EXPECT_EQ(failure, "no failure");
        EXPECT_EQ(after.status, to);
        ASSERT_TRUE(after.updatedAt.has_value());
        EXPECT_GE(after.updatedAt->secondsSinceEpoch(), start);
        // Copies the old row and changes just the status and the update time. Comparing whole rows
        // then proves that the other columns, such as the reason "before", were left alone.
        Comanda expected = before;
        expected.status = to;
        expected.updatedAt = after.updatedAt;
        EXPECT_EQ(after, expected);
      } else {
        EXPECT_EQ(failure, transitionRefusal(from, to));
        EXPECT_EQ(after, before);
      }
    }
  }
}

// Without force a missing order is an error. With force neither the status change nor the
// cancellation fails on an unknown id, and no row is created, so a forced call does not tell its
// caller that nothing was changed.
TEST_F(ComandasDaoTest, AMissingComandaIsRefusedWithoutForceAndForceWritesAnyStatusUnchecked) {
  EXPECT_EQ(failureOf([&] { runUntilComplete(comandas().updateComandaStatus("nope", S::listo)); }),
            "Comanda no encontrada: nope");
  EXPECT_EQ(failureOf([&] { runUntilComplete(comandas().cancelComanda("nope", std::nullopt)); }),
            "Comanda no encontrada: nope");
  runUntilComplete(comandas().updateComandaStatus("nope", S::listo, true));
  runUntilComplete(comandas().cancelComanda("nope", std::nullopt, true));
  EXPECT_FALSE(runUntilComplete(comandas().getComandaById("nope")).has_value());

  // entregado has no allowed move at all, so reaching pendiente from it shows that force skips the
  // table.
  const std::string id = insertComanda(S::entregado);
  runUntilComplete(comandas().updateComandaStatus(id, S::pendiente, true));
  EXPECT_EQ(row(id).status, S::pendiente);
  EXPECT_TRUE(row(id).updatedAt.has_value());
}

// The two statuses that allow cancellation are the same two that kAllowed lists with cancelado as
// their target. An order that is already cancelado is refused as well.
TEST_F(ComandasDaoTest, CancellationIsAllowedOnlyFromPendienteOrBloqueadoUnlessForced) {
  struct Case {
    S from;
    bool allowed;
  };
  for (const Case& c : {Case{S::pendiente, true}, Case{S::bloqueado, true}, Case{S::enPreparacion, false},
                        Case{S::listo, false}, Case{S::entregado, false}, Case{S::cancelado, false}}) {
    SCOPED_TRACE(std::string(enumName(c.from)));
    const std::string id = insertComanda(c.from, "c-" + std::string(enumName(c.from)));
    const Comanda before = row(id);
    const std::string failure =
        failureOf([&] { runUntilComplete(comandas().cancelComanda(id, std::string("sin stock"))); });
    if (c.allowed) {
      EXPECT_EQ(failure, "no failure");
      EXPECT_EQ(row(id).status, S::cancelado);
      // The new reason replaces the "before" that insertComanda stored.
      EXPECT_EQ(row(id).cancellationReason, std::optional<std::string>("sin stock"));
      EXPECT_TRUE(row(id).updatedAt.has_value());
    } else {
      // Cancellation has its own message, which names the current status instead of the pair used
      // by transitionRefusal.
      EXPECT_EQ(failure, "No se puede cancelar una comanda en estado " + std::string(enumName(c.from)));
      EXPECT_EQ(row(id), before);
      runUntilComplete(comandas().cancelComanda(id, std::nullopt, true));
      EXPECT_EQ(row(id).status, S::cancelado);
      EXPECT_EQ(row(id).cancellationReason, std::nullopt);  // a null reason clears the earlier one
    }
  }
}

// There are two checks in a fixed order. The current status must be pendiente or bloqueado,
// otherwise the refusal speaks of the "marcha". Only then, and only if the status really changes,
// is the move looked up in the table.
TEST_F(ComandasDaoTest, SendStrategyChangesOnlyAChangeableComandaAndChecksOnlyAChangedStatus) {
  struct Case {
    S from;
    S to;
    std::optional<std::string> dependsOn;
    std::string failure;  // "no failure" when the change is written
  };
  const std::string marchRefusal = "No se puede cambiar la marcha de una comanda en estado ";
  // pendiente to pendiente passes although the table does not list it. pendiente to listo gets
  // past the first check and fails on the table, while listo to pendiente already stops at the
  // first check with the other message.
  const std::vector<Case> cases{
      {S::pendiente, S::pendiente, std::nullopt, "no failure"},  // unchanged: not checked
      {S::bloqueado, S::bloqueado, std::string("milk"), "no failure"},
      {S::pendiente, S::bloqueado, std::string("coffee"), "no failure"},
      {S::bloqueado, S::pendiente, std::nullopt, "no failure"},  // the dependency is cleared
      {S::pendiente, S::enPreparacion, std::nullopt, "no failure"},
      {S::pendiente, S::listo, std::nullopt, transitionRefusal(S::pendiente, S::listo)},
      {S::bloqueado, S::enPreparacion, std::nullopt, transitionRefusal(S::bloqueado, S::enPreparacion)},
      {S::enPreparacion, S::pendiente, std::nullopt, marchRefusal + "enPreparacion"},
      {S::listo, S::pendiente, std::nullopt, marchRefusal + "listo"},
      {S::entregado, S::bloqueado, std::string("coffee"), marchRefusal + "entregado"},
      {S::cancelado, S::pendiente, std::nullopt, marchRefusal + "cancelado"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(enumName(c.from)) + " → " + std::string(enumName(c.to)));
    // Every row starts out waiting for coffee, whatever its status, so a null dependsOn has
    // something to clear and "milk" something to replace.
    const std::string id = insertQueued(
        {.id = "c" + std::to_string(index++), .status = c.from, .dependsOn = std::optional<std::string>("coffee")});
    const Comanda before = row(id);
    EXPECT_EQ(failureOf([&] { runUntilComplete(comandas().updateComandaSendStrategy(id, c.to, c.dependsOn)); }),
              c.failure);
    const Comanda after = row(id);
    if (c.failure != "no failure") {
      // A refusal must leave the dependency as it was too, not just the status.
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(after.status, c.to);
    // The dependency is written exactly as passed, even when the status stays the same; null
    // removes it.
    EXPECT_EQ(after.dependsOnProductId, c.dependsOn);
    EXPECT_TRUE(after.updatedAt.has_value());
  }
  EXPECT_EQ(failureOf([&] { runUntilComplete(comandas().updateComandaSendStrategy("nope", S::pendiente, {})); }),
            "Comanda no encontrada: nope");
}

// The second order also holds coffee, so a deletion that went by product instead of by order would
// show up in the item count.
TEST_F(ComandasDaoTest, DeletingAComandaTakesItsItemsAndTellsTheirWatchers) {
  const std::string id = create(std::nullopt, "turn", "kitchen", {{.productId = "coffee"}, {.productId = "milk"}});
  const std::string kept = create(std::nullopt, "turn", "kitchen", {{.productId = "coffee"}});
  int itemAnnouncements = 0;
  auto registration = db->tableUpdates().listen({"comanda_items"}, [&](const TableSet&) { ++itemAnnouncements; });

  EXPECT_EQ(runUntilComplete(comandas().deleteComanda(id)), 1);
  // Two items disappear with the order, yet the listener on comanda_items is called once for the
  // whole deletion.
  EXPECT_EQ(itemAnnouncements, 1);
  EXPECT_FALSE(runUntilComplete(comandas().getComandaById(id)).has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 1);
  // Deleting an order that is already gone is not an error; it answers 0 rows.
  EXPECT_EQ(runUntilComplete(comandas().deleteComanda(id)), 0);
  EXPECT_TRUE(runUntilComplete(comandas().getComandaById(kept)).has_value());
}

}  // namespace
}  // namespace tarvex
