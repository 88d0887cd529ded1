// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/merma_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/models/merma_summary.h"
#include "data/tables/mermas.h"
#include "data/tables/stock_movements.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// Which waste records the watched list shows; every condition is optional.
struct MermaFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after
  std::optional<DateTime> endDate{};    ///< created_at at or before
  std::optional<MermaReason> reason{};
  std::optional<StockEntityType> entityType{};
  /// description or stored reason name LIKE "%text%" (as typed); empty: no filter.
  std::string searchQuery{};
};

/// A waste record with its ledger movement (none when the ledger has no row
/// under the record's id, as for a record another terminal stored).
struct MermaWithMovement {
  Merma record;
  std::optional<StockMovement> movement;

  bool operator==(const MermaWithMovement&) const = default;
};

/// @brief The waste records ("mermas"): stock of a product or an ingredient
/// that was lost, spoiled, stolen, corrected or moved away. Reached as
/// `AppDatabase::mermasDao()`.
///
/// Recording waste lowers the stock (never below zero) and writes its "out"
/// movement into the stock ledger under the record's own id, with the reason
/// "Merma: " and the reason's label in the current language; editing gives the
/// old quantity back and takes the new one; deleting gives the quantity back.
/// Each of the three is one transaction. A product's recipe is never expanded.
/// A record and its movement are linked by that shared id only: editing or
/// deleting a record touches no movement under another id, so another
/// record's movement of the same entity and reason is never taken for it.
class MermasDao : public Dao {
 public:
  using Dao::Dao;

  /// Records the waste, its movement and the stock decrease; the new id.
  /// @throw Refusal "Stock insuficiente para el producto <id>" (or
  ///        "... el ingrediente <id>") when the stock would go below zero or no
  ///        such row exists; nothing is kept.
  Task<std::string> createMerma(StockEntityType entityType, std::string entityId, MermaReason reason, double quantity,
                                std::string userId, std::optional<std::string> description = std::nullopt,
                                std::optional<std::string> workingTurnId = std::nullopt);
  /// createMerma's worker-side form, for a job that records waste among other
  /// writes; it notes the tables it writes.
  static std::string createMermaOn(DatabaseSession& session, StockEntityType entityType, const std::string& entityId,
                                   MermaReason reason, double quantity, const std::string& userId,
                                   const std::optional<std::string>& description,
                                   const std::optional<std::string>& workingTurnId);

  /// Gives the stored quantity back to the stored entity, takes the new
  /// quantity from the new one, rewrites the record (a missing description
  /// clears the stored one; user, turn and created_at stay) and replaces its
  /// movement with one dated now, under the same id. The record as it stood
  /// before, read in the same transaction.
  /// @throw Refusal "Merma no encontrada: <id>", or the
  ///        insufficient-stock error of createMerma for the new entity;
  ///        nothing changes.
  Task<Merma> updateMerma(std::string id, StockEntityType entityType, std::string entityId, MermaReason reason,
                         double quantity, std::optional<std::string> description);
  /// updateMerma's worker-side form, for a job that edits a record among
  /// other writes; it notes the tables it writes.
  static Merma updateMermaOn(DatabaseSession& session, const std::string& id, StockEntityType entityType,
                             const std::string& entityId, MermaReason reason, double quantity,
                             const std::optional<std::string>& description);

  /// Gives the quantity back (never refused) and deletes the record and its
  /// movement; the records deleted (0 when there is none).
  Task<int> deleteMerma(std::string id);
  /// deleteMerma's worker-side form, for a job that deletes a record among
  /// other writes; it notes the tables it writes.
  static int deleteMermaOn(DatabaseSession& session, const std::string& id);

  /// The record with that id, read inside a job.
  static std::optional<Merma> selectMerma(DatabaseSession& session, const std::string& id);
  /// Writes the record's ledger movement (an "out" of its quantity, reason
  /// "Merma: " and its label, its user and turn, dated as the record) under
  /// the record's id, in place of the one there; for a job that stores a
  /// record as another terminal states it. The stock is not touched.
  static void writeMovementOn(DatabaseSession& session, const Merma& record);
  /// The rules every write of a waste record runs, whoever asked for it.
  /// @throw Refusal quantityNotPositive for a quantity that is not a finite
  ///        number above 0, productNotFound / ingredientNotFound for an
  ///        entity no row has.
  static void checkWasteOn(DatabaseSession& session, StockEntityType entityType, const std::string& entityId,
                           double quantity);
  /// Deletes the record's own ledger movement as it was written with it: the
  /// "out" under the record's id dated within one second of the record (a
  /// movement under that id dated otherwise is a newer one and stays). Matched
  /// by id, never by the reason's label, whose text is the device's language.
  /// The stock is not touched; it notes the table.
  static void deleteRecordMovementOn(DatabaseSession& session, const Merma& record);

  /// Stores another terminal's record as it is: inserted when missing, else
  /// its given columns written over the stored row (absent ones, created_at
  /// included, keep their values). No stock change, no movement.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertMerma(MermasCompanion values);

  Task<std::optional<Merma>> getMermaById(std::string id);
  /// The record and its movement, read together; none when there is no record.
  Task<std::optional<MermaWithMovement>> getMermaWithMovement(std::string id);
  static std::optional<MermaWithMovement> getMermaWithMovementOn(DatabaseSession& session, const std::string& id);
  /// Every record, newest first (ties by id, descending).
  Task<std::vector<Merma>> getAllMermas();
  /// The records matching the filter, newest first.
  Stream<std::vector<Merma>> watchAllMermas(MermaFilter filter = {});
  /// Count and summed quantity per reason, largest total first.
  Stream<std::vector<MermaReasonTotal>> watchMermasByReason(std::optional<DateTime> startDate = std::nullopt,
                                                            std::optional<DateTime> endDate = std::nullopt);
  /// Summed quantity per local calendar day, oldest day first.
  Stream<std::vector<MermaDayTotal>> watchMermasByDay(std::optional<DateTime> startDate = std::nullopt,
                                                      std::optional<DateTime> endDate = std::nullopt);

  /// The reads' worker-side forms, for a job that reads among statements of
  /// its own (the sync server's live queries); each watch…On is one value of
  /// its watch.
  static std::vector<Merma> getAllMermasOn(DatabaseSession& session);
  static std::vector<Merma> watchAllMermasOn(DatabaseSession& session, const MermaFilter& filter);
  static std::vector<MermaReasonTotal> watchMermasByReasonOn(DatabaseSession& session,
                                                             std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate);
  static std::vector<MermaDayTotal> watchMermasByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate);

 private:
  /// The columns an edit writes, checked. @throw the validation error
  static MermasCompanion checkMermaChanges(StockEntityType entityType, const std::string& entityId, MermaReason reason,
                                           double quantity, const std::optional<std::string>& description);
};

}  // namespace tarvex
