// SPDX-License-Identifier: MIT
#pragma once
// What a kitchen-order card shows and offers, decided without its widgets.

#include <optional>
#include <string>

#include "data/enums/comanda_status.h"

namespace tarvex {

/// The status the card's action button moves an order to; none for
/// "bloqueado", "entregado" and "cancelado".
std::optional<ComandaStatus> nextComandaStatus(ComandaStatus status);

struct ComandaCardButtons {
  /// The action button's target status, when it is shown.
  std::optional<ComandaStatus> action;
  /// The waiter's deliver button.
  bool deliver = false;
  bool cancel = false;
  bool operator==(const ComandaCardButtons&) const = default;
};

/// The buttons of a card by the order's status and the user's rights: the
/// action for every next status to those who manage status (delivering needs
/// the deliver right too), the deliver button to those who only deliver, the
/// cancel button on orders not started to those who manage status.
ComandaCardButtons comandaCardButtons(ComandaStatus status, bool mayManageStatus, bool mayDeliver);

/// The theme colour token of a status ("tertiary", "on_surface_variant"...).
std::string comandaStatusColourToken(ComandaStatus status);

}  // namespace tarvex
