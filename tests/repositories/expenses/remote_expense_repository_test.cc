// SPDX-License-Identifier: MIT
// Expenses on a client terminal, over the real sync
// server: protected edits carry their reason, the reports are the server's
// live queries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/expenses/remote_expense_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs expenses from a client terminal, checking stored rows with SQL and the client's view
// through recorded streams. The three fixed times cover two moments on one day and one on the
// next, which lets the same rows serve the ordering, range and per-day checks. Streams that are
// already being recorded get their next value after rerunLiveQueries, and awaitValue takes the
// number of the emission wanted.
const DateTime kMonday = DateTime::parse("2026-03-02T10:00:00");
const DateTime kMondayNoon = DateTime::parse("2026-03-02T12:00:00");
const DateTime kTuesday = DateTime::parse("2026-03-03T18:30:00");

Expense expense(const std::string& id, const std::string& category, double amount, DateTime at) {
  return Expense{.id = id,
                 .category = category,
                 .description = "Pago de " + category,
                 .amount = amount,
                 .userId = "u-ana",
                 .paidToUserId = std::nullopt,
                 .createdAt = at};
}

std::vector<std::string> idsOf(const std::vector<Expense>& expenses) {
  std::vector<std::string> ids;
  for (const Expense& row : expenses) ids.push_back(row.id);
  return ids;
}

class RemoteExpenseRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<ExpenseRepository> expenses() { return repository(expenseRepositoryProvider); }

  // A fatal assertion in this helper leaves only the helper, not the calling test, so the test
  // would go on with fewer rows.
  void createThree() {
    auto repo = expenses();
    for (const Expense& row : {expense("e1", "Luz", 40, kMonday), expense("e2", "Agua", 15, kMondayNoon),
                               expense("e3", "Luz", 60, kTuesday)}) {
      const CommandResult created = runUntilComplete(repo->create(row));
      ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
    }
  }
};

TEST_F(RemoteExpenseRepositoryTest, ExpensesRoundTripAndTheirEditsCarryTheReason) {
  auto repo = expenses();
  ASSERT_NE(std::dynamic_pointer_cast<RemoteExpenseRepository>(repo), nullptr);
  auto lists = record(repo->watchAll());
  EXPECT_TRUE(awaitValue(lists).empty());
  createThree();
  // The inner query sorts the ids first, because group_concat does not itself promise an order.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM expenses ORDER BY id)"), "e1,e2,e3");
  rerunLiveQueries();
  EXPECT_EQ(idsOf(awaitValue(lists, 2)), (std::vector<std::string>{"e3", "e2", "e1"}));  // newest first

  Expense edited = expense("e1", "Luz", 45, kMonday);
  // A reason of spaces is refused as missing, and the message arrives in the result instead of as
  // an exception.
  const CommandResult unexplained = runUntilComplete(repo->update(edited, "   "));
  EXPECT_FALSE(unexplained.success);
  EXPECT_EQ(unexplained.errorMessage, "Motivo obligatorio");
  const CommandResult explained = runUntilComplete(repo->update(edited, "Factura corregida"));
  ASSERT_TRUE(explained.success) << explained.errorMessage.value_or("");
  // The amount went from 40 to 45, so only the explained edit was written.
  EXPECT_EQ(text("SELECT amount FROM expenses WHERE id = 'e1'"), "45.0");
  // The edit keeps the expense's date.
  EXPECT_EQ(idsOf(runUntilComplete(repo->getAll())), (std::vector<std::string>{"e3", "e2", "e1"}));

  // Without a reason the delete fails; the same call with one then succeeds and leaves two of the
  // three rows.
  EXPECT_FALSE(runUntilComplete(repo->deleteById("e2")).success);
  ASSERT_TRUE(runUntilComplete(repo->deleteById("e2", "Duplicado")).success);
  EXPECT_EQ(count("expenses"), 2);
}

TEST_F(RemoteExpenseRepositoryTest, FiltersAndReportsAreTheServersLiveQueries) {
  createThree();
  auto repo = expenses();
  struct Case {
    const char* name;
    ExpenseFilter filter;
    std::vector<std::string> ids;
  };
  // "agu" finds "Pago de Agua", so the search ignores case and matches inside the text. In the
  // range case e1 sits exactly on the start and e2 exactly on the end, and both are returned. The
  // rows belong to "u-ana", so filtering by another user gives an empty list.
  const std::vector<Case> cases = {
      {"none", {}, {"e3", "e2", "e1"}},
      {"category", {.category = "Luz"}, {"e3", "e1"}},
      {"empty category and search", {.category = "", .searchQuery = ""}, {"e3", "e2", "e1"}},
      {"search", {.searchQuery = "agu"}, {"e2"}},
      {"bounds inclusive", {.startDate = kMonday, .endDate = kMondayNoon}, {"e2", "e1"}},
      {"user", {.userId = "u-nobody"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recording for each case, so the first value awaited belongs to that case's filter.
    auto values = record(repo->watchAllExpenses(c.filter));
    EXPECT_EQ(idsOf(awaitValue(values)), c.ids);
  }

  auto byCategory = record(repo->watchExpensesByCategory(std::nullopt, std::nullopt));
  const std::vector<ExpenseCategoryTotal> totals = awaitValue(byCategory);
  ASSERT_EQ(totals.size(), 2u);
  // Luz adds up to 40 + 60 = 100 over two expenses and comes before Agua with 15, so the order is
  // not alphabetical.
  EXPECT_EQ(totals[0], (ExpenseCategoryTotal{.category = "Luz", .count = 2, .total = 100}));
  EXPECT_EQ(totals[1], (ExpenseCategoryTotal{.category = "Agua", .count = 1, .total = 15}));
  auto emptyRange = record(repo->watchExpensesByCategory(DateTime::parse("2020-01-01T00:00:00"),
                                                         DateTime::parse("2020-01-02T00:00:00")));
  EXPECT_TRUE(awaitValue(emptyRange).empty());

  auto byDay = record(repo->watchExpensesByDay(std::nullopt, std::nullopt));
  const std::vector<ExpenseDayTotal> days = awaitValue(byDay);
  ASSERT_EQ(days.size(), 2u);
  // A day is represented by its midnight. Monday joins the 10:00 and 12:00 expenses, 40 + 15 = 55,
  // and Tuesday has the single 60.
  EXPECT_EQ(days[0].date, DateTime::parse("2026-03-02T00:00:00"));
  EXPECT_EQ(days[0].total, 55);
  EXPECT_EQ(days[1].total, 60);

  // A new expense reaches the report after the server's re-run.
  auto create = repo->create(expense("e4", "Agua", 5, kTuesday));
  ASSERT_TRUE(runUntilComplete(std::move(create)).success);
  rerunLiveQueries();
  // The second emission of the report recorded earlier: Agua rises from 15 to 15 + 5 = 20 and
  // stays at index 1, still behind Luz with 100.
  EXPECT_EQ(awaitValue(byCategory, 2)[1].total, 20);
}

}  // namespace
}  // namespace tarvex
