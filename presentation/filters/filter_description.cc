// SPDX-License-Identifier: MIT
#include "presentation/filters/filter_description.h"

#include "core/l10n/app_localizations.h"
#include "presentation/filters/report_date_range.h"

namespace tarvex {

// Joins a screen's filters into one line, on the convention that a missing or empty value means a
// filter that is not set. formatDateRange follows it by giving none without dates, so the loop
// skips that item. The separator is added only once text holds something, so skipped items leave
// no stray one.
std::string buildFilterDescription(const AppLocalizations& l10n, const std::vector<FilterDescriptionItem>& items) {
  std::string text;
  for (const FilterDescriptionItem& item : items) {
    if (!item.value || item.value->empty()) continue;
    if (!text.empty()) text += " | ";
    text += item.label + ": " + *item.value;
  }
  return text.empty() ? std::string(l10n.noFiltersApplied()) : text;
}

std::optional<std::string> formatDateRange(const AppLocalizations& l10n, const std::optional<DateTime>& start,
                                           const std::optional<DateTime>& end) {
  // A start of 5 March 2024 alone gives "05/03/2024 - " and the today label.
  if (!start && !end) return std::nullopt;
  const std::string from = start ? formatShortDate(*start) : std::string(l10n.rangeStart());
  const std::string to = end ? formatShortDate(*end) : std::string(l10n.commonToday());
  return from + " - " + to;
}

}  // namespace tarvex
