// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_card_model.h"

#include "core/theme/theme_color_role.h"

namespace tarvex {

// Decides what an order's card offers and how it is coloured, with no state of its own. Unblocked
// orders advance one step at a time, pendiente to enPreparacion to listo to entregado.
// comandaCardButtons asks nextComandaStatus for that step and then filters it by the user's
// rights.
std::optional<ComandaStatus> nextComandaStatus(ComandaStatus status) {
  switch (status) {
    case ComandaStatus::pendiente:
      return ComandaStatus::enPreparacion;
    case ComandaStatus::enPreparacion:
      return ComandaStatus::listo;
    case ComandaStatus::listo:
      return ComandaStatus::entregado;
    default:
      return std::nullopt;
  }
}

ComandaCardButtons comandaCardButtons(ComandaStatus status, bool mayManageStatus, bool mayDeliver) {
  ComandaCardButtons buttons;
  const std::optional<ComandaStatus> next = nextComandaStatus(status);
  // The entregado test bites only for a listo order: with mayManageStatus but without mayDeliver
  // it gets no action, and no deliver button either, since that one requires mayManageStatus to be
  // false.
  if (next && mayManageStatus && (*next != ComandaStatus::entregado || mayDeliver)) buttons.action = next;
  buttons.deliver = status == ComandaStatus::listo && !mayManageStatus && mayDeliver;
  buttons.cancel = (status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado) && mayManageStatus;
  return buttons;
}

std::string comandaStatusColourToken(ComandaStatus status) { return themeRoleToken(colorRoleFor(status)); }

}  // namespace tarvex
