// SPDX-License-Identifier: MIT
// The plain writes of purchases, purchase lines, stock movements and waste
// records. Purchases and movements are stored as the sender states them and
// move no stock; their deletes go through the DAOs' worker-side deletes,
// which take their effect back out of stock. A waste record moves stock on
// every write and keeps exactly one ledger movement, under its own id.
#include <optional>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/stock_movements_dao.h"
#include "data/enums/merma_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/session/database_session.h"
#include "data/tables/mermas.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/stock_movements.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/stock_refusals.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;
using namespace entity_data;

// One guarded change of a product's or an ingredient's own stock (never its
// recipe): a decrease that would leave it below zero, or a row that does not
// exist, fails the command.
void adjustWasteStock(DatabaseSession& session, StockEntityType type, const std::string& id, double delta) {
  if (!applyEntityStockDelta(session, type, id, delta)) throw refusedStockDelta(type, id, delta);
  session.noteWrites({std::string(stockTableName(type))});
}

// A record as a create states it: every column from the data or its default.
Merma wasteRecordAsCreated(const std::string& id, const Json& data, DateTime now) {
  return Merma{.id = id,
               .entityType = enumNameOr(data, "entityType", StockEntityType::product),
               .entityId = requiredText(data, "entityId"),
               .reason = mermaReasonFromDbValue(textOr(data, "reason", "other")),
               .quantity = numberOr(data, "quantity", 0),
               .description = optionalText(data, "description"),
               .userId = requiredText(data, "userId"),
               .workingTurnId = optionalText(data, "workingTurnId"),
               .createdAt = optionalStrictDate(data, "createdAt").value_or(now)};
}

// A record as an update states it: each column from the data, else the
// stored one; the description only from the data (left out, it is cleared);
// the creation time always the stored one.
Merma wasteRecordAsUpdated(const Merma& stored, const Json& data) {
  const std::optional<std::string> reason = optionalText(data, "reason");
  const std::optional<std::string> workingTurnId = optionalText(data, "workingTurnId");
  return Merma{.id = stored.id,
               .entityType = enumNameOr(data, "entityType", stored.entityType),
               .entityId = textOr(data, "entityId", stored.entityId),
               .reason = reason ? mermaReasonFromDbValue(*reason) : stored.reason,
               .quantity = numberOr(data, "quantity", stored.quantity),
               .description = optionalText(data, "description"),
               .userId = textOr(data, "userId", stored.userId),
               .workingTurnId = workingTurnId ? workingTurnId : stored.workingTurnId,
               .createdAt = stored.createdAt};
}

}  // namespace

void purchase(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { PurchasesDao::deletePurchaseOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, purchasesTableInfo(), purchaseValues(data, id, commandReadingAt(session.stamps().now())), "purchase");
      });
}

void purchaseItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { PurchasesDao::deletePurchaseItemOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        const PurchaseItemsCompanion values = purchaseItemValues(data, id, commandReadingAt(session.stamps().now()));
        PurchasesDao::checkLineValues(values);
        upsertByIdOn(session, purchaseItemsTableInfo(), values, "purchaseItem");
      });
}

void stockMovement(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { StockMovementsDao::deleteMovementOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, stockMovementsTableInfo(), stockMovementValues(data, id, commandReadingAt(session.stamps().now())),
                     "stockMovement");
      });
}

// A create and an update both end with the record, the stock and the
// movement in step: a stored record first gives its quantity back to its own
// product or ingredient (so a create for a stored id never counts the waste
// twice), then the new quantity is taken, the record written and its movement
// rewritten under the record's id. An update reads the data over the stored
// record; a create (or an update of an unknown id) reads it whole.
void merma(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { MermasDao::deleteMermaOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        const std::optional<Merma> stored = MermasDao::selectMerma(session, id);
        const bool updating = stored && op.type == OperationType::update;
        const Merma record = updating ? wasteRecordAsUpdated(*stored, data) : wasteRecordAsCreated(id, data, session.stamps().now());
        MermasDao::checkWasteOn(session, record.entityType, record.entityId, record.quantity);

        if (stored) adjustWasteStock(session, stored->entityType, stored->entityId, stored->quantity);
        adjustWasteStock(session, record.entityType, record.entityId, -record.quantity);
        MermasCompanion values = MermasCompanion::of(record);
        if (updating) values.createdAt = {};  // an update keeps the stored creation time
        upsertByIdOn(session, mermasTableInfo(), values, "merma");
        MermasDao::writeMovementOn(session, record);
      });
}

}  // namespace tarvex::entity_routines
