// SPDX-License-Identifier: MIT
#include "presentation/working_turn/working_turn_status.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Turns a shift's status into its localized label and its theme colour token; a status other than
// open gets the closed text and colour.
std::string workingTurnStatusLabel(WorkingTurnStatus status, const AppLocalizations& l10n) {
  return std::string(status == WorkingTurnStatus::open ? l10n.sAbierto() : l10n.sCerrado());
}

std::string workingTurnStatusColourToken(WorkingTurnStatus status) {
  return status == WorkingTurnStatus::open ? "tertiary" : "on_surface_variant";
}

}  // namespace tarvex
