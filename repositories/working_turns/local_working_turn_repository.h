// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/working_turns_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/working_turns/working_turn_repository.h"

namespace tarvex {

/// @brief The working turns on this device's own database (local and server
/// mode). Opening, closing and the sales update are handed to the write
/// interceptor once their write has committed, with the values stored; a
/// refused write hands nothing over, and a failed hand-over is logged and
/// leaves the write standing.
class LocalWorkingTurnRepository final : public WorkingTurnRepository {
 public:
  LocalWorkingTurnRepository(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(WorkingTurn turn) override;
  Task<void> closeTurn(std::string turnId, std::string closedByUserId, std::optional<std::string> notes,
                       double declaredCash) override;
  Task<void> updateWorkingTurnSales(std::string turnId, double amount) override;

  Task<std::optional<WorkingTurn>> getOpenTurn() override;
  Stream<std::optional<WorkingTurn>> watchOpenTurn() override;
  Task<std::vector<WorkingTurn>> getAll() override;
  Task<std::optional<WorkingTurn>> getById(std::string turnId) override;
  Stream<std::vector<WorkingTurnWithUser>> watchWorkingTurns(std::optional<DateTime> endDate,
                                                            std::optional<bool> isOpen,
                                                            std::optional<std::string> searchQuery,
                                                            std::optional<DateTime> startDate) override;

 private:
  std::shared_ptr<WorkingTurnsDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
