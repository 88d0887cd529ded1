// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/daos/comandas_dao.h"
#include "data/enums/comanda_status.h"
#include "data/tables/comandas.h"

namespace tarvex {

/// @brief Moves kitchen orders forward under the point of sale's rules: who
/// may do it, the orders a finished one releases, and the hand-over of the
/// changes. The point of sale implements it and overrides its provider.
class ComandaService {
 public:
  virtual ~ComandaService() = default;

  /// Delivers a "listo" order; the orders it released.
  virtual Task<std::vector<Comanda>> deliverComanda(Comanda comanda) = 0;
  /// Moves the order to `status`; the orders it released.
  virtual Task<std::vector<Comanda>> advanceStatus(Comanda comanda, ComandaStatus status) = 0;
  /// Cancels a "pendiente" or "bloqueado" order with the reason. Fails (and
  /// cancels nothing) when the user may not, or the order has started.
  virtual Task<void> cancelComanda(Comanda comanda, std::string reason) = 0;
  /// Sets the orders of the pre-sale that wait for a product of `comanda` to
  /// "pendiente" once every order holding that product is done; those orders.
  virtual Task<std::vector<Comanda>> releaseBlockedDependents(std::string preSaleId, Comanda comanda) = 0;
  /// Puts the area's queue in the given order (ids not of the area are
  /// passed over; the area's others follow); the positions that changed.
  virtual Task<std::vector<ComandaPriorityChange>> reorderComandasInArea(std::string areaId,
                                                                         std::vector<std::string> orderedIds) = 0;
};

/// The kitchen-order service; the point of sale provides it by overriding
/// this provider (kitchenOrderServiceOverride); without that override reading
/// it fails with "ComandaService not available".
extern const Provider<std::shared_ptr<ComandaService>> comandaServiceProvider;

}  // namespace tarvex
