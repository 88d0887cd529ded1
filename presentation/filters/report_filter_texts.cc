// SPDX-License-Identifier: MIT
#include "presentation/filters/report_filter_texts.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Words the range chip and the drop-down details with the date helpers, using a localized text
// where there are no days to show.
std::string reportRangeChipText(const ReportDateRange& range, const AppLocalizations& l10n) {
  if (auto days = formatShortDateRange(range)) return *days;
  return std::string(l10n.sTodasLasFechas());
}

std::optional<std::string> reportPresetDetail(ReportDatePreset preset, ReportDatePreset active,
                                              const ReportDateRange& range, DateTime now,
                                              const AppLocalizations& l10n) {
  switch (preset) {
    case ReportDatePreset::all:
      return std::nullopt;
    case ReportDatePreset::custom:
      if (active == ReportDatePreset::custom && range.start) return formatShortDateRange(range);
      return std::string(l10n.sSeleccionaUnRango());
    default:
      break;
  }
  const ReportDateRange own = reportDatePresetRange(preset, now);
  // own has both bounds here, since all and custom have returned above, so start can be read. On a
  // Monday this week is still a single day and shows as one date.
  if (sameCalendarDay(own.start, own.end)) return formatShortDate(*own.start);
  return formatShortDateRange(own);
}

}  // namespace tarvex
