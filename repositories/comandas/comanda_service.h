// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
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
};

/// The kitchen-order service; until the point of sale provides it, reading it
/// fails with "ComandaService not available".
extern const Provider<std::shared_ptr<ComandaService>> comandaServiceProvider;

}  // namespace tarvex
