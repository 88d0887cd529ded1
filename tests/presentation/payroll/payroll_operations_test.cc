// SPDX-License-Identifier: MIT
// The run page's steps over a real database file: what each answers, told by
// the refusal's kind, and what it leaves stored. A revert is refused, changing
// nothing, without a reason, for a manager and when the booked expense was
// changed or deleted; with a reason an administrator's revert removes the
// expense and takes the run back to confirmed, with its audit entries.
#include "presentation/payroll/payroll_operations.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/security/password_hasher.h"
#include "core/utils/uuid.h"
#include "data/daos/payroll_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

}  // namespace

// Runs payroll steps through PayrollOperations as the container provides it, then looks past the
// answer at the tables with plain SQL. The fixture signs a user in by setting the auth state, and
// paidRun brings a run as far as paid, from where the tests try edits and reverts. PrintTo stands
// outside the unnamed namespace because gtest finds it through the namespace of its argument;
// inside, it would not be found and a failed comparison would not show the message.
void PrintTo(const PayrollStepOutcome& outcome, std::ostream* out) {
  *out << (outcome.done ? "done" : "not done") << " \"" << outcome.message << "\"";
}

namespace {

class PayrollOperationsTest : public ::testing::Test {
 protected:
  PayrollOperationsTest() {
    // The expected messages are compared word for word in Spanish, so the language has to be
    // fixed.
    setDefaultLocaleName("es");
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
    // Two stored users: Ana, who operates the page, and Leo, whose salary is paid. Nobody signs in
    // with the password; the rows only need one.
    for (const auto& [id, role] : {std::pair{"u-ana", UserRole::admin}, std::pair{"u-leo", UserRole::cashier}}) {
      runUntilComplete(database->users().insert(
          UsersCompanion::insert(id, PasswordHasher::hash("secret"), {.id = std::string(id), .role = role})));
    }
    signIn(UserRole::admin);
    operations = container->read(payrollOperationsProvider);
  }
  ~PayrollOperationsTest() override {
    // Lets go from the outside in: the operations, the container they came from, then the database
    // beneath both, closed before its folder is removed.
    operations.reset();
    container.reset();
    runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // Changes only the signed-in state and always for Ana, whose stored row stays an administrator.
  // A manager's refusal in these tests therefore comes from the role signed in, not from the users
  // table.
  void signIn(UserRole role) {
    container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = role});
  }
  std::string text(const std::string& sql) {
    // The query becomes a single value cast to text, so numbers and strings can be compared alike;
    // a REAL total reads "1150.0". Only the first row of a query counts, and a missing row or NULL
    // gives an empty string.
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // The id must belong to a stored run, as the result is dereferenced at once.
  PayrollRun run(const std::string& id) { return *runUntilComplete(database->payrollDao().getRunById(id)); }
  /// The run, its expense and the audit entries, as text: compared around a refused step.
  std::string stored(const std::string& id) {
    // In SQL, joining NULL to a text gives NULL, so without the IFNULL a run with no expense would
    // lose its status here too.
    return text("SELECT status || ' ' || IFNULL(generated_expense_id, '-') FROM payroll_runs WHERE id = '" + id + "'") +
           " | " + text("SELECT group_concat(id || ':' || amount) FROM expenses") + " | " +
           text("SELECT COUNT(*) FROM audit_logs");
  }

  /// A run of Leo's with a fixed salary of 1000, an advance of 100 and a deduction of 50, paid.
  std::string paidRun() {
    const std::string id = runUntilComplete(operations->createRun(
        "u-leo", PayrollPeriod{DateTime::fromSeconds(1000), DateTime::fromSeconds(2000)},
        {PayrollSuggestedLine{PayrollConcept::fixedSalary, 1000, "Monto fijo del período"}}));
    EXPECT_EQ(runUntilComplete(operations->addLine(id, PayrollConcept::advance, "100", "")), (PayrollStepOutcome{true, ""}));
    // Spaces around the amount and a decimal comma are accepted: " 50,0 " is 50. The description
    // is trimmed as well, which the paying test checks as "caja".
    EXPECT_TRUE(runUntilComplete(operations->addLine(id, PayrollConcept::deduction, " 50,0 ", " caja ")).done);
    // Paid straight after adding the lines, with no confirm step in between.
    EXPECT_EQ(runUntilComplete(operations->pay(id)), (PayrollStepOutcome{true, "Nómina pagada"}));
    return id;
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<PayrollOperations> operations;
};

TEST_F(PayrollOperationsTest, PayingBooksTheLinesTotalAndLocksTheLines) {
  const std::string id = paidRun();
  const PayrollRun paid = run(id);
  ASSERT_TRUE(paid.generatedExpenseId.has_value());
  // Advances and deductions are entered positive and add up like any line.
  EXPECT_EQ(text("SELECT amount || ' ' || description FROM expenses"), "1150.0 Nómina " + shortIdText(id));
  // The pattern picks the payment out of the run's audit entries, since creating the run or adding
  // lines may write some of their own.
  EXPECT_EQ(text("SELECT details FROM audit_logs WHERE entity_type = 'payrollRun' AND details LIKE 'paid%'"),
            "paid, expense=" + *paid.generatedExpenseId + ", total=1150.0");
  const std::string line = text("SELECT id FROM payroll_items WHERE concept = 'deduction'");
  EXPECT_EQ(text("SELECT description FROM payroll_items WHERE id = '" + line + "'"), "caja");
  // Taken after the payment, so the three refused edits are measured against the paid run: status,
  // expense and number of audit entries must all stay.
  const std::string before = stored(id);
  EXPECT_FALSE(runUntilComplete(operations->changeAmount(line, "10")).done);
  EXPECT_FALSE(runUntilComplete(operations->deleteLine(line)).done);
  EXPECT_FALSE(runUntilComplete(operations->addLine(id, PayrollConcept::bonus, "5", "")).done);
  EXPECT_EQ(stored(id), before);
}

TEST_F(PayrollOperationsTest, ARevertIsRefusedChangingNothingUntilAnAdministratorGivesAReason) {
  const std::string id = paidRun();
  const std::string expense = *run(id).generatedExpenseId;
  struct Case {
    const char* name;
    std::function<void()> before;
    std::string reason;
    std::string message;
  };
  // The cases build on one another and must stay in this order. The manager remains signed in
  // until the third case brings the administrator back; that case changes the expense from 1150 to
  // 1100, and the fourth deletes it. Taken earlier, the deletion would leave no expense to change.
  const Case refused[] = {
      {"a blank reason", [] {}, "  \n ", "Ingresa un motivo para revertir el pago."},
      {"a manager", [&] { signIn(UserRole::manager); }, "error", "Sin permiso para esta operación"},
      {"the expense's amount changed",
       [&] {
         signIn(UserRole::admin);
         runUntilComplete(database->customStatement("UPDATE expenses SET amount = 1100 WHERE id = '" + expense + "'"));
       },
       "error", "No se puede revertir: el gasto asociado fue modificado."},
      {"the expense deleted",
       [&] { runUntilComplete(database->customStatement("DELETE FROM expenses WHERE id = '" + expense + "'")); },
       "error", "No se puede revertir: el gasto asociado ya no existe."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    c.before();
    // Read after the case's own preparation, so what that changed is not blamed on the revert.
    const std::string before = stored(id);
    const PayrollStepOutcome outcome = runUntilComplete(operations->revert(run(id), c.reason));
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(stored(id), before);
    EXPECT_EQ(run(id).status, PayrollStatus::paid);
  }
}

TEST_F(PayrollOperationsTest, AnAdministratorsRevertWithAReasonRemovesTheExpense) {
  const std::string id = paidRun();
  // Noted before the revert, which clears the id from the run; the audit entry is later expected
  // to name the expense that no longer exists.
  const std::string expense = *run(id).generatedExpenseId;
  EXPECT_EQ(runUntilComplete(operations->revert(run(id), "  pagada dos veces ")), (PayrollStepOutcome{true, "Pago revertido"}));
  EXPECT_EQ(text("SELECT COUNT(*) FROM expenses"), "0");
  const PayrollRun reverted = run(id);
  // The run goes back to confirmed even though paidRun never confirmed it, so a revert leads to a
  // fixed status and not to the one before payment.
  EXPECT_EQ(reverted.status, PayrollStatus::confirmed);
  EXPECT_FALSE(reverted.generatedExpenseId.has_value());
  EXPECT_FALSE(reverted.paidAt.has_value());
  EXPECT_EQ(text("SELECT details FROM audit_logs WHERE entity_type = 'payrollRun' AND details LIKE 'reverted%'"),
            "reverted, reason=pagada dos veces, expense=" + expense);
  // A run that is not paid has nothing to revert: nothing happens, nothing is said.
  EXPECT_EQ(runUntilComplete(operations->revert(run(id), "otra vez")), PayrollStepOutcome{});
}

TEST_F(PayrollOperationsTest, AmountsAreReadAsThePageAsks) {
  const std::string id = runUntilComplete(
      operations->createRun("u-leo", PayrollPeriod{DateTime::fromSeconds(1000), DateTime::fromSeconds(2000)}, {}));
  struct Case {
    std::string text;
    std::string addMessage;     // "" when the line is added
    std::string changeMessage;  // "" when the amount is changed
  };
  // Adding and changing word the same mistake differently. An empty or unreadable text is a
  // missing amount when adding, but when changing it gets the same answer as 0, that the amount
  // must be greater than 0.
  const Case cases[] = {{"", "El monto es obligatorio", "El monto debe ser mayor a 0"},
                        {"abc", "El monto es obligatorio", "El monto debe ser mayor a 0"},
                        {"0", "El monto debe ser mayor a 0", "El monto debe ser mayor a 0"},
                        {"12.5", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PayrollStepOutcome added = runUntilComplete(operations->addLine(id, PayrollConcept::bonus, c.text, ""));
    EXPECT_EQ(added.done, c.addMessage.empty());
    EXPECT_EQ(added.message, c.addMessage);
  }
  // Of the four texts only 12.5 was accepted above, so the run has exactly one line and the query
  // can mean no other.
  const std::string line = text("SELECT id FROM payroll_items WHERE run_id = '" + id + "'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PayrollStepOutcome changed = runUntilComplete(operations->changeAmount(line, c.text));
    // An empty expected message stands for success, so one column states both whether the step is
    // done and what it says.
    EXPECT_EQ(changed.done, c.changeMessage.empty());
    EXPECT_EQ(changed.message, c.changeMessage);
  }
  EXPECT_EQ(text("SELECT group_concat(amount) FROM payroll_items WHERE run_id = '" + id + "'"), "12.5");
  // Confirming needs no lines; an empty run has nothing to pay.
  EXPECT_EQ(runUntilComplete(operations->deleteLine(line)), (PayrollStepOutcome{true, "Línea eliminada"}));
  EXPECT_EQ(runUntilComplete(operations->confirm(id)), (PayrollStepOutcome{true, "Nómina confirmada"}));
  // The run is confirmed, so its status does not stand in the way; its only line was just deleted,
  // and the refusal must leave no expense of zero behind.
  EXPECT_FALSE(runUntilComplete(operations->pay(id)).done);
  EXPECT_EQ(text("SELECT COUNT(*) FROM expenses"), "0");
}

}  // namespace
}  // namespace tarvex
