// SPDX-License-Identifier: MIT
// The working-turn repository of the provider over a real database file:
// opening (refused while a turn is open), closing (refused twice, keeping the
// accumulated tax), the running sales, the reads, and what each write hands
// to the interceptor: once committed, with the stored values, in order, and
// nothing for a refused write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/working_turns.h"
#include "repositories/support/repository_fixture.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// The kind of the Refusal `call` throws; fails the test for anything else.
template <class F>
std::optional<RefusalKind> refusalOf(F&& call) {
  try {
    std::forward<F>(call)();
  } catch (const Refusal& refusal) {
    return refusal.kind();
  }
  return std::nullopt;
}

class WorkingTurnRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.addUser("ana", UserRole::cashier);
    f.addUser("bea", UserRole::manager);
  }

  WorkingTurn asked(std::string userId = "ana", double initialCash = 100.0,
                    std::optional<std::string> notes = std::string("apertura")) {
    return WorkingTurn{.id = "ignored",
                       .openedByUserId = std::move(userId),
                       .startTime = DateTime::fromSeconds(1'000),
                       .initialCash = initialCash,
                       .notes = std::move(notes)};
  }
  std::string open(WorkingTurn turn) {
    CommandResult result = runUntilComplete(repo->create(std::move(turn)));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.commandId, "");
    return result.resultEntityId.value();
  }
  WorkingTurn stored(const std::string& id) {
    return runUntilComplete(f.db().workingTurnsDao().getWorkingTurnById(id)).value();
  }
  std::int64_t turnCount() {
    return std::get<std::int64_t>(runUntilComplete(f.db().customSelect("SELECT COUNT(*) FROM working_turns")).at(0).at(0));
  }

  RepositoryFixture f;
  std::shared_ptr<WorkingTurnRepository> repo = f.read(workingTurnRepositoryProvider);
};

TEST_F(WorkingTurnRepositoryTest, OpeningStoresANewTurnAndHandsItOverOnce) {
  const DateTime before = DateTime::now();
  const std::string id = open(asked());
  EXPECT_NE(id, "ignored");
  WorkingTurn turn = stored(id);
  EXPECT_EQ(turn.openedByUserId, "ana");
  EXPECT_EQ(turn.initialCash, 100.0);
  EXPECT_EQ(turn.notes, "apertura");
  EXPECT_GE(turn.startTime.secondsSinceEpoch(), before.secondsSinceEpoch());
  EXPECT_EQ(turn.endTime, std::nullopt);
  EXPECT_EQ(runUntilComplete(repo->getOpenTurn()), turn);

  ASSERT_EQ(f.interceptor->methods(), std::vector<std::string>{"create workingTurn"});
  const Json& row = f.interceptor->calls[0].args["row"];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["notes"], "apertura");
  EXPECT_EQ(row["userId"], "ana");
  EXPECT_EQ(row["initialCash"], 100.0);
  EXPECT_EQ(row["initialTax"], 0.0);

  // A second opening is refused: nothing stored, nothing handed over.
  EXPECT_EQ(refusalOf([&] { runUntilComplete(repo->create(asked("bea"))); }), RefusalKind::turnAlreadyOpen);
  EXPECT_EQ(turnCount(), 1);
  EXPECT_EQ(f.interceptor->calls.size(), 1u);
}

TEST_F(WorkingTurnRepositoryTest, ClosingKeepsTheAccumulatedTaxAndIsRefusedTheSecondTime) {
  const std::string id = open(asked());
  // A checkout raises both totals; the close must not lose the tax.
  runUntilComplete(f.db().workingTurnsDao().updateWorkingTurnSales(id, 116.0, 16.0));
  f.interceptor->clear();

  runUntilComplete(repo->closeTurn(id, "bea", std::string("cuadra"), 216.0));
  WorkingTurn closed = stored(id);
  EXPECT_TRUE(closed.endTime);
  EXPECT_EQ(closed.closedByUserId, "bea");
  EXPECT_EQ(closed.declaredCash, 216.0);
  EXPECT_EQ(closed.notes, "cuadra");
  EXPECT_EQ(closed.taxAmount, 16.0);
  EXPECT_EQ(closed.accumulatedSales, 116.0);
  EXPECT_EQ(runUntilComplete(repo->getOpenTurn()), std::nullopt);
  ASSERT_EQ(f.interceptor->methods(), std::vector<std::string>{"update workingTurn"});
  // The turn is handed over as stored: its closer and the tax its sales accumulated go with it.
  const Json& handed = f.interceptor->calls[0].args;
  EXPECT_EQ(handed["row"], closed.toWire());
  EXPECT_EQ(handed["row"]["closedByUserId"], "bea");
  EXPECT_EQ(handed["row"]["taxAmount"], 16.0);
  EXPECT_EQ(handed["audit"]["reason"], "cuadra");
  EXPECT_EQ(handed["audit"]["details"], "Efectivo declarado: 216.00");

  EXPECT_EQ(refusalOf([&] { runUntilComplete(repo->closeTurn(id, "ana", std::nullopt, 1.0)); }),
            RefusalKind::turnAlreadyClosed);
  EXPECT_EQ(failureOf([&] { runUntilComplete(repo->closeTurn("gone", "ana", std::nullopt, 1.0)); }),
            "Turno no encontrado: gone");
  EXPECT_EQ(stored(id), closed);
  EXPECT_EQ(f.interceptor->calls.size(), 1u);

  // A closed turn lets the next one open.
  EXPECT_NE(open(asked("bea")), id);
}

TEST_F(WorkingTurnRepositoryTest, SalesUpdatesHandOverTheStoredTotals) {
  const std::string id = open(asked());
  runUntilComplete(f.db().workingTurnsDao().updateWorkingTurnSales(id, 0.0, 4.0));
  runUntilComplete(repo->updateWorkingTurnSales(id, 100.0));
  runUntilComplete(repo->updateWorkingTurnSales(id, -30.0));
  EXPECT_EQ(stored(id).accumulatedSales, 70.0);
  EXPECT_EQ(stored(id).taxAmount, 4.0);
  ASSERT_EQ(f.interceptor->methods(),
            (std::vector<std::string>{"create workingTurn", "update workingTurn", "update workingTurn"}));
  EXPECT_EQ(f.interceptor->calls[1].args["row"], (Json{{"id", id}, {"accumulatedSales", 100.0}, {"taxAmount", 4.0}}));
  EXPECT_EQ(f.interceptor->calls[2].args["row"], (Json{{"id", id}, {"accumulatedSales", 70.0}, {"taxAmount", 4.0}}));
  EXPECT_EQ(f.interceptor->calls[2].args["audit"], nullptr);

  // No such turn: nothing written, nothing handed over.
  runUntilComplete(repo->updateWorkingTurnSales("gone", 5.0));
  EXPECT_EQ(f.interceptor->calls.size(), 3u);
}

// The hand-over runs inside the write's transaction: when it fails, the write
// goes with it and the caller hears of it.
TEST_F(WorkingTurnRepositoryTest, AFailedHandOverTakesTheWriteWithIt) {
  f.interceptor->failNext = true;
  EXPECT_THROW(open(asked()), std::exception);
  EXPECT_EQ(runUntilComplete(repo->getOpenTurn()), std::nullopt);
  const std::string id = open(asked());
  const double salesBefore = stored(id).accumulatedSales;
  f.interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(repo->updateWorkingTurnSales(id, 10.0)), std::exception);
  EXPECT_EQ(stored(id).accumulatedSales, salesBefore);
  f.interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(repo->closeTurn(id, "ana", std::nullopt, 110.0)), std::exception);
  EXPECT_FALSE(stored(id).endTime);
  EXPECT_EQ(f.interceptor->methods(), (std::vector<std::string>{"create workingTurn", "create workingTurn",
                                                                "update workingTurn", "update workingTurn"}));
}

TEST_F(WorkingTurnRepositoryTest, ListsAndWatches) {
  const std::string first = open(asked("ana", 50.0, std::nullopt));
  runUntilComplete(repo->closeTurn(first, "ana", std::nullopt, 50.0));
  // Start times one second apart at least, so the newest comes first.
  runUntilComplete(f.db().workingTurns().update(
      {.startTime = DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() - 3600)}, "id = ?", {first}));
  const std::string second = open(asked("bea"));

  std::vector<WorkingTurn> all = runUntilComplete(repo->getAll());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, second);
  EXPECT_EQ(all[1].id, first);
  EXPECT_EQ(runUntilComplete(repo->getById(first))->id, first);
  EXPECT_EQ(runUntilComplete(repo->getById("gone")), std::nullopt);
  EXPECT_EQ(waitForEmission(repo->watchOpenTurn())->id, second);

  std::vector<WorkingTurnWithUser> closedOnes =
      waitForEmission(repo->watchWorkingTurns(std::nullopt, false, std::nullopt, std::nullopt));
  ASSERT_EQ(closedOnes.size(), 1u);
  EXPECT_EQ(closedOnes[0].workingTurn.id, first);
  EXPECT_EQ(closedOnes[0].user.id, "ana");
  std::vector<WorkingTurnWithUser> byName =
      waitForEmission(repo->watchWorkingTurns(DateTime::now(), std::nullopt, std::string("be"), std::nullopt));
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0].workingTurn.id, second);
}

}  // namespace
}  // namespace tarvex::testing
