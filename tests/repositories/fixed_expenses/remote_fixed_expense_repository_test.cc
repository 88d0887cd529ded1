// SPDX-License-Identifier: MIT
// Fixed expenses on a client terminal, over the real sync server, and the
// rule that only a server or a device on its own generates their expenses.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/fixed_expenses_dao.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/session/database_session.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/fixed_expenses/fixed_expense_generation.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Every rule built here is monthly, costs 300 and has never generated an expense; only the id,
// category, active flag and creation time vary. The description derives from the category, so
// "Renta" gives "Cuota de Renta", the text the booking test later expects in front of its
// "(recurring)" suffix.
FixedExpense fixedExpense(const std::string& id, const std::string& category, bool active, DateTime createdAt) {
  return FixedExpense{.id = id,
                      .category = category,
                      .description = "Cuota de " + category,
                      .amount = 300,
                      .userId = "u-ana",
                      .frequency = FixedExpenseFrequency::monthly,
                      .frequencyInterval = 1,
                      .scheduleData = defaultScheduleText(FixedExpenseFrequency::monthly),
                      .lastGeneratedDate = std::nullopt,
                      .endDate = std::nullopt,
                      .active = active,
                      .createdAt = createdAt};
}

// Keeps the order of the rows, so comparing the result checks their sorting as well as which rows
// came back.
std::vector<std::string> idsOf(const std::vector<FixedExpense>& rows) {
  std::vector<std::string> ids;
  for (const FixedExpense& row : rows) ids.push_back(row.id);
  return ids;
}

class RemoteFixedExpenseRepositoryTest : public testing::RemoteShopFixture {
 protected:
  // Reads through the provider, so a test gets whichever implementation the terminal's mode
  // selects, not one built by hand.
  std::shared_ptr<FixedExpenseRepository> fixedExpenses() { return repository(fixedExpenseRepositoryProvider); }
};

TEST_F(RemoteFixedExpenseRepositoryTest, FixedExpensesRoundTripThroughTheServer) {
  auto repo = fixedExpenses();
  // Without this check the rest could pass on a local repository and prove nothing about the
  // server.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteFixedExpenseRepository>(repo), nullptr);
  // Recorded before any write, so that the first value is the empty list and the value after the
  // writes is the second.
  auto all = record(repo->watchAllFixedExpenses({}));
  EXPECT_TRUE(awaitValue(all).empty());

  ASSERT_TRUE(runUntilComplete(repo->create(fixedExpense("f1", "Renta", true, DateTime::parse("2026-01-01T09:00:00")))).success);
  ASSERT_TRUE(runUntilComplete(repo->create(fixedExpense("f2", "Internet", false, DateTime::parse("2026-02-01T09:00:00")))).success);
  // Plain SQL sidesteps the repository's own reading: the amount given as 300 comes back as 300.0
  // and the active flag as 1.
  EXPECT_EQ(text("SELECT frequency || ' ' || amount || ' ' || active FROM fixed_expenses WHERE id = 'f1'"),
            "monthly 300.0 1");
  // One rerun after both creations, hence a single new value holding both rows. A rerun after each
  // would shift the number awaited below.
  rerunLiveQueries();
  // The order counts: f2 must come first, although f1 was created before it.
  EXPECT_EQ(idsOf(awaitValue(all, 2)), (std::vector<std::string>{"f2", "f1"}));

  EXPECT_EQ(idsOf(runUntilComplete(repo->getActiveFixedExpenses())), std::vector<std::string>{"f1"});
  EXPECT_EQ(runUntilComplete(repo->getAll()).size(), 2u);
  struct Case {
    const char* name;
    FixedExpenseFilter filter;
    std::vector<std::string> ids;
  };
  // "inter" finding "Internet" shows that the search ignores case. Empty texts must act as no
  // filter at all: both rows return, in the same order as the unfiltered list.
  const std::vector<Case> cases = {
      {"inactive", {.active = false}, {"f2"}},
      {"category", {.category = "Renta"}, {"f1"}},
      {"search", {.searchQuery = "inter"}, {"f2"}},
      {"empty texts", {.category = "", .searchQuery = ""}, {"f2", "f1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a live query of its own on rows already stored, so its first value is enough
    // and no rerun is needed.
    EXPECT_EQ(idsOf(awaitValue(record(repo->watchAllFixedExpenses(c.filter)))), c.ids);
  }

  ASSERT_TRUE(runUntilComplete(repo->deleteById("f2", "Contrato cancelado")).success);
  EXPECT_EQ(count("fixed_expenses"), 1);
}

TEST_F(RemoteFixedExpenseRepositoryTest, TheAdministratorEditsAndPausesWithoutAReasonAndDeletesWithOne) {
  auto repo = fixedExpenses();
  // One day back, so that the generated date set below, an hour after creation, still lies in the
  // past, and the edit's creation time clearly differs from the stored one.
  const DateTime created = DateTime::fromSeconds(serverNow().secondsSinceEpoch() - 86400);
  ASSERT_TRUE(runUntilComplete(repo->create(fixedExpense("f1", "Renta", true, created))).success);
  runUntilComplete(repo->updateLastGeneratedDate("f1", DateTime::fromSeconds(created.secondsSinceEpoch() + 3600)));

  // The form's edit, opened before that booking: the server keeps the stored
  // creation time and last generated date.
  FixedExpense edited = fixedExpense("f1", "Renta", true, serverNow());
  edited.amount = 350;
  // The edited object carries a newer creation time and no last generated date; had the server
  // taken either from it, the query below would show it.
  ASSERT_TRUE(runUntilComplete(repo->update(edited)).success);
  // The edit was sent with the rule active, so the 0 read below can only come from this pause.
  runUntilComplete(repo->updateActive("f1", false));
  // The four parts are the new amount, the paused flag, 1 for an unchanged creation time, and the
  // 3600 seconds between creation and the last generated date. The table holds one row, so no id
  // is needed.
  EXPECT_EQ(text("SELECT amount || ' ' || active || ' ' || (created_at = " + std::to_string(created.secondsSinceEpoch()) +
                 ") || ' ' || (last_generated_date - created_at) FROM fixed_expenses"),
            "350.0 0 1 3600");

  // A refusal arrives as a result with a message, not as an exception, and the row stays, which is
  // why the same deletion can succeed with a reason next.
  const CommandResult refused = runUntilComplete(repo->deleteById("f1"));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.errorMessage, "Motivo obligatorio");
  EXPECT_TRUE(runUntilComplete(repo->deleteById("f1", "Cerró el local")).success);
  EXPECT_EQ(text("SELECT COUNT(*) FROM fixed_expenses"), "0");
}

// Two terminals ask their server to book what is due, and the server runs its
// own booking too: each due date becomes one expense, in the language of the
// terminal that booked it, whoever comes first.
TEST_F(RemoteFixedExpenseRepositoryTest, TerminalsAskTheServerWhichBooksEachDueDateOnce) {
  auto repo = fixedExpenses();
  const DateTime now = serverNow();
  // Two consecutive months last at most 62 days, so 75 days leave room for at least two monthly
  // due dates, whatever today's date is.
  const DateTime created = DateTime::fromSeconds(now.secondsSinceEpoch() - 75 * 86400);
  ASSERT_TRUE(runUntilComplete(repo->create(fixedExpense("f1", "Renta", true, created))).success);
  // A paused rule of the same age: if it were booked too, the number of expenses would exceed the
  // due dates of f1.
  ASSERT_TRUE(runUntilComplete(repo->create(fixedExpense("f2", "Internet", false, created))).success);
  // Taken from the server's database before anything is booked. The same snapshot, still without a
  // last generated date, serves again below to propose dates that are booked by then.
  const FixedExpense stored = *runUntilComplete(database->fixedExpensesDao().getFixedExpenseById("f1"));
  const ScheduleData schedule = *tryParseSchedule(stored.scheduleData);
  const std::vector<DateTime> due = pendingDueDates(stored, schedule, now);
  // With a single date, the checks for one expense per date and for the latest date would say
  // little.
  ASSERT_GE(due.size(), 2u);

  testing::SyncClientTerminal second(folder.path() / "client2");
  // The second terminal has its own folder and container; its repository is read only after the
  // switch to client mode, so it also asks the server.
  second.signInAndLoad(chosen(), "ana", "secret");
  second.container->read(syncModeProvider.notifier())->setClientMode();
  auto secondRepo = second.container->read(fixedExpenseRepositoryProvider);

  // The call returns only the expenses it booked itself: one per due date here, and none for the
  // later callers, even in another language.
  const std::vector<Expense> booked = runUntilComplete(repo->bookDueOnServer("en"));
  ASSERT_EQ(booked.size(), due.size());
  EXPECT_EQ(booked.front().description, "Cuota de Renta (recurring)");
  EXPECT_EQ(booked.front().amount, 300);
  EXPECT_EQ(booked.front().category, "Renta");
  EXPECT_TRUE(runUntilComplete(secondRepo->bookDueOnServer("es")).empty());
  EXPECT_TRUE(runUntilComplete(repo->bookDueOnServer("xx")).empty());
  // The server's own run, as its generator makes it, finds every date booked.
  const std::size_t ownBookings = runUntilComplete(database->run({"expenses", "fixed_expenses"}, [&](DatabaseSession& session) {
    // The lambda captures locals by reference, which holds because the surrounding call waits for
    // it to finish.
    std::size_t inserted = 0;
    // The stale snapshot still yields every due date, so it is the booking step itself that must
    // notice the existing expenses and return none.
    for (const FixedExpenseBooking& booking : FixedExpensesDao::dueBookings(stored, schedule, now, "x"))
      inserted += FixedExpensesDao::bookOn(session, booking).booked.size();
    return inserted;
  }));
  EXPECT_EQ(ownBookings, 0u);
  EXPECT_EQ(count("expenses"), static_cast<int>(due.size()));
  // Together with the count above this gives one expense per date: as many rows as due dates, no
  // two sharing a creation time.
  EXPECT_EQ(text("SELECT COUNT(DISTINCT created_at) FROM expenses"), std::to_string(due.size()));
  // The rule moves on to its latest due date, not to the moment of booking.
  EXPECT_EQ(text("SELECT last_generated_date = " + std::to_string(due.back().secondsSinceEpoch()) +
                 " FROM fixed_expenses WHERE id = 'f1'"),
            "1");
  EXPECT_EQ(text("SELECT last_generated_date IS NULL FROM fixed_expenses WHERE id = 'f2'"), "1");
  // The expenses reach the terminals' copies too.
  awaitReplica("SELECT COUNT(*) FROM expenses", std::to_string(due.size()));
}

// On its own database a device books itself; a client asks its server.
TEST_F(RemoteFixedExpenseRepositoryTest, OnlyAServerOrADeviceOnItsOwnGeneratesTheExpenses) {
  ProviderContainer& container = *terminal->container;
  // The terminal is already a client here, so the answer is false before any switch.
  EXPECT_FALSE(container.read(fixedExpenseGenerationProvider));
  container.read(syncModeProvider.notifier())->setServerMode();
  EXPECT_TRUE(container.read(fixedExpenseGenerationProvider));
  container.read(syncModeProvider.notifier())->setLocalMode();
  EXPECT_TRUE(container.read(fixedExpenseGenerationProvider));
  // Going back to client mode must turn generation off again, not just leave it off from the
  // start.
  container.read(syncModeProvider.notifier())->setClientMode();
  EXPECT_FALSE(container.read(fixedExpenseGenerationProvider));
}

}  // namespace
}  // namespace tarvex
