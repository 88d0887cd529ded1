// SPDX-License-Identifier: MIT
// The replica rules of purchases and their lines, suppliers and customers.
// Purchase rows move no stock; deleting a purchase or a line runs the DAO's
// delete, which takes the bought quantities back out of stock (refused when
// that would leave a stock negative, so the whole apply fails unchanged).
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/purchases_dao.h"
#include "data/session/database_session.h"
#include "data/tables/customers.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/suppliers.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

void upsertPurchase(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertByIdOn(session, purchasesTableInfo(), purchaseValues(row, *id, serverRowReading(apply.now)), "upsertPurchase");
}

void upsertPurchaseItem(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertByIdOn(session, purchaseItemsTableInfo(), purchaseItemValues(row, *id, serverRowReading(apply.now)),
               "upsertPurchaseItem");
}

void upsertSupplier(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, suppliersTableInfo(), supplierValues(row, *id, serverRowReading(apply.now)), "upsertSupplier");
}

void upsertCustomer(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, customersTableInfo(), customerValues(row, *id, serverRowReading(apply.now)),
                           "upsertCustomer");
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& purchasingRules() {
  static const std::vector<ReplicaRule> rules = {
      commonRule<PurchasesDao::deletePurchaseOn, upsertPurchase>(EntityType::purchase),
      commonRule<PurchasesDao::deletePurchaseItemOn, upsertPurchaseItem>(EntityType::purchaseItem),
      tableRowRule<suppliersTableInfo, upsertSupplier>(EntityType::supplier),
      tableRowRule<customersTableInfo, upsertCustomer>(EntityType::customer),
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
