// SPDX-License-Identifier: MIT
// The plain writes of sales, sale lines, returns and return lines. A create
// and an update store the row as the sender states it (inserted when its id is
// new, written over the stored row otherwise) and move no stock; a sale's and
// a line's money and units pass the sale's number rules first. A delete goes
// through the DAO's worker-side delete, which undoes the document's effect on
// stock, returned quantities and totals.
#include <optional>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/session/database_session.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;
using namespace entity_data;

void deleteLine(DatabaseSession& session, const TableInfo& table, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  deleteRows(session, table, "id = ?", key);
  session.noteWrites({std::string(table.sqlName)});
}

}  // namespace

// The discount type and value and the creation time are never written here: a
// new sale takes the table's defaults, a stored one keeps its own.
void sale(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { SalesDao::deleteSaleOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        const SalesCompanion values = saleValues(data, id, commandReadingAt(session.stamps().now()));
        SalesDao::requireSoundAmounts(values);
        upsertByIdOn(session, salesTableInfo(), values, "sale");
      });
}

// The discount columns are never written here, nor the returned quantity
// when the sender leaves it out.
void saleItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { deleteLine(session, saleItemsTableInfo(), entityId); },
      [&](const Json& data, const std::string& id) {
        const SaleItemsCompanion values = saleItemValues(data, id, DataOrigin::command);
        SalesDao::requireSoundAmounts(values);
        upsertByIdOn(session, saleItemsTableInfo(), values, "saleItem");
      });
}

void saleReturn(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { ReturnsDao::deleteSaleReturnOn(session, entityId); },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, saleReturnsTableInfo(), saleReturnValues(data, id, commandReadingAt(session.stamps().now())), "saleReturn");
      });
}

void saleReturnItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) { deleteLine(session, saleReturnItemsTableInfo(), entityId); },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, saleReturnItemsTableInfo(), saleReturnItemValues(data, id, commandReadingAt(session.stamps().now())),
                     "saleReturnItem");
      });
}

}  // namespace tarvex::entity_routines
