// SPDX-License-Identifier: MIT
// The plain writes of customers and suppliers: a create and an update are one
// path (stored when the id is new, written over the stored row otherwise);
// the creation time stays the stored one and the update time is now.
#include <optional>
#include <string>

#include "data/daos/customers_dao.h"
#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/tables/customers.h"
#include "data/tables/suppliers.h"
#include "data/tables/table_writes.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {

using namespace command_data;
using namespace entity_data;

void customer(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(session, op, customersTableInfo(), [&](const Json& data, const std::string& id) {
    const CustomersCompanion values = customerValues(data, id, commandReadingAt(session.stamps().now()));
    CustomersDao::requireSoundDiscount(values);
    upsertByIdOn(session, customersTableInfo(), values, "customer");
  });
}

void supplier(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(session, op, suppliersTableInfo(), [&](const Json& data, const std::string& id) {
    upsertByIdOn(session, suppliersTableInfo(), supplierValues(data, id, commandReadingAt(session.stamps().now())), "supplier");
  });
}

}  // namespace tarvex::entity_routines
