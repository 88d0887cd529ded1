// SPDX-License-Identifier: MIT
// The plain writes of customers and suppliers: a create and an update are one
// path (stored when the id is new, written over the stored row otherwise);
// the creation time stays the stored one and the update time is now.
#include <optional>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/tables/customers.h"
#include "data/tables/suppliers.h"
#include "data/tables/table_writes.h"
#include "network/server/command_data.h"
#include "network/server/entity_routines.h"

namespace tarvex::entity_routines {

using namespace command_data;

// A delete needs nothing but op.entityId, so it is settled before the payload is looked at. A
// create or update goes the other way: it takes the id from the payload and does not read
// op.entityId. The actor parameter is unnamed because this routine makes no use of it.
void customer(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, customersTableInfo(), op.entityId);
    return;
  }
  // A write without a payload, or below without an id, ends quietly: nothing is thrown and no row
  // is touched.
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // The optional texts are handed over as they come, not through a when-present helper as the sale
  // routine does for returnedTotal. An update therefore states the whole row, and a sender has to
  // repeat the phone or notes it wants kept. The creation time is not named here, which is what
  // leaves the stored one alone.
  const CustomersCompanion values{.id = *id,
                                  .name = requiredText(data, "name"),
                                  .phone = optionalText(data, "phone"),
                                  .email = optionalText(data, "email"),
                                  .address = optionalText(data, "address"),
                                  .notes = optionalText(data, "notes"),
                                  .defaultDiscountType = optionalText(data, "defaultDiscountType"),
                                  .defaultDiscountValue = numberOr(data, "defaultDiscountValue", 0),
                                  .updatedAt = std::optional<DateTime>(DateTime::now())};
  upsertByIdOn(session, customersTableInfo(), values, "customer");
}

// Same order of checks as customer, on the suppliers table.
void supplier(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    deleteByIdOn(session, suppliersTableInfo(), op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  // Discount defaults belong to customers alone; a supplier has a contact instead. updatedAt is
  // taken from this machine's clock, not from the payload.
  const SuppliersCompanion values{.id = *id,
                                  .name = requiredText(data, "name"),
                                  .contact = optionalText(data, "contact"),
                                  .phone = optionalText(data, "phone"),
                                  .email = optionalText(data, "email"),
                                  .address = optionalText(data, "address"),
                                  .notes = optionalText(data, "notes"),
                                  .updatedAt = std::optional<DateTime>(DateTime::now())};
  upsertByIdOn(session, suppliersTableInfo(), values, "supplier");
}

}  // namespace tarvex::entity_routines
