// SPDX-License-Identifier: MIT
#pragma once
// The texts the update dialog, the download banner and the settings' updates
// section show for a state.
#include <string>

#include "presentation/update/update_notifier.h"

namespace tarvex {

class AppLocalizations;

/// The whole percentage of a progress, cut toward zero (0.4256 → 42).
int updateProgressPercent(double progress);

/// The dialog's line under its bar: "Descargando... 42%", or "Descargando..."
/// while the progress is 0 (the same in every language).
std::string updateDialogProgressText(double progress);

/// The banner's text: "Downloading update... 42%", without the percentage at 0.
std::string updateBannerText(const AppLocalizations& l10n, double progress);

/// One line of the settings' updates section for the state; the updater-off
/// message when there is no service.
std::string updateSectionStatusText(const AppLocalizations& l10n, const UpdateState& state, bool enabled);

}  // namespace tarvex
