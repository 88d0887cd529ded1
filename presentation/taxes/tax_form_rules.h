// SPDX-License-Identifier: MIT
#pragma once
// The tax dialog's rules and the figures of the taxes' summary.
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/tables/taxes.h"

namespace tarvex {

class AppLocalizations;
class ProviderContainer;

struct TaxDraft {
  std::string name{};
  std::string rateText{};  ///< per cent; what does not parse counts as 0
  bool isActive = true;
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};
  std::string note{};
  std::optional<std::int64_t> iconCode{};
  std::optional<std::int64_t> colorValue{};
};

enum class TaxFormError { nameRequired, rateOutOfRange, endBeforeStart };

/// The first rule the draft breaks: a name, a rate from 0 to 100, and an end
/// that is not before the start.
std::optional<TaxFormError> taxFormError(const TaxDraft& draft);
std::string taxFormErrorText(const AppLocalizations& l10n, TaxFormError error);

/// The rate text's number; 0 for a text that does not parse.
double taxRateOf(const std::string& rateText);

/// The sum of the active taxes' rates.
double activeTaxRateSum(const std::vector<Tax>& taxes);
/// "20.50%".
std::string taxRateText(double rate);
/// The rate field's start: two decimals without the sign ("18.00").
std::string taxRateFieldText(double rate);

/// The local day as "dd/MM/" and the year's plain digits ("05/03/2025").
std::string taxDateText(DateTime date);
/// "start → end", "From start", "Until end"; with neither date, Indefinite,
/// or the empty text when `emptyWhenNone` (a card shows no line then).
std::string taxDateRangeText(const AppLocalizations& l10n, const std::optional<DateTime>& start,
                             const std::optional<DateTime>& end, bool emptyWhenNone = false);

/// Validates, then creates a tax or updates `existing` (its id and creation
/// time kept); a refused command is raised.
/// @throw std::invalid_argument with the rule's text for an invalid draft.
Task<void> saveTax(ProviderContainer& container, std::optional<Tax> existing, TaxDraft draft);
/// Writes the tax back with only its active flag turned; a refusal is raised.
Task<void> toggleTaxActive(ProviderContainer& container, Tax tax);
/// A refusal is raised; products that used the tax keep no tax.
Task<void> deleteTax(ProviderContainer& container, std::string id);

}  // namespace tarvex
