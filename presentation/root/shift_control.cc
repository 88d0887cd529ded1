// SPDX-License-Identifier: MIT
#include "presentation/root/shift_control.h"

#include "core/l10n/app_localizations.h"
#include "presentation/root/open_working_turn.h"

namespace tarvex {

// Chooses the control's texts and icon with isTurnOpen, the test shiftAction also uses, so what
// the pill says and what a tap opens agree. A turn with an end time reads like no turn.
ShiftPillState shiftPillState(const std::optional<WorkingTurn>& turn) {
  auto l10n = currentL10n();
  if (isTurnOpen(turn))
    return {true, std::string(l10n->sTurnoActivo()), std::string(l10n->sCerrarTurno()),
            std::string(l10n->sTocaParaCerrarTurno()), "changes-prevent-symbolic"};
  return {false, std::string(l10n->sTurnoCerrado()), std::string(l10n->sAbrirTurno()),
          std::string(l10n->sTocaParaAbrirTurno()), "changes-allow-symbolic"};
}

}  // namespace tarvex
