// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/movement_type.h"
#include "data/enums/stock_entity_type.h"
#include "data/tables/stock_movements.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// Which movements the watched history lists; every condition is optional.
struct StockMovementFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after
  std::optional<DateTime> endDate{};    ///< created_at at or before
  std::optional<MovementType> movementType{};
};

/// @brief The stock ledger: manual entries, exits and adjustments of a
/// product's or an ingredient's stock (waste records write theirs through
/// MermasDao). Reached as `AppDatabase::stockMovementsDao()`.
///
/// A movement's effect on stock is its signed delta: "out" subtracts the
/// quantity, "in_" and "adjustment" add it (a negative adjustment lowers the
/// stock). Registering and deleting a movement change the stock in the same
/// transaction; a decrease that would leave the stock below zero is refused,
/// an increase lands even while the stock is still negative. Recipes are never
/// expanded.
class StockMovementsDao : public Dao {
 public:
  using Dao::Dao;

  /// Inserts the movement under a new id and applies its signed delta to the
  /// entity, in one transaction; the id.
  /// @throw Refusal "Stock insuficiente para el producto <id>" (or
  ///        "... el ingrediente <id>") when the decrease would leave the stock
  ///        negative or no such row exists; nothing is kept.
  Task<std::string> registerMovement(std::string entityId, StockEntityType entityType, MovementType movementType,
                                     double quantity, std::string userId,
                                     std::optional<std::string> reason = std::nullopt,
                                     std::optional<std::string> workingTurnId = std::nullopt);
  /// registerMovement's worker-side form, in a savepoint of its own, for a
  /// job that moves stock among other writes; it notes the tables it writes.
  static std::string registerMovementOn(DatabaseSession& session, const std::string& entityId,
                                        StockEntityType entityType, MovementType movementType, double quantity,
                                        const std::string& userId,
                                        const std::optional<std::string>& reason = std::nullopt,
                                        const std::optional<std::string>& workingTurnId = std::nullopt);

  /// Takes the movement's effect back out of the stock and deletes it, in one
  /// transaction; the rows deleted (0 when there is no such movement).
  /// @throw Refusal (sNoSePuedeRevertirElMovimientoStockResultante)
  ///        when undoing would leave the stock negative or the entity no longer
  ///        exists; the movement and the stock stay.
  Task<int> deleteMovement(std::string id);
  /// deleteMovement's worker-side form, for a job that deletes a movement
  /// among other writes (the refusal then fails that whole job); it notes the
  /// tables it writes.
  static int deleteMovementOn(DatabaseSession& session, const std::string& id);

  /// Stores another terminal's movement as it is, in one transaction: inserted
  /// when missing, else its given columns written over the stored row (absent
  /// ones, created_at included, keep their values). The stock is not touched.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertMovement(StockMovementsCompanion values);

  /// The movements matching the filter, newest first; both date bounds inclusive.
  Stream<std::vector<StockMovement>> watchAllMovements(StockMovementFilter filter = {});
  /// Every movement, in the database's order.
  Task<std::vector<StockMovement>> getAllMovements();
  Task<std::optional<StockMovement>> getMovementById(std::string id);
  /// The reads' worker-side forms, for a job that reads among statements of
  /// its own (the sync server's live queries); watchAllMovementsOn is one
  /// value of watchAllMovements.
  static std::vector<StockMovement> watchAllMovementsOn(DatabaseSession& session, const StockMovementFilter& filter);
  static std::vector<StockMovement> getAllMovementsOn(DatabaseSession& session);
};

}  // namespace tarvex
