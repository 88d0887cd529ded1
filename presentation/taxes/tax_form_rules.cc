// SPDX-License-Identifier: MIT
#include "presentation/taxes/tax_form_rules.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "core/values/decimal_digits.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/command_result.h"
#include "presentation/forms/number_input_rules.h"
#include "repositories/taxes/tax_repository_provider.h"

namespace tarvex {

// Checks a tax draft, formats rates and dates for display, and writes taxes through the
// repository. saveTax() runs taxFormError() before it touches the database, then builds the record
// with the same trimming and taxRateOf() parsing the check used, so what was checked is what gets
// stored. The three write operations are coroutines that await the repository's CommandResult and
// pass it to throwIfFailed().
double taxRateOf(const std::string& rateText) { return parseNumberInput(trimWhiteSpace(rateText)).value_or(0); }

// The rules run in a fixed order and the first broken one is reported, so a draft with no name and
// a rate of 120 gives nameRequired. A rate text that does not parse counts as 0 and passes the
// range check.
std::optional<TaxFormError> taxFormError(const TaxDraft& draft) {
  if (trimWhiteSpace(draft.name).empty()) return TaxFormError::nameRequired;
  const double rate = taxRateOf(draft.rateText);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(rate >= 0 && rate <= 100)) return TaxFormError::rateOutOfRange;
  // Equal dates pass, and a missing start or end leaves the range open on that side.
  if (draft.startDate && draft.endDate && *draft.endDate < *draft.startDate) return TaxFormError::endBeforeStart;
  return std::nullopt;
}

std::string taxFormErrorText(const AppLocalizations& l10n, TaxFormError error) {
  switch (error) {
    case TaxFormError::nameRequired: return std::string(l10n.sElNombreEsObligatorio());
    case TaxFormError::rateOutOfRange: return std::string(l10n.sLaTasaDebeEstarEntre0Y100());
    case TaxFormError::endBeforeStart: return std::string(l10n.sLaFechaDeFinNoPuedeSerAnterior());
  }
  return {};
}

// Only the active flag counts here; the start and end dates are not looked at. An empty list gives
// 0.
double activeTaxRateSum(const std::vector<Tax>& taxes) {
  double sum = 0;
  for (const Tax& tax : taxes)
    if (tax.isActive) sum += tax.rate;
  return sum;
}

std::string taxRateText(double rate) {
  if (!std::isfinite(rate)) return nonFiniteText(rate) + "%";
  return rounded(decimalDigits(rate), 2, DecimalRounding::halfAwayFromZero).plain() + "%";
}

std::string taxRateFieldText(double rate) {
  if (!std::isfinite(rate)) return "0.00";
  return rounded(decimalDigits(rate), 2, DecimalRounding::halfAwayFromZero).plain();
}

// localtime_r fills the local struct rather than a shared static one. Its months count from 0 and
// its years from 1900, hence the + 1 and + 1900: month 2 and year 125 print as 03 and 2025.
std::string taxDateText(DateTime date) {
  const auto seconds = static_cast<std::time_t>(date.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
  return text;
}

std::string taxDateRangeText(const AppLocalizations& l10n, const std::optional<DateTime>& start,
                             const std::optional<DateTime>& end, bool emptyWhenNone) {
  // The case with both dates must come first, since the next two tests look at one date each.
  if (start && end) return taxDateText(*start) + " → " + taxDateText(*end);
  if (start) return l10n.sDesdeArg0(taxDateText(*start));
  if (end) return l10n.sHastaArg0(taxDateText(*end));
  return emptyWhenNone ? std::string() : std::string(l10n.sIndefinida());
}

// The tax and the draft are taken by value, so they live in the coroutine's frame across the
// co_await; the container is a reference and must outlive its use here.
Task<void> saveTax(ProviderContainer& container, std::optional<Tax> existing, TaxDraft draft) {
  if (auto error = taxFormError(draft)) throw std::invalid_argument(taxFormErrorText(*currentL10n(), *error));
  const RowStamps& stamps = container.read(databaseProvider)->stamps();
  // The record starts fresh instead of as a copy of the existing tax: only the id and creation
  // time carry over, and fields not set below, such as updatedAt, keep their defaults.
  Tax tax;
  tax.id = existing ? existing->id : stamps.newId();
  tax.createdAt = existing ? existing->createdAt : stamps.now();
  tax.name = trimWhiteSpace(draft.name);
  tax.rate = taxRateOf(draft.rateText);
  tax.isActive = draft.isActive;
  tax.startDate = draft.startDate;
  tax.endDate = draft.endDate;
  const std::string note = trimWhiteSpace(draft.note);
  // A note of nothing but white space leaves the field at its default.
  if (!note.empty()) tax.note = note;
  tax.iconCode = draft.iconCode;
  tax.colorValue = draft.colorValue;
  // The local shared_ptr keeps the repository alive while the write is suspended.
  std::shared_ptr<TaxRepository> repository = container.read(taxRepositoryProvider);
  auto writing = existing ? repository->update(std::move(tax)) : repository->create(std::move(tax));
  CommandResult result = co_await std::move(writing);
  throwIfFailed(result);
}

}  // namespace tarvex

namespace tarvex {

Task<void> toggleTaxActive(ProviderContainer& container, Tax tax) {
  tax.isActive = !tax.isActive;
  // Cleared so that the previous update time is not handed back to the repository.
  tax.updatedAt.reset();
  std::shared_ptr<TaxRepository> repository = container.read(taxRepositoryProvider);
  CommandResult result = co_await repository->update(std::move(tax));
  throwIfFailed(result);
}

Task<void> deleteTax(ProviderContainer& container, std::string id) {
  std::shared_ptr<TaxRepository> repository = container.read(taxRepositoryProvider);
  CommandResult result = co_await repository->deleteById(std::move(id));
  throwIfFailed(result);
}

}  // namespace tarvex
