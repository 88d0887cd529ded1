// SPDX-License-Identifier: MIT
#pragma once
// The texts of the report filter bar.

#include <optional>
#include <string>

#include "presentation/filters/report_date_range.h"

namespace tarvex {

/// The range chip: the range's days, or sTodasLasFechas without a start.
std::string reportRangeChipText(const ReportDateRange& range, const AppLocalizations& l10n);

/// The detail after a drop-down entry's label: custom shows the range while it
/// is the active preset (sSeleccionaUnRango otherwise), the other dated
/// presets their days at `now` (one day alone), all none.
std::optional<std::string> reportPresetDetail(ReportDatePreset preset, ReportDatePreset active,
                                              const ReportDateRange& range, DateTime now,
                                              const AppLocalizations& l10n);

}  // namespace tarvex
