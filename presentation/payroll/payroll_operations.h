// SPDX-License-Identifier: MIT
#pragma once
// The payroll pages' writes: each awaits its repository write, then its audit
// entry, and answers the message the page shows (failures included), so a
// page only shows what it is given. Refusals are told by their kind.
#include <memory>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/enums/payroll_concept.h"
#include "data/tables/payroll_runs.h"
#include "presentation/payroll/payroll_rules.h"
#include "presentation/payroll/payroll_settings_form.h"

namespace tarvex {

class AuditService;
class PayrollRepository;

/// What a step did: whether it wrote, and the message to show (may be empty).
struct PayrollStepOutcome {
  bool done = false;
  std::string message;
  bool operator==(const PayrollStepOutcome&) const = default;
};

class PayrollOperations {
 public:
  PayrollOperations(std::shared_ptr<PayrollRepository> payroll, std::shared_ptr<AuditService> audit)
      : payroll_(std::move(payroll)), audit_(std::move(audit)) {}

  /// Draft to confirmed: sNominaConfirmada.
  Task<PayrollStepOutcome> confirm(std::string runId);
  /// sElMontoEsObligatorio for a text that is not a number, sElMontoDebeSerMayorA0
  /// for 0 or less; a hand-made line otherwise (no message).
  Task<PayrollStepOutcome> addLine(std::string runId, PayrollConcept concept_, std::string amountText,
                                   std::string description);
  /// sElMontoDebeSerMayorA0 for anything but a number above 0.
  Task<PayrollStepOutcome> changeAmount(std::string lineId, std::string amountText);
  /// sLineaEliminada.
  Task<PayrollStepOutcome> deleteLine(std::string lineId);
  /// Books the expense of the stored lines: sNominaPagada.
  Task<PayrollStepOutcome> pay(std::string runId);
  /// sIngresaUnMotivo for a blank reason (nothing written); sNominaRevertida;
  /// sNoSePuedeRevertirGastoModificado / sNoSePuedeRevertirGastoNoExiste when
  /// the booked expense changed or went.
  Task<PayrollStepOutcome> revert(PayrollRun run, std::string reasonText);
  /// The form's row for the employee: sConfiguracionGuardada.
  Task<PayrollStepOutcome> saveSettings(std::string userId, PayrollSettingsForm form);

  Task<std::vector<PayrollSuggestedLine>> suggestions(std::string userId, PayrollPeriod period);
  /// A draft run with the lines, suggested, in one transaction, and its audit
  /// entry; the run's id.
  Task<std::string> createRun(std::string userId, PayrollPeriod period, std::vector<PayrollSuggestedLine> lines);

 private:
  std::shared_ptr<PayrollRepository> payroll_;
  std::shared_ptr<AuditService> audit_;
};

extern const Provider<std::shared_ptr<PayrollOperations>> payrollOperationsProvider;

}  // namespace tarvex
