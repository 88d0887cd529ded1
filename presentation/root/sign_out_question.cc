// SPDX-License-Identifier: MIT
#include "presentation/root/sign_out_question.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Picks the sign-out confirmation's texts in the current language; only the message depends on
// whether a turn is open.
SignOutQuestion signOutQuestion(bool turnOpen) {
  auto l10n = currentL10n();
  return {std::string(l10n->sCerrarSesion()),
          std::string(turnOpen ? l10n->sCerrarSesionConTurnoAbierto() : l10n->sEstasSeguroDeCerrarSesion())};
}

}  // namespace tarvex
