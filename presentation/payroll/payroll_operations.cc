// SPDX-License-Identifier: MIT
#include "presentation/payroll/payroll_operations.h"

#include <exception>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "core/utils/trim.h"
#include "core/values/format_real.h"
#include "data/providers/audit_service.h"
#include "repositories/payroll/payroll_repository_provider.h"

namespace tarvex {
namespace {

// Runs the payroll pages' writes and turns their results into outcomes a page can show. A step
// checks its input first, then awaits the repository; confirm, pay, revert and createRun add an
// audit entry under this entity name once that write has finished. Exceptions in the steps that
// answer an outcome are stored and passed to payrollFailureText after the handler. suggestions and
// createRun answer plain data instead, so their failures reach the caller as exceptions.
constexpr const char* kPayrollAuditEntity = "payrollRun";

// The message of a failure: a refusal in its own words, anything else the
// unexpected-error text. A cancellation goes on.
std::string payrollFailureText(std::exception_ptr failure) {
  // Rethrowing the stored exception lets the handlers below sort it by type. They are tried in
  // order, so cancellation and refusals must stay ahead of the general std::exception handler.
  const auto l10n = currentL10n();
  try {
    std::rethrow_exception(failure);
  } catch (const OperationCancelled&) {
    // Leaves this function and then the calling step, whose task ends with the cancellation
    // instead of an outcome; a page never gets a message for it.
    throw;
  } catch (const Refusal& refusal) {
    return refusal.message(*l10n);
  } catch (const std::exception& error) {
    // The technical detail goes to the debug log only; the page gets the general text returned
    // below.
    AppLogger::debug(std::string("Payroll step failed: ") + error.what());
  } catch (...) {
  }
  return std::string(l10n->errorUnexpected());
}

PayrollStepOutcome payrollDone(std::string_view message) { return {true, std::string(message)}; }
PayrollStepOutcome payrollRefused(std::string message) { return {false, std::move(message)}; }

}  // namespace

Task<PayrollStepOutcome> PayrollOperations::confirm(std::string runId) {
  std::exception_ptr failure;
  try {
    auto writing = payroll_->updateRunStatus(runId, PayrollStatus::confirmed);
    co_await std::move(writing);
    // Logged after the status write has completed, so a refused confirmation leaves no audit
    // entry.
    auto auditing = audit_->log(AuditAction::update, kPayrollAuditEntity, std::string("confirmed"), runId);
    co_await std::move(auditing);
    co_return payrollDone(currentL10n()->sNominaConfirmada());
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only after a failure. The text is built outside the handler, and a cancellation is
  // thrown again from here.
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::addLine(std::string runId, PayrollConcept concept_,
                                                    std::string amountText, std::string description) {
  const auto l10n = currentL10n();
  // An empty or unreadable text gives no value and the "required" message; "0" or "-5" does parse
  // and gets the "greater than 0" message. "12,50" is stored as 12.5.
  const std::optional<double> amount = parsePayrollAmount(amountText);
  if (!amount) co_return payrollRefused(std::string(l10n->sElMontoEsObligatorio()));
  if (!(*amount > 0)) co_return payrollRefused(std::string(l10n->sElMontoDebeSerMayorA0()));
  std::exception_ptr failure;
  try {
    // A description of nothing but white space is stored as absent, not as an empty text.
    const std::string trimmed = trimWhiteSpace(description);
    auto adding = payroll_->addItem(PayrollItemsCompanion::insert(
        runId, concept_, *amount,
        {.description = trimmed.empty() ? std::optional<std::string>() : std::optional<std::string>(trimmed),
         .suggested = false}));
    co_await std::move(adding);
    // Success with an empty message: the page has nothing to announce.
    co_return PayrollStepOutcome{true, {}};
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::changeAmount(std::string lineId, std::string amountText) {
  const std::optional<double> amount = parsePayrollAmount(amountText);
  // Unlike addLine, a missing number and a number that is not above 0 share one message. The first
  // test must come first, since the second reads the value.
  if (!amount || !(*amount > 0)) co_return payrollRefused(std::string(currentL10n()->sElMontoDebeSerMayorA0()));
  std::exception_ptr failure;
  try {
    auto writing = payroll_->updateItemAmount(lineId, *amount);
    co_await std::move(writing);
    co_return PayrollStepOutcome{true, {}};
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::deleteLine(std::string lineId) {
  std::exception_ptr failure;
  try {
    auto removing = payroll_->deleteItem(lineId);
    // The success message is built only after the removal has finished, so it is not shown for a
    // line that is still stored.
    co_await std::move(removing);
    co_return payrollDone(currentL10n()->sLineaEliminada());
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::pay(std::string runId) {
  std::exception_ptr failure;
  try {
    // The expense's description is the localized payroll word, a space and the run's short id, in
    // the language current at the time of payment.
    const std::string description = std::string(currentL10n()->sNomina()) + " " + payrollRunShortId(runId);
    auto paying = payroll_->payRun(runId, description);
    // The expense id and total come back from the repository, so the audit entry records what was
    // booked, not a figure the page had computed.
    const PayrollPayment payment = co_await std::move(paying);
    auto auditing = audit_->log(AuditAction::update, kPayrollAuditEntity,
                                "paid, expense=" + payment.expenseId + ", total=" + formatReal(payment.total), runId);
    co_await std::move(auditing);
    co_return payrollDone(currentL10n()->sNominaPagada());
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::revert(PayrollRun run, std::string reasonText) {
  const auto l10n = currentL10n();
  // A run without a booked expense has nothing to revert: the default outcome says not done and
  // carries no message, and neither the repository nor the audit log is called.
  if (!run.generatedExpenseId) co_return PayrollStepOutcome{};
  // Trimmed before the check, so a reason of spaces counts as blank, and the same trimmed text
  // goes to the repository and the audit entry.
  const std::string reason = trimWhiteSpace(reasonText);
  if (reason.empty()) co_return payrollRefused(std::string(l10n->sIngresaUnMotivo()));
  std::exception_ptr failure;
  try {
    auto reverting = payroll_->revertPayRun(run.id, reason);
    co_await std::move(reverting);
    auto auditing = audit_->log(AuditAction::update, kPayrollAuditEntity,
                                "reverted, reason=" + reason + ", expense=" + *run.generatedExpenseId, run.id);
    co_await std::move(auditing);
    co_return payrollDone(l10n->sNominaRevertida());
  } catch (const Refusal& refusal) {
    // These two kinds get wording specific to reverting. Other refusals are kept in failure and
    // take their own message through payrollFailureText. This handler must precede the catch-all,
    // or the kinds could not be told apart.
    if (refusal.kind() == RefusalKind::payrollExpenseChanged) {
      co_return payrollRefused(std::string(l10n->sNoSePuedeRevertirGastoModificado()));
    }
    if (refusal.kind() == RefusalKind::payrollExpenseGone) {
      co_return payrollRefused(std::string(l10n->sNoSePuedeRevertirGastoNoExiste()));
    }
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<PayrollStepOutcome> PayrollOperations::saveSettings(std::string userId, PayrollSettingsForm form) {
  std::exception_ptr failure;
  try {
    // The user id is not part of the form, so it is supplied when the form is turned into a row.
    auto saving = payroll_->upsertConfig(form.toCompanion(userId));
    co_await std::move(saving);
    co_return payrollDone(currentL10n()->sConfiguracionGuardada());
  } catch (...) {
    failure = std::current_exception();
  }
  co_return payrollRefused(payrollFailureText(failure));
}

Task<std::vector<PayrollSuggestedLine>> PayrollOperations::suggestions(std::string userId, PayrollPeriod period) {
  // One repository call gathers settings, turns and sales for the same period; the amounts are
  // then worked out by computePayrollSuggestions without writing anything.
  auto reading = payroll_->suggestionInputs(userId, period.start, period.end);
  const PayrollSuggestionInputs inputs = co_await std::move(reading);
  co_return computePayrollSuggestions(inputs.config, period.start, period.end, inputs.turns, inputs.salesTotal);
}

Task<std::string> PayrollOperations::createRun(std::string userId, PayrollPeriod period,
                                               std::vector<PayrollSuggestedLine> lines) {
  std::vector<PayrollItemsCompanion> items;
  for (const PayrollSuggestedLine& line : lines) {
    // The lines are built before the run exists, so no run id can be given yet. They are marked
    // suggested, while addLine marks its lines as not suggested.
    items.push_back(PayrollItemsCompanion::insert(
        "", line.concept_, line.amount, {.description = std::optional<std::string>(line.description), .suggested = true}));
  }
  auto creating = payroll_->createRun(PayrollRunsCompanion::insert(userId, period.start, period.end, PayrollStatus::draft),
                                      std::move(items));
  // The id is known only once this write completes; the audit entry and the caller both need it.
  std::string runId = co_await std::move(creating);
  auto auditing = audit_->log(AuditAction::create, kPayrollAuditEntity, std::nullopt, runId);
  co_await std::move(auditing);
  co_return runId;
}

const Provider<std::shared_ptr<PayrollOperations>> payrollOperationsProvider(
    [](Ref& ref) {
      // Both dependencies are watched and held as shared pointers, so an operations object keeps
      // them alive while a step is running.
      return std::make_shared<PayrollOperations>(ref.watch(payrollRepositoryProvider), ref.watch(auditServiceProvider));
    },
    {.name = "payrollOperationsProvider"});

}  // namespace tarvex
