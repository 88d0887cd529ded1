// SPDX-License-Identifier: MIT
#include "presentation/payroll/payroll_settings_form.h"

#include <charconv>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"
#include "presentation/payroll/payroll_rules.h"

namespace tarvex {
namespace {

// Carries a stored settings row into editable texts and back, with checks in between. from fills
// the texts, valid runs the checks over them, and toCompanion parses the same texts again with the
// same readers. Blank text passes the checks and is stored as absent. toCompanion reports nothing,
// so a text it cannot read also ends up absent; valid has to hold before it is called.
std::string settingsFieldText(const std::string& text) { return trimWhiteSpace(text); }

// from_chars has to use up the whole trimmed text: "15" gives 15, while "15 days" and "1.5" stop
// early and give none. A leading "+" or a number beyond 64 bits gives none too. "-3" is read,
// which leaves the range to customDaysError.
std::optional<std::int64_t> settingsWholeNumber(const std::string& text) {
  const std::string trimmed = settingsFieldText(text);
  if (trimmed.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [ptr, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || ptr != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

std::string settingsNumberText(const std::optional<double>& value) { return value ? payrollNumberText(*value) : std::string(); }

}  // namespace

PayrollSettingsForm PayrollSettingsForm::from(const std::optional<EmployeePayrollConfigData>& config) {
  if (!config) return {};
  // The values are matched to the fields by declaration order. The last four are all strings, so
  // reordering them in the struct would swap texts without a compile error.
  return {config->payPeriod, config->customDays ? std::to_string(*config->customDays) : std::string(),
          settingsNumberText(config->fixedAmount), settingsNumberText(config->commissionPercent), settingsNumberText(config->hourlyRate)};
}

std::optional<std::string> PayrollSettingsForm::customDaysError(const AppLocalizations& l10n) const {
  if (settingsFieldText(customDays).empty()) return std::nullopt;
  const std::optional<std::int64_t> days = settingsWholeNumber(customDays);
  if (!days) return std::string(l10n.validationInteger());
  if (*days < 1) return std::string(l10n.validationPositive());
  return std::nullopt;
}

std::optional<std::string> PayrollSettingsForm::amountError(const std::string& text, const AppLocalizations& l10n) {
  if (settingsFieldText(text).empty()) return std::nullopt;
  const std::optional<double> value = parsePayrollAmount(text);
  if (!value) return std::string(l10n.validationNumber());
  if (*value < 0) return std::string(l10n.validationNonNegative());
  return std::nullopt;
}

bool PayrollSettingsForm::valid(const AppLocalizations& l10n) const {
  // The custom days are checked whatever the pay period, so a bad text there blocks a monthly
  // setting too.
  return !customDaysError(l10n) && !amountError(fixedAmount, l10n) && !amountError(commissionPercent, l10n) &&
         !amountError(hourlyRate, l10n);
}

EmployeePayrollConfigCompanion PayrollSettingsForm::toCompanion(const std::string& userId) const {
  return EmployeePayrollConfigCompanion{.userId = userId,
                                        .payPeriod = payPeriod,
                                        .customDays = settingsWholeNumber(customDays),
                                        .fixedAmount = parsePayrollAmount(fixedAmount),
                                        .commissionPercent = parsePayrollAmount(commissionPercent),
                                        .hourlyRate = parsePayrollAmount(hourlyRate),
                                        .active = true};
}

}  // namespace tarvex
