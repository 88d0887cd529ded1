// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/models/working_turn_with_user.h"
#include "data/tables/working_turn_inventory_snapshot.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// Which turns a watched list holds; every filter is optional.
struct WorkingTurnFilter {
  std::optional<DateTime> startDate{};  ///< start_time at or after
  std::optional<DateTime> endDate{};    ///< start_time on or before the end of this local day
  std::optional<bool> isOpen{};         ///< true: open turns only, false: closed only
  std::string searchQuery{};            ///< opener's name LIKE "%text%"; empty: no filter
};

/// @brief The working turns (cash-register shifts): opening and closing with
/// their inventory snapshots, the running sales and tax totals, the open turn
/// and the turn lists. Reached as `AppDatabase::workingTurnsDao()`.
///
/// At most one turn is open (`end_time` null): opening checks and inserts in
/// one worker job, in one transaction. Refusals throw a Refusal; database
/// and validation errors pass through unchanged.
class WorkingTurnsDao : public Dao {
 public:
  using Dao::Dao;

  /// Opens a turn and stores its "initial" snapshot, in one transaction; the new id.
  /// @throw Refusal (sYaHayUnTurnoDeCajaAbierto) when a turn is open.
  Task<std::string> openWorkingTurn(std::string openedByUserId, std::optional<std::string> notes, double initialCash,
                                    std::optional<DateTime> startTime = std::nullopt);
  /// openWorkingTurn's worker-side form, for a job that opens a turn among
  /// other writes; it notes the tables it writes.
  static std::string openWorkingTurnOn(DatabaseSession& session, const std::string& openedByUserId,
                                       const std::optional<std::string>& notes, double initialCash,
                                       std::optional<DateTime> startTime = std::nullopt);

  /// Closes an open turn and stores its "final_" snapshot, in one transaction;
  /// the number of turns closed (1). Without `taxAmount` the turn keeps the tax
  /// its sales accumulated; with one, it replaces that total.
  /// @throw Refusal "Turno no encontrado: <id>", sElTurnoYaEstaCerrado,
  ///        or sElTurnoYaFueCerradoPorOtroUsuario when another close came first.
  Task<int> closeWorkingTurn(std::string turnId, DateTime endTime, std::optional<std::string> closedByUserId,
                             std::optional<std::string> notes, double declaredCash,
                             std::optional<double> taxAmount = std::nullopt);
  /// closeWorkingTurn's worker-side form, as openWorkingTurnOn.
  static int closeWorkingTurnOn(DatabaseSession& session, const std::string& turnId, DateTime endTime,
                                const std::optional<std::string>& closedByUserId,
                                const std::optional<std::string>& notes, double declaredCash,
                                std::optional<double> taxAmount = std::nullopt);

  /// The turn, when it exists and is open (what a sale or a close needs).
  /// @throw Refusal "Turno no encontrado: <id>" or sElTurnoYaEstaCerrado.
  static WorkingTurn requireOpenTurnOn(DatabaseSession& session, const std::string& turnId);

  /// Raises (or, with negative values, lowers) the running totals; the rows changed.
  /// Neither checks that the turn exists nor that it is open.
  Task<int> updateWorkingTurnSales(std::string turnId, double amount, double taxAmount = 0.0);

  /// The open turn. @throw std::runtime_error when more than one is open.
  Task<std::optional<WorkingTurn>> getOpenWorkingTurn();
  Stream<std::optional<WorkingTurn>> watchOpenWorkingTurn();
  /// The read of getOpenWorkingTurn and watchOpenWorkingTurn, worker-side.
  static std::optional<WorkingTurn> getOpenWorkingTurnOn(DatabaseSession& session);
  /// Every turn's stock snapshots, oldest first (a backup keeps them all).
  static std::vector<WorkingTurnInventorySnapshot> allInventorySnapshotsOn(DatabaseSession& session);
  Task<std::optional<WorkingTurn>> getWorkingTurnById(std::string id);

  /// Turns with their openers (inner join: a turn without its opener row is
  /// not listed), newest start first.
  Stream<std::vector<WorkingTurnWithUser>> watchWorkingTurns(WorkingTurnFilter filter = {});
  Task<std::vector<WorkingTurnWithUser>> getWorkingTurns(std::optional<DateTime> startDate = std::nullopt,
                                                         std::optional<DateTime> endDate = std::nullopt);
  /// The read of watchWorkingTurns and getWorkingTurns, worker-side.
  static std::vector<WorkingTurnWithUser> getWorkingTurnsOn(DatabaseSession& session,
                                                            const WorkingTurnFilter& filter);

  /// Stores another terminal's turn as it is: insert when missing, else write
  /// the given columns (absent ones keep their values, created_at included).
  /// No snapshot, no one-open-turn check.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertWorkingTurn(WorkingTurnsCompanion values);

  /// Deletes one turn (its snapshots and kitchen orders by cascade); the rows deleted.
  Task<int> deleteWorkingTurn(std::string id);

};

}  // namespace tarvex
