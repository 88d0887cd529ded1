// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/daos/dao.h"
#include "data/enums/comanda_status.h"
#include "data/tables/comandas.h"

namespace tarvex {

/// Whether a kitchen order may move from `from` to `to`. No status may follow
/// itself; "entregado" and "cancelado" are final.
bool isAllowedStatusTransition(ComandaStatus from, ComandaStatus to) noexcept;

/// One line of a new kitchen order.
struct ComandaItemInput {
  std::optional<std::string> cartItemId{};
  std::optional<std::string> notes{};
  std::string productId{};
  std::int64_t quantity = 1;
};

/// What a kitchen-order creation may fix instead of computing it.
struct CreateComandaOptions {
  std::optional<std::string> dependsOnProductId{};
  std::optional<std::string> id{};          ///< none: a new UUID
  std::optional<std::int64_t> priority{};   ///< none: the area's highest plus 1, or 0
  std::optional<std::string> saleId{};
  std::optional<std::int64_t> turnNumber{}; ///< used when free in the working turn, else the turn's highest plus 1
};

/// @brief The kitchen orders ("comandas"): creation with turn number and
/// priority, reading one, the checked status changes and cancellation.
/// Reached as `AppDatabase::comandasDao()`.
///
/// Refusals throw std::runtime_error with fixed texts naming statuses by their
/// stored names, and write nothing. Forced calls skip every check and write
/// the row with that id, if any.
class ComandasDao : public Dao {
 public:
  using Dao::Dao;

  /// Inserts the order with any status (unchecked) and its items in list
  /// order, in one transaction; the order's id. Constraint errors pass
  /// through and leave nothing.
  Task<std::string> createComanda(std::string areaId, std::vector<ComandaItemInput> items, std::string preSaleId,
                                  ComandaStatus status, std::string workingTurnId, CreateComandaOptions options = {});

  Task<std::optional<Comanda>> getComandaById(std::string id);

  /// Sets the status and `updated_at`.
  /// @throw std::runtime_error "Comanda no encontrada: <id>" or
  ///        "Transición de estado no válida: <from> → <to>" (without force).
  Task<void> updateComandaStatus(std::string id, ComandaStatus status, bool force = false);

  /// Sets status "cancelado", the reason (none clears it) and `updated_at`.
  /// @throw std::runtime_error "Comanda no encontrada: <id>" or
  ///        "No se puede cancelar una comanda en estado <status>" unless the
  ///        order is "pendiente" or "bloqueado" (without force).
  Task<void> cancelComanda(std::string id, std::optional<std::string> reason, bool force = false);

 private:
  Task<std::string> createInTransaction(std::string areaId, std::vector<ComandaItemInput> items, std::string preSaleId,
                                        ComandaStatus status, std::string workingTurnId, CreateComandaOptions options);
  /// The requested number when no order of the working turn holds it, else the
  /// turn's highest plus 1 (1 for the first). @throw std::runtime_error when
  /// two orders of the turn already share the requested number.
  Task<std::int64_t> resolveTurnNumber(std::optional<std::int64_t> requested, std::string workingTurnId);
  /// Reads the order. @throw std::runtime_error "Comanda no encontrada: <id>" when missing.
  Task<Comanda> requireComanda(std::string id);
};

}  // namespace tarvex
