// SPDX-License-Identifier: MIT
#include "presentation/update/update_texts.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Turns an update's progress and status into the short texts shown to the user. The dialog and
// banner texts both take their number from the percentage here, which is limited to 0 through 100
// and cut, so 0.999 still reads 99 and 1.7 reads 100. The settings line chooses by status and
// hands a running download to the banner's text, so those two read alike.
int updateProgressPercent(double progress) {
  return static_cast<int>(std::trunc(std::clamp(progress, 0.0, 1.0) * 100.0));
}

std::string updateDialogProgressText(double progress) {
  // Tests the raw progress, not the percentage: 0.004 passes and reads "Descargando... 0%".
  if (progress <= 0) return "Descargando...";
  return "Descargando... " + std::to_string(updateProgressPercent(progress)) + "%";
}

std::string updateBannerText(const AppLocalizations& l10n, double progress) {
  std::string text(l10n.sDescargandoActualizacion());
  if (progress > 0) text += " " + std::to_string(updateProgressPercent(progress)) + "%";
  return text;
}

std::string updateSectionStatusText(const AppLocalizations& l10n, const UpdateState& state, bool enabled) {
  if (!enabled) return std::string(l10n.updateUpdaterOff());
  switch (state.status) {
    case UpdateStatus::idle:
      // A manifest may be held while idle; its version is then still announced. Without one the
      // line is empty.
      return state.manifest ? std::string(l10n.updateVersionAvailable(state.manifest->latestVersion())) : "";
    case UpdateStatus::checking: return std::string(l10n.updateCheckingNow());
    case UpdateStatus::upToDate: return std::string(l10n.sLaAplicacionEstaActualizada());
    case UpdateStatus::available:
      return std::string(l10n.updateVersionAvailable(state.manifest ? state.manifest->latestVersion() : ""));
    case UpdateStatus::downloading: return updateBannerText(l10n, state.progress);
    case UpdateStatus::ready: return std::string(l10n.sActualizacionListaParaInstalar());
    case UpdateStatus::installing: return std::string(l10n.sInstalandoActualizacion());
    case UpdateStatus::installed: return std::string(l10n.sActualizacionInstaladaReiniciaLaApp());
    // The state's own error text wins; the general message stands in when there is none.
    case UpdateStatus::error: return state.error.value_or(std::string(l10n.sNoSePudoVerificarActualizaciones()));
  }
  return "";
}

}  // namespace tarvex
