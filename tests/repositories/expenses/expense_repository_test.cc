// SPDX-License-Identifier: MIT
#include "repositories/expenses/local_expense_repository.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/l10n/refusal.h"

#include "repositories/expense_categories/expense_category_repository_provider.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Exercises the expense and expense category repositories over the fixture's database, checking
// stored rows, refusal messages and the calls recorded by the interceptor. Edits and deletes of
// expenses depend on who is signed in, so tests switch users with signIn and signOut before
// calling. A refused write must leave both the database and the interceptor's record as they were,
// which is why set-up calls are cleared from the record first.
constexpr const char* kAdminOnly = "Solo administrador puede modificar registros protegidos";

Expense expense(std::string id, std::string category, std::string description, double amount,
                std::int64_t createdAtSeconds) {
  return {.id = std::move(id),
          .category = std::move(category),
          .description = std::move(description),
          .amount = amount,
          .userId = "cashier",
          .createdAt = DateTime::fromSeconds(createdAtSeconds)};
}

// Reduces a list to its ids in the same order, so one comparison checks both membership and
// sorting.
std::vector<std::string> ids(const std::vector<Expense>& expenses) {
  std::vector<std::string> out;
  for (const Expense& e : expenses) out.push_back(e.id);
  return out;
}

class ExpenseRepositoryTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the fixture is ready to take users.
  // "cashier" is also the userId that the expense helper writes into its rows.
  ExpenseRepositoryTest() {
    fixture.addUser("cashier", UserRole::cashier);
    fixture.addUser("admin", UserRole::admin);
  }
  std::vector<Expense> stored() { return runUntilComplete(expenses->getAll()); }

  RepositoryFixture fixture;
  std::shared_ptr<ExpenseRepository> expenses = fixture.read(expenseRepositoryProvider);
};

TEST_F(ExpenseRepositoryTest, CreateKeepsTheCallersDateAndHandsOverTheStoredRow) {
  const CommandResult created = runUntilComplete(expenses->create(expense("e1", "Luz", "Recibo", 120.5, 1000)));
  EXPECT_EQ(created.resultEntityId, "e1");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].createdAt, DateTime::fromSeconds(1000));
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create expense"});
  // Compared with the row read back from the database, not with the expense passed in, so the
  // handed copy has to match what was really stored.
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"], stored()[0].toWire());
}

TEST_F(ExpenseRepositoryTest, EditingNeedsTheAdministratorThenAReasonBeforeAnythingIsWritten) {
  runUntilComplete(expenses->create(expense("e1", "Luz", "Recibo", 100, 1000)));
  fixture.interceptor->clear();
  const Expense edited = expense("e1", "Luz", "Recibo corregido", 150, 5000);

  struct Case {
    std::optional<UserRole> role;
    std::string reason;
    std::string failure;
  };
  // The cashier with a blank reason gets the administrator message, which fixes the order of the
  // checks: role first, then reason. Nobody signed in counts as not being the administrator, even
  // with a good reason.
  for (const Case& c : std::vector<Case>{{std::nullopt, "motivo", kAdminOnly},
                                         {UserRole::cashier, "   ", kAdminOnly},
                                         {UserRole::admin, "   ", "Motivo obligatorio"},
                                         {UserRole::admin, "", "Motivo obligatorio"}}) {
    // The signed-in user carries over between passes, so each case sets its own state explicitly.
    if (c.role) fixture.signIn(*c.role); else fixture.signOut();
    EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->update(edited, c.reason)); }), c.failure);
  }
  EXPECT_EQ(stored()[0].amount, 100);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(ExpenseRepositoryTest, AnEditByTheAdministratorKeepsTheDateAndThePaidEmployee) {
  // Inserted through the DAO because the expense helper has no parameter for the paid employee.
  // This write is not recorded by the interceptor, so the update is the only call expected below.
  runUntilComplete(fixture.db().expensesDao().createExpense(ExpensesCompanion::insert(
      "Payroll", "Nómina", 100, "cashier",
      {.id = "e1", .paidToUserId = std::optional<std::string>("cashier"), .createdAt = DateTime::fromSeconds(1000)})));
  fixture.signIn(UserRole::admin);

  // This copy names no paid employee and carries the date 9999; the values checked afterwards must
  // therefore come from the stored row.
  Expense edited = expense("e1", "Payroll", "Nómina ajustada", 90, 9999);
  runUntilComplete(expenses->update(edited, "error de cálculo"));

  const Expense after = stored()[0];
  EXPECT_EQ(after.amount, 90);
  EXPECT_EQ(after.description, "Nómina ajustada");
  EXPECT_EQ(after.createdAt, DateTime::fromSeconds(1000));
  EXPECT_EQ(after.paidToUserId, "cashier");
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"update expense"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["reason"], "error de cálculo");
  // The reason is handed over twice, once beside the row and once inside the audit entry.
  EXPECT_EQ(fixture.interceptor->calls[0].args["audit"]["reason"], "error de cálculo");
}

TEST_F(ExpenseRepositoryTest, DeletingNeedsTheAdministratorThenAReasonAndHandsOverTheReason) {
  runUntilComplete(expenses->create(expense("e1", "Luz", "Recibo", 100, 1000)));
  fixture.interceptor->clear();
  fixture.signOut();
  // The reason is valid in both attempts, so only the missing role can refuse them.
  EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->deleteById("e1", "duplicado")); }), kAdminOnly);
  fixture.signIn(UserRole::cashier);
  EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->deleteById("e1", "duplicado")); }), kAdminOnly);
  fixture.signIn(UserRole::admin);
  // Leaving the reason out is treated like a blank one, and a tab counts as blank too.
  EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->deleteById("e1")); }), "Motivo obligatorio");
  EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->deleteById("e1", " \t")); }), "Motivo obligatorio");
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_TRUE(fixture.interceptor->calls.empty());

  runUntilComplete(expenses->deleteById("e1", " duplicado "));
  EXPECT_TRUE(stored().empty());
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"delete expense"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["id"], "e1");
  // The surrounding spaces are trimmed: " duplicado " is handed over as "duplicado".
  EXPECT_EQ(fixture.interceptor->calls[0].args["reason"], "duplicado");
}

TEST_F(ExpenseRepositoryTest, ARefusedCreateHandsNothingOver) {
  // The empty category is the only thing wrong with this expense.
  EXPECT_NE(failureOf([&] { runUntilComplete(expenses->create(expense("e1", "", "Recibo", 1, 1000))); }),
            "no failure");
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(ExpenseRepositoryTest, AnAmountThatIsNotAboveZeroIsRefusedOnCreateAndEdit) {
  runUntilComplete(expenses->create(expense("e1", "Luz", "Recibo", 100, 1000)));
  fixture.interceptor->clear();
  // With the administrator signed in and a reason given, the amount is the only ground left for
  // refusing the update.
  fixture.signIn(UserRole::admin);
  // The expected text is taken from the Refusal type, so a change of wording does not break the
  // test.
  const std::string refusal = Refusal(RefusalKind::amountNotPositive).what();
  // NaN is neither above nor below zero, so a check for "zero or less" would miss it, and positive
  // infinity would pass a check for "above zero". Both have to be refused along with the plain bad
  // amounts.
  for (double amount : {-40.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->create(expense("e2", "Luz", "Recibo", amount, 1000))); }),
              refusal);
    EXPECT_EQ(failureOf([&] { runUntilComplete(expenses->update(expense("e1", "Luz", "Recibo", amount, 1000), "ajuste")); }),
              refusal);
  }
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].amount, 100);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(ExpenseRepositoryTest, FiltersApplyTogetherAndSearchWildcardsMatchOnlyThemselves) {
  // The descriptions come in pairs that differ where a LIKE wildcard would matter: as a pattern,
  // "50%" would also match "500", and "a_a" would also match "aXa".
  runUntilComplete(expenses->create(expense("pct", "Luz", "Descuento 50% luz", 10, 1000)));
  runUntilComplete(expenses->create(expense("plain", "Luz", "Descuento 500 luz", 20, 2000)));
  runUntilComplete(expenses->create(expense("under", "Agua", "factura_agua", 30, 3000)));
  runUntilComplete(expenses->create(expense("other", "Agua", "facturaXagua", 40, 4000)));

  struct Case {
    ExpenseFilter filter;
    std::vector<std::string> ids;
  };
  // Empty text in the category or search means no filter. The range 2000 to 3000 returns the rows
  // at exactly those times, so both bounds are inclusive. In the last case "pct" also has category
  // Luz and contains "luz", but its time of 1000 is before the start, which leaves only "plain".
  const std::vector<Case> cases = {
      {{}, {"other", "under", "plain", "pct"}},
      {{.searchQuery = "50%"}, {"pct"}},
      {{.searchQuery = "a_a"}, {"under"}},
      {{.searchQuery = ""}, {"other", "under", "plain", "pct"}},
      {{.category = ""}, {"other", "under", "plain", "pct"}},
      {{.category = "Agua"}, {"other", "under"}},
      {{.startDate = DateTime::fromSeconds(2000), .endDate = DateTime::fromSeconds(3000)}, {"under", "plain"}},
      {{.startDate = DateTime::fromSeconds(2000), .category = "Luz", .searchQuery = "luz"}, {"plain"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(waitForEmission(expenses->watchAllExpenses(c.filter))), c.ids);

  const auto byCategory = waitForEmission(expenses->watchExpensesByCategory(std::nullopt, std::nullopt));
  ASSERT_EQ(byCategory.size(), 2u);
  EXPECT_EQ(byCategory[0].category, "Agua");
  // Agua is 30 + 40 = 70 and comes ahead of Luz, which is 10 + 20 = 30.
  EXPECT_EQ(byCategory[0].total, 70);
  // The start lies after the newest expense at 4000, and the stream still emits, with an empty
  // list.
  EXPECT_TRUE(waitForEmission(expenses->watchExpensesByCategory(DateTime::fromSeconds(9000), std::nullopt)).empty());
  // The four expenses lie within 3000 seconds of one another and are grouped into a single day.
  EXPECT_EQ(waitForEmission(expenses->watchExpensesByDay(std::nullopt, std::nullopt)).size(), 1u);
}

TEST(ExpenseCategoryRepositoryTest, WritesHandOverTheStoredRowAndRefusalsHandOverNothing) {
  RepositoryFixture fixture;
  auto categories = fixture.read(expenseCategoryRepositoryProvider);
  const CommandResult created =
      runUntilComplete(categories->create({.id = "k1", .name = "Luz del local", .iconCode = 1, .colorValue = 2}));
  EXPECT_EQ(created.resultEntityId, "k1");
  // Fetches the full list on each call, so it shows the state at that moment; an empty optional
  // means that the id is not stored.
  auto byId = [&](const std::string& id) -> std::optional<ExpenseCategory> {
    for (const ExpenseCategory& c : runUntilComplete(categories->getAll()))
      if (c.id == id) return c;
    return std::nullopt;
  };
  // Kept before the update so that the handed row can be compared with the original creation time.
  const DateTime createdAt = byId("k1")->createdAt;

  // "k2" repeats a name already in use and "k3" has a name of 101 characters; both must fail
  // without adding to the record checked below.
  EXPECT_NE(failureOf([&] { runUntilComplete(categories->create({.id = "k2", .name = "Luz del local"})); }), "no failure");
  EXPECT_NE(failureOf([&] { runUntilComplete(categories->create({.id = "k3", .name = std::string(101, 'x')})); }),
            "no failure");

  runUntilComplete(categories->update({.id = "k1", .name = "Electricidad", .iconCode = 3}));
  runUntilComplete(categories->deleteById("k1"));
  runUntilComplete(categories->update({.id = "k1", .name = "Vuelve"}));  // deleted meanwhile: stored again

  ASSERT_TRUE(byId("k1").has_value());
  EXPECT_EQ(byId("k1")->name, "Vuelve");
  // Four entries for six writes: the two refused creates are missing, and the update after the
  // delete is still recorded as an update.
  ASSERT_EQ(fixture.interceptor->methods(),
            (std::vector<std::string>{"create expenseCategory", "update expenseCategory", "delete expenseCategory",
                                      "update expenseCategory"}));
  const auto& calls = fixture.interceptor->calls;
  EXPECT_EQ(calls[1].args["row"]["name"], "Electricidad");
  // The update gave no creation time, so the handed one must come from the stored row. Passing a
  // category with just that field through toWire gives the expected value in the same encoding.
  EXPECT_EQ(calls[1].args["row"]["createdAt"], ExpenseCategory{.createdAt = createdAt}.toWire()["createdAt"]);
}

}  // namespace
}  // namespace tarvex::testing
