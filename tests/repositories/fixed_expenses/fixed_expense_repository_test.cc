// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/daos/expenses_dao.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/fixed_expenses/local_fixed_expense_repository.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

#include <cmath>

#include "core/l10n/refusal.h"

namespace tarvex::testing {
namespace {

// Checks fixed expenses and the bookings made from them: who may change them, which stored fields
// an edit keeps, and how a booking avoids writing twice. Rows are often set up and read straight
// through the DAO, so the repository under test is not used to verify itself. Set-up through the
// DAO does not appear in the interceptor's record, and so the tests can compare that record
// without clearing it first.
constexpr const char* kFixedExpenseAdminOnly = "Solo administrador puede modificar registros protegidos";

FixedExpense fixedExpense(std::string id, std::string category, std::string description, bool active = true) {
  return {.id = std::move(id),
          .category = std::move(category),
          .description = std::move(description),
          .amount = 500,
          .userId = "admin",
          .frequency = FixedExpenseFrequency::monthly,
          .frequencyInterval = 1,
          .scheduleData = R"({"day":1})",
          .active = active};
}

std::vector<std::string> ids(const std::vector<FixedExpense>& rows) {
  std::vector<std::string> out;
  for (const FixedExpense& row : rows) out.push_back(row.id);
  return out;
}

class FixedExpenseRepositoryTest : public ::testing::Test {
 protected:
  FixedExpenseRepositoryTest() { fixture.addUser("admin", UserRole::admin); }
  // Reads through the DAO, so the checks see the stored row itself; an empty optional means that
  // the row is gone.
  std::optional<FixedExpense> row(const std::string& id) {
    return runUntilComplete(fixture.db().fixedExpensesDao().getFixedExpenseById(id));
  }
  // Inserted with its own creation time, so that the order is known.
  void insertAt(FixedExpense value, std::int64_t seconds) {
    value.createdAt = DateTime::fromSeconds(seconds);
    runUntilComplete(fixture.db().fixedExpensesDao().createFixedExpense(FixedExpensesCompanion::insert(
        value.category, value.description, value.amount, value.userId, value.frequency, value.scheduleData,
        {.id = value.id, .active = value.active, .createdAt = value.createdAt})));
  }

  RepositoryFixture fixture;
  std::shared_ptr<FixedExpenseRepository> repository = fixture.read(fixedExpenseRepositoryProvider);
};

TEST_F(FixedExpenseRepositoryTest, AnyoneCreatesAndTheStoredRowIsHandedOver) {
  // Nobody is signed in here, so creating needs no administrator, unlike the edits and deletes
  // tested next.
  const CommandResult created = runUntilComplete(repository->create(fixedExpense("f1", "Renta", "Local")));
  EXPECT_EQ(created.resultEntityId, "f1");
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create fixedExpense"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"], row("f1")->toWire());
}

TEST_F(FixedExpenseRepositoryTest, EditsAndDeletesNeedTheAdministratorBeforeAnythingIsWritten) {
  insertAt(fixedExpense("f1", "Renta", "Local"), 1000);
  FixedExpense edited = fixedExpense("f1", "Renta", "Local grande");
  // An empty role stands for nobody signed in, which must be refused in the same way as a cashier.
  for (std::optional<UserRole> role : {std::optional<UserRole>(), std::optional<UserRole>(UserRole::cashier)}) {
    if (role)
      fixture.signIn(*role);
    else
      fixture.signOut();
    EXPECT_EQ(failureOf([&] { runUntilComplete(repository->update(edited)); }), kFixedExpenseAdminOnly);
    // A proper reason is given, so the role alone explains the refusal.
    EXPECT_EQ(failureOf([&] { runUntilComplete(repository->deleteById("f1", "ya no")); }), kFixedExpenseAdminOnly);
    // Switching the active flag is protected as well, although it changes a single column.
    EXPECT_EQ(failureOf([&] { runUntilComplete(repository->updateActive("f1", false)); }), kFixedExpenseAdminOnly);
  }
  EXPECT_TRUE(row("f1")->active);
  EXPECT_EQ(row("f1")->description, "Local");
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(FixedExpenseRepositoryTest, AnEditKeepsTheStoredCreationTimeAndLastGeneratedDateAndADeleteNeedsAReason) {
  insertAt(fixedExpense("f1", "Renta", "Local"), 1000);
  fixture.signIn(UserRole::admin);
  FixedExpense edited = fixedExpense("f1", "Renta", "Local grande");
  // Far from the stored 1000, so an edit that wrote the caller's creation time would be noticed.
  edited.createdAt = DateTime::fromSeconds(99999);
  // The form was opened before the generator's last booking.
  runUntilComplete(fixture.db().fixedExpensesDao().updateLastGeneratedDate("f1", DateTime::fromSeconds(7000)));
  // The edit carries 3000 while the row already says 7000. If the older date were written back,
  // dates that had already been generated would look outstanding again.
  edited.lastGeneratedDate = DateTime::fromSeconds(3000);
  runUntilComplete(repository->update(edited));
  EXPECT_EQ(row("f1")->description, "Local grande");
  EXPECT_EQ(row("f1")->createdAt, DateTime::fromSeconds(1000));
  EXPECT_EQ(row("f1")->lastGeneratedDate, DateTime::fromSeconds(7000));

  // A missing reason and a blank one get the same message, and the row has to survive both
  // attempts.
  EXPECT_EQ(failureOf([&] { runUntilComplete(repository->deleteById("f1")); }), "Motivo obligatorio");
  EXPECT_EQ(failureOf([&] { runUntilComplete(repository->deleteById("f1", "  ")); }), "Motivo obligatorio");
  EXPECT_TRUE(row("f1").has_value());
  runUntilComplete(repository->deleteById("f1", " ya no "));
  EXPECT_FALSE(row("f1").has_value());
  ASSERT_EQ(fixture.interceptor->methods(), (std::vector<std::string>{"update fixedExpense", "delete fixedExpense"}));
  // Index 1 is the successful delete, because the two refused ones left no record.
  EXPECT_EQ(fixture.interceptor->calls[1].args["id"], "f1");
  // Handed over trimmed: " ya no " becomes "ya no".
  EXPECT_EQ(fixture.interceptor->calls[1].args["audit"]["reason"], "ya no");
}

TEST_F(FixedExpenseRepositoryTest, ABookingWritesTheExpenseAndTheDateTogetherAndOnlyOnce) {
  insertAt(fixedExpense("f1", "Renta", "Local"), 1000);
  // One booking carries the expense to insert, the due time of 5000 that becomes the last
  // generated date, and the request to switch the fixed expense off.
  FixedExpenseBooking booking{.fixedExpenseId = "f1",
                              .due = DateTime::fromSeconds(5000),
                              .expenses = {ExpensesCompanion{.id = "e1",
                                                             .category = "Renta",
                                                             .description = "Local (recurrente)",
                                                             .amount = 500.0,
                                                             .userId = "admin",
                                                             .createdAt = DateTime::fromSeconds(5000)}},
                              .deactivate = true};
  // Nobody signed in: the generator's booking is no protected write.
  const FixedExpenseBookingResult first = runUntilComplete(repository->book(booking));
  ASSERT_EQ(first.booked.size(), 1u);
  EXPECT_EQ(first.booked[0].createdAt, DateTime::fromSeconds(5000));
  EXPECT_EQ(row("f1")->lastGeneratedDate, DateTime::fromSeconds(5000));
  EXPECT_FALSE(row("f1")->active);
  // The new expense is handed over before the changed fixed expense.
  EXPECT_EQ(fixture.interceptor->methods(), (std::vector<std::string>{"create expense", "update fixedExpense"}));

  // Again (a second run, another process): the stored date is at the instant, nothing is written.
  runUntilComplete(fixture.db().fixedExpensesDao().updateActive("f1", true));
  // The stored date of 5000 is not before the due time of 5000, so the whole booking is skipped.
  // That includes the deactivation: the flag set back to true just above stays true.
  const FixedExpenseBookingResult second = runUntilComplete(repository->book(booking));
  EXPECT_TRUE(second.booked.empty());
  // An empty fixed expense in the result tells the caller that nothing was changed.
  EXPECT_FALSE(second.fixedExpense.has_value());
  EXPECT_TRUE(row("f1")->active);
  EXPECT_EQ(runUntilComplete(fixture.db().expensesDao().getAllExpenses()).size(), 1u);
  // The expense already there under its id (the date did not move): not inserted twice.
  runUntilComplete(fixture.db().fixedExpensesDao().updateLastGeneratedDate("f1", DateTime::fromSeconds(4000)));
  // With the date moved back to 4000 the booking is due again, but "e1" is already stored. The
  // insert is skipped and nothing is reported as booked, while the date still advances to 5000.
  const FixedExpenseBookingResult third = runUntilComplete(repository->book(booking));
  EXPECT_TRUE(third.booked.empty());
  EXPECT_EQ(row("f1")->lastGeneratedDate, DateTime::fromSeconds(5000));
  EXPECT_EQ(runUntilComplete(fixture.db().expensesDao().getAllExpenses()).size(), 1u);
}

TEST_F(FixedExpenseRepositoryTest, TheOneColumnWritesHandNothingOver) {
  // Needed for updateActive, which refuses anyone but the administrator.
  fixture.signIn(UserRole::admin);
  insertAt(fixedExpense("old", "Renta", "Local"), 1000);
  insertAt(fixedExpense("new", "Luz", "Recibo"), 2000);
  runUntilComplete(repository->updateActive("old", false));
  runUntilComplete(repository->updateLastGeneratedDate("new", DateTime::fromSeconds(5000)));
  // An unknown id is passed over quietly in both calls; a failure would escape here and fail the
  // test.
  runUntilComplete(repository->updateActive("nobody", false));
  runUntilComplete(repository->updateLastGeneratedDate("nobody", DateTime::fromSeconds(5000)));

  // "old" was switched off, so it is missing here but still listed by getAll, where the newest
  // comes first.
  EXPECT_EQ(ids(runUntilComplete(repository->getActiveFixedExpenses())), std::vector<std::string>{"new"});
  EXPECT_EQ(ids(runUntilComplete(repository->getAll())), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(row("old")->description, "Local");
  EXPECT_EQ(row("new")->lastGeneratedDate, DateTime::fromSeconds(5000));
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(FixedExpenseRepositoryTest, FiltersApplyTogetherAndSearchWildcardsMatchOnlyThemselves) {
  // The descriptions are paired so that a wildcard would give itself away: as patterns, "10%"
  // would also match "100" and "z_l" would also match "zXl".
  insertAt(fixedExpense("pct", "Renta", "Sube 10% anual"), 1000);
  insertAt(fixedExpense("plain", "Renta", "Sube 100 anual"), 2000);
  // The only inactive row, which the active filter cases below rely on.
  insertAt(fixedExpense("under", "Luz", "luz_local", false), 3000);
  insertAt(fixedExpense("other", "Luz", "luzXlocal"), 4000);

  struct Case {
    FixedExpenseFilter filter;
    std::vector<std::string> ids;
  };
  // Leaving active unset returns both kinds. With active true and category Luz, "under" falls out
  // because it is inactive, which leaves only "other". An empty category does not filter.
  const std::vector<Case> cases = {
      {{}, {"other", "under", "plain", "pct"}},
      {{.active = false}, {"under"}},
      {{.active = true, .category = "Luz"}, {"other"}},
      {{.category = ""}, {"other", "under", "plain", "pct"}},
      {{.searchQuery = "10%"}, {"pct"}},
      {{.searchQuery = "z_l"}, {"under"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(waitForEmission(repository->watchAllFixedExpenses(c.filter))), c.ids);
}

}  // namespace
}  // namespace tarvex::testing

namespace tarvex::testing {
namespace {

// Reopening the unnamed namespace in the same translation unit continues the earlier one, so the
// fixture class and the helpers above can be used here.
TEST_F(FixedExpenseRepositoryTest, AnAmountThatIsNotAboveZeroIsRefusedAndNothingStored) {
  insertAt(fixedExpense("f1", "Renta", "Local"), 1000);
  // Updates need the administrator, and without this sign-in they would fail on the role before
  // the amount mattered.
  fixture.signIn(UserRole::admin);
  const std::string refusal = Refusal(RefusalKind::amountNotPositive).what();
  // Zero and the negative amounts are joined by NaN, which no ordered comparison catches, and by
  // positive infinity, which is above zero but still not an acceptable amount.
  for (double amount : {-40.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(amount);
    FixedExpense created = fixedExpense("f2", "Luz", "Recibo");
    created.amount = amount;
    EXPECT_EQ(failureOf([&] { runUntilComplete(repository->create(created)); }), refusal);
    // Built anew from the values of the stored "f1", so the amount is the only difference that the
    // update carries.
    FixedExpense edited = fixedExpense("f1", "Renta", "Local");
    edited.amount = amount;
    EXPECT_EQ(failureOf([&] { runUntilComplete(repository->update(edited)); }), refusal);
  }
  EXPECT_FALSE(row("f2").has_value());
  // Still the 500 that the helper gave it, so no refused update reached the row.
  EXPECT_EQ(row("f1")->amount, 500);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

}  // namespace
}  // namespace tarvex::testing
