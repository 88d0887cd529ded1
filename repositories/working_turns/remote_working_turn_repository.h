// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/working_turns/working_turn_repository.h"

namespace tarvex {

/// @brief The working turns as the sync server holds them (client mode).
///
/// Opening, closing and the sales total are the server's "workingTurn"
/// actions, so its rules hold (one open turn, a closed turn stays closed).
/// Close and sales raise the server's error text ("El servidor rechazó el
/// comando" without one); opening answers the result as it comes.
class RemoteWorkingTurnRepository final : public WorkingTurnRepository, private BaseRemoteRepository<WorkingTurn> {
 public:
  explicit RemoteWorkingTurnRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "workingTurn") {}

  /// A failed result when the server refuses (a turn already open); the
  /// successful one carries the new turn's id.
  Task<CommandResult> create(WorkingTurn turn) override;
  /// @throw the server's refusal (throwIfFailed) when the server refuses.
  Task<void> closeTurn(std::string turnId, std::string closedByUserId, std::optional<std::string> notes,
                       double declaredCash) override;
  Task<void> updateWorkingTurnSales(std::string turnId, double amount) override;

  Task<std::optional<WorkingTurn>> getOpenTurn() override;
  Stream<std::optional<WorkingTurn>> watchOpenTurn() override;
  Task<std::vector<WorkingTurn>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<WorkingTurn>> getById(std::string turnId) override {
    return BaseRemoteRepository::getById(std::move(turnId));
  }
  /// The server names each turn's opener by id and name only, so the user of
  /// each entry carries just those two; the search is applied here to that name.
  Stream<std::vector<WorkingTurnWithUser>> watchWorkingTurns(std::optional<DateTime> endDate,
                                                            std::optional<bool> isOpen,
                                                            std::optional<std::string> searchQuery,
                                                            std::optional<DateTime> startDate) override;
};

}  // namespace tarvex
