// SPDX-License-Identifier: MIT
#pragma once
// Whether a turn is still running, as every list and badge of shifts names
// and colours it.

#include <optional>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

class AppLocalizations;

enum class WorkingTurnStatus { open, closed };

/// Open while the turn has no end time.
inline WorkingTurnStatus workingTurnStatusOf(const std::optional<DateTime>& endTime) {
  return endTime ? WorkingTurnStatus::closed : WorkingTurnStatus::open;
}

/// "Open" or "Closed".
std::string workingTurnStatusLabel(WorkingTurnStatus status, const AppLocalizations& l10n);
/// The theme colour token of the status: the tertiary colour while open,
/// the on-surface-variant colour once closed.
std::string workingTurnStatusColourToken(WorkingTurnStatus status);

}  // namespace tarvex
