// SPDX-License-Identifier: MIT
// The replica rules of stock movements and waste records. Rows are stored as
// the server states them and move no stock (the server's own stock changes
// arrive as changes of their own); the deletes run their DAO's delete, which
// undoes the row's effect on stock.
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/enums/merma_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/session/database_session.h"
#include "data/tables/mermas.h"
#include "data/tables/stock_movements.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

void upsertStockMovement(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertByIdOn(session, stockMovementsTableInfo(), stockMovementValues(row, *id, serverRowReading(apply.now)),
               "upsertMovement");
}

// A create and a snapshot row: the record only, no stock and no movement.
void upsertMerma(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const MermasCompanion values{
      .id = *id,
      .entityType = enumParsedOr(row, "entityType", StockEntityType::product, stockEntityTypeFromDbValue),
      .entityId = requiredText(row, "entityId"),
      .reason = enumByNameOr(row, "reason", MermaReason::other),
      .quantity = numberOr(row, "quantity", 0),
      .description = optionalText(row, "description"),
      .userId = requiredText(row, "userId"),
      .workingTurnId = optionalText(row, "workingTurnId"),
      .createdAt = syncDateOr(row, "createdAt", apply.now)};
  upsertByIdOn(session, mermasTableInfo(), values, "upsertMerma");
}

// An update falls back to the stored record key by key (the description
// excepted), then removes the record's old ledger movement; no stock moves.
void applyMermaUpdate(DatabaseSession& session, const Json& data, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(data);
  if (!id) return;
  const std::optional<Merma> stored = MermasDao::selectMerma(session, *id);
  if (!stored) return upsertMerma(session, data, apply);
  const MermasCompanion values{
      .id = *id,
      .entityType = enumParsedOr(data, "entityType", stored->entityType, stockEntityTypeFromDbValue),
      .entityId = optionalText(data, "entityId").value_or(stored->entityId),
      .reason = holdsValue(data, "reason")
                    ? enumParsedOr(data, "reason", MermaReason::other, mermaReasonFromDbValue)
                    : stored->reason,
      .quantity = optionalNumber(data, "quantity").value_or(stored->quantity),
      .description = optionalText(data, "description"),
      .userId = optionalText(data, "userId").value_or(stored->userId),
      .workingTurnId = optionalText(data, "workingTurnId") ? optionalText(data, "workingTurnId")
                                                           : stored->workingTurnId};
  upsertGivenColumnsByIdOn(session, mermasTableInfo(), values, "upsertMerma");
  MermasDao::deleteRecordMovementOn(session, *stored);
}

void applyMerma(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (op.type == OperationType::delete_) {
    MermasDao::deleteMermaOn(session, op.entityId);
    return;
  }
  if (!op.data) return;
  if (op.type == OperationType::update) return applyMermaUpdate(session, *op.data, apply);
  upsertMerma(session, *op.data, apply);
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& stockRules() {
  static const std::vector<ReplicaRule> rules = {
      commonRule<StockMovementsDao::deleteMovementOn, upsertStockMovement>(EntityType::stockMovement),
      {EntityType::merma, applyMerma, upsertMerma},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
