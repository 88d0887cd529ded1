// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/client/remote_query_manager.h"
#include "repositories/frame/remote_query_rows.h"
#include "repositories/stock_movements/stock_movement_repository.h"

namespace tarvex {

/// The server's stock ledger; the server applies the filter.
class RemoteStockMovementRepository final : public StockMovementRepository {
 public:
  explicit RemoteStockMovementRepository(std::shared_ptr<RemoteQueryManager> queries)
      : queries_(std::move(queries)) {}

  Task<std::vector<StockMovement>> getAll() override {
    return queryRemoteRows<StockMovement>(queries_, "watchAll:stockMovement");
  }

  /// Each condition travels only when given; the movement type as its
  /// member name ("in_", "out", "adjustment").
  Stream<std::vector<StockMovement>> watchAllMovements(StockMovementFilter filter) override {
    Json params = Json::object();
    putDateParam(params, "startDate", filter.startDate);
    putDateParam(params, "endDate", filter.endDate);
    if (filter.movementType) params["movementType"] = std::string(enumName(*filter.movementType));
    return watchRemoteRows<StockMovement>(*queries_, "watchAllMovements:stockMovement", std::move(params));
  }

 private:
  std::shared_ptr<RemoteQueryManager> queries_;
};

}  // namespace tarvex
