// SPDX-License-Identifier: MIT
#pragma once
// The reads of one shift's details: fixed statements, the shift id (and the
// moment or the ids of the estimate) the only values bound.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/stock_entity_type.h"
#include "data/models/turn_details.h"
#include "data/models/working_turn_with_user.h"

namespace tarvex {

class DatabaseSession;

/// @brief The details of one shift. Every watch follows the tables its
/// query reads.
class TurnDetailsDao : public Dao {
 public:
  using Dao::Dao;

  /// The shift's two sheets: the stored snapshots, else an estimate from the
  /// stock movements.
  Task<TurnSheets> getSheets(std::string turnId);
  /// Item id → units its sales consumed, net of returns (recipes included).
  Stream<TurnQuantities> watchSalesConsumption(std::string turnId);
  /// The same, for the sales paid on the house account only.
  Stream<TurnQuantities> watchHouseAccountConsumption(std::string turnId);
  /// Item id → units that entered stock: incoming movements and purchases.
  Stream<TurnQuantities> watchEntries(std::string turnId);
  /// The shift's waste records, newest first.
  Stream<std::vector<TurnWasteEntry>> watchWaste(std::string turnId);
  /// What the shift sold, product by product, in no particular order.
  Stream<std::vector<TurnProductSales>> watchProductSales(std::string turnId);
  /// The shift with the user who opened it; none when either is gone.
  Stream<std::optional<WorkingTurnWithUser>> watchInfo(std::string turnId);
  /// Stored payment method → counts of the shift's sales (sales without a method left out).
  Stream<TurnCountsByMethod> watchSalesByMethod(std::string turnId);
  /// The shift's stock movements, newest first; fails on a stored kind or
  /// type it does not know.
  Stream<std::vector<TurnStockMovementEntry>> watchStockMovements(std::string turnId);
  /// The returns of the shift's sales, newest first.
  Stream<std::vector<TurnReturnEntry>> watchReturns(std::string turnId);
  /// Every current product and ingredient by id.
  Stream<std::map<std::string, StockEntityType>> watchEntityTypes();
};

/// Worker side, for the DAO's reads and the benchmarks: the sheets of `turnId`.
/// @throw TurnSnapshotError for a malformed item or two snapshots of one type.
TurnSheets readTurnSheetsOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnSalesConsumptionOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnHouseAccountConsumptionOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnEntriesOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnWasteEntry> readTurnWasteOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnProductSales> readTurnProductSalesOn(DatabaseSession& session, const std::string& turnId);
std::optional<WorkingTurnWithUser> readTurnInfoOn(DatabaseSession& session, const std::string& turnId);
TurnCountsByMethod readTurnSalesByMethodOn(DatabaseSession& session, const std::string& turnId);
/// @throw std::invalid_argument for a stored kind or type it does not know.
std::vector<TurnStockMovementEntry> readTurnStockMovementsOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnReturnEntry> readTurnReturnsOn(DatabaseSession& session, const std::string& turnId);

std::map<std::string, StockEntityType> readTurnEntityTypesOn(DatabaseSession& session);

}  // namespace tarvex
