// SPDX-License-Identifier: MIT
#pragma once
// The employee payroll settings as the settings dialog edits them: the pay
// period and four texts, shown from a stored row, checked as typed and turned
// into the row to store.
#include <optional>
#include <string>

#include "data/enums/pay_period.h"
#include "data/tables/employee_payroll_config.h"

namespace tarvex {

class AppLocalizations;

struct PayrollSettingsForm {
  PayPeriod payPeriod = PayPeriod::monthly;
  std::string customDays;
  std::string fixedAmount;
  std::string commissionPercent;
  std::string hourlyRate;
  bool operator==(const PayrollSettingsForm&) const = default;

  /// Monthly and empty texts without settings; otherwise the stored values,
  /// numbers as the shortest decimal that reads back the same ("1500.0").
  static PayrollSettingsForm from(const std::optional<EmployeePayrollConfigData>& config);

  /// None for an empty or whole custom-days text of at least 1; else
  /// validationInteger or validationPositive.
  std::optional<std::string> customDaysError(const AppLocalizations& l10n) const;
  /// None for an empty text or a decimal of at least 0 ("," read as ".");
  /// else validationNumber or validationNonNegative.
  static std::optional<std::string> amountError(const std::string& text, const AppLocalizations& l10n);
  bool valid(const AppLocalizations& l10n) const;

  /// The row to store for the employee: every text read (absent when empty,
  /// custom days stored whatever the period), active.
  EmployeePayrollConfigCompanion toCompanion(const std::string& userId) const;
};

}  // namespace tarvex
