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
  const PurchasesCompanion values{.id = *id,
                                  .supplierId = optionalText(row, "supplierId"),
                                  .total = numberOr(row, "total", 0),
                                  .notes = optionalText(row, "notes"),
                                  .userId = requiredText(row, "userId"),
                                  .workingTurnId = optionalText(row, "workingTurnId"),
                                  .createdAt = syncDateOr(row, "createdAt", apply.now)};
  upsertByIdOn(session, purchasesTableInfo(), values, "upsertPurchase");
}

void applyPurchase(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply, [](DatabaseSession& s, const std::string& id) { PurchasesDao::deletePurchaseOn(s, id); },
      upsertPurchase);
}

void upsertPurchaseItem(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const PurchaseItemsCompanion values{.id = *id,
                                      .purchaseId = requiredText(row, "purchaseId"),
                                      .ingredientId = optionalText(row, "ingredientId"),
                                      .productId = optionalText(row, "productId"),
                                      .quantity = numberOr(row, "quantity", 0),
                                      .unitaryPriceBuy = numberOr(row, "unitaryPriceBuy", 0),
                                      .total = numberOr(row, "total", 0)};
  upsertByIdOn(session, purchaseItemsTableInfo(), values, "upsertPurchaseItem");
}

void applyPurchaseItem(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply,
      [](DatabaseSession& s, const std::string& id) { PurchasesDao::deletePurchaseItemOn(s, id); },
      upsertPurchaseItem);
}

void upsertSupplier(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const SuppliersCompanion values{.id = *id,
                                  .name = requiredText(row, "name"),
                                  .contact = optionalText(row, "contact"),
                                  .phone = optionalText(row, "phone"),
                                  .email = optionalText(row, "email"),
                                  .address = optionalText(row, "address"),
                                  .notes = optionalText(row, "notes"),
                                  .updatedAt = std::optional<DateTime>(apply.now)};
  upsertGivenColumnsByIdOn(session, suppliersTableInfo(), values, "upsertSupplier");
}

void applySupplier(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply,
      [](DatabaseSession& s, const std::string& id) { deleteByIdOn(s, suppliersTableInfo(), id); }, upsertSupplier);
}

void upsertCustomer(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const CustomersCompanion values{.id = *id,
                                  .name = requiredText(row, "name"),
                                  .phone = optionalText(row, "phone"),
                                  .email = optionalText(row, "email"),
                                  .address = optionalText(row, "address"),
                                  .notes = optionalText(row, "notes"),
                                  .defaultDiscountType = optionalText(row, "defaultDiscountType"),
                                  .defaultDiscountValue = numberOr(row, "defaultDiscountValue", 0),
                                  .createdAt = createdAtGiven(row, apply.now),
                                  .updatedAt = std::optional<DateTime>(apply.now)};
  upsertGivenColumnsByIdOn(session, customersTableInfo(), values, "upsertCustomer");
}

void applyCustomer(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply,
      [](DatabaseSession& s, const std::string& id) { deleteByIdOn(s, customersTableInfo(), id); }, upsertCustomer);
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& purchasingRules() {
  static const std::vector<ReplicaRule> rules = {
      {EntityType::purchase, applyPurchase, upsertPurchase},
      {EntityType::purchaseItem, applyPurchaseItem, upsertPurchaseItem},
      {EntityType::supplier, applySupplier, upsertSupplier},
      {EntityType::customer, applyCustomer, upsertCustomer},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
