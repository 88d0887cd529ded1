// SPDX-License-Identifier: MIT
#pragma once
// The one line that names a screen's active filters; the screens pass it to
// their table's export as the documents' subtitle.

#include <optional>
#include <string>
#include <vector>

#include "data/types/date_time.h"

namespace tarvex {

class AppLocalizations;

struct FilterDescriptionItem {
  std::string label;
  std::optional<std::string> value;
};

/// "Label: value | Label: value" of the items with a value that is not
/// empty, in the screen's order; noFiltersApplied when none is left.
std::string buildFilterDescription(const AppLocalizations& l10n, const std::vector<FilterDescriptionItem>& items);

/// "dd/MM/yyyy - dd/MM/yyyy", rangeStart for a missing start and the today
/// label for a missing end; none when both are missing.
std::optional<std::string> formatDateRange(const AppLocalizations& l10n, const std::optional<DateTime>& start,
                                           const std::optional<DateTime>& end);

}  // namespace tarvex
