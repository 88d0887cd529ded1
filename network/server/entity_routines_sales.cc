// SPDX-License-Identifier: MIT
// The plain writes of sales, sale lines, returns and return lines. A create
// and an update store the row as the sender states it (inserted when its id is
// new, written over the stored row otherwise) and move no stock; a delete goes
// through the DAO's worker-side delete, which undoes the document's effect on
// stock, returned quantities and totals.
#include <optional>
#include <stdexcept>
#include <string>

#include "core/values/column_value.h"
#include "data/daos/dao_rows.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/enums/return_reason.h"
#include "data/session/database_session.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/types/sale_tax_breakdown.h"
#include "network/server/command_data.h"
#include "network/server/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

template <class T>
ColumnValue<T> givenWhen(std::optional<T> value) {
  if (!value) return ColumnValue<T>::absent();
  return ColumnValue<T>(std::move(*value));
}

// "taxBreakdown" when the key is there: null clears it, an object replaces it.
ColumnValue<std::optional<SaleTaxBreakdown>> taxBreakdownWhenPresent(const Json& data) {
  if (!hasKey(data, "taxBreakdown")) return ColumnValue<std::optional<SaleTaxBreakdown>>::absent();
  const Json& value = data.at("taxBreakdown");
  if (value.is_null()) return std::optional<SaleTaxBreakdown>();
  if (!value.is_object()) {
    throw std::invalid_argument(std::string("\"taxBreakdown\" must be an object, not ") + value.type_name());
  }
  return std::optional<SaleTaxBreakdown>(SaleTaxBreakdown::fromJson(value));
}

void deleteLine(DatabaseSession& session, const TableInfo& table, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  deleteRows(session, table, "id = ?", key);
  session.noteWrites({std::string(table.sqlName)});
}

}  // namespace

// The discount type and value and the creation time are never written here: a
// new sale takes the table's defaults, a stored one keeps its own.
void sale(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    SalesDao::deleteSaleOn(session, op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  const SalesCompanion values{.id = *id,
                              .subtotal = numberOr(data, "subtotal", 0),
                              .discount = numberOr(data, "discount", 0),
                              .taxRate = numberOr(data, "taxRate", 0),
                              .taxAmount = numberOr(data, "taxAmount", 0),
                              .total = numberOr(data, "total", 0),
                              .paymentMethod = textOr(data, "paymentMethod", ""),
                              .amountPaid = numberOr(data, "amountPaid", 0),
                              .change = numberOr(data, "change", 0),
                              .evidence = optionalText(data, "evidence"),
                              .workingTurnId = requiredText(data, "workingTurnId"),
                              .currencyId = optionalText(data, "currencyId"),
                              .exchangeRate = numberOr(data, "exchangeRate", 1),
                              .customerId = optionalText(data, "customerId"),
                              .servedByUserId = optionalText(data, "servedByUserId"),
                              .returnedTotal = givenWhen(numberWhenPresent(data, "returnedTotal")),
                              .taxBreakdown = taxBreakdownWhenPresent(data)};
  upsertByIdOn(session, salesTableInfo(), values, "sale");
}

// The discount columns are never written here, nor the returned quantity
// when the sender leaves it out.
void saleItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) return deleteLine(session, saleItemsTableInfo(), op.entityId);
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  const SaleItemsCompanion values{.id = *id,
                                  .saleId = requiredText(data, "saleId"),
                                  .productId = std::optional<std::string>(requiredText(data, "productId")),
                                  .quantity = wholeNumberOr(data, "quantity", 0),
                                  .price = numberOr(data, "price", 0),
                                  .total = numberOr(data, "total", 0),
                                  .returnedQuantity = givenWhen(wholeNumberWhenPresent(data, "returnedQuantity"))};
  upsertByIdOn(session, saleItemsTableInfo(), values, "saleItem");
}

void saleReturn(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) {
    ReturnsDao::deleteSaleReturnOn(session, op.entityId);
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  const SaleReturnsCompanion values{.id = *id,
                                    .saleId = requiredText(data, "saleId"),
                                    .reason = enumNameOr(data, "reason", ReturnReason::other),
                                    .notes = optionalText(data, "notes"),
                                    .userId = requiredText(data, "userId"),
                                    .createdAt = strictDate(data, "createdAt"),
                                    .total = numberOr(data, "total", 0)};
  upsertByIdOn(session, saleReturnsTableInfo(), values, "saleReturn");
}

void saleReturnItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*) {
  if (op.type == OperationType::delete_) return deleteLine(session, saleReturnItemsTableInfo(), op.entityId);
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  const SaleReturnItemsCompanion values{.id = *id,
                                        .returnId = requiredText(data, "returnId"),
                                        .saleItemId = requiredText(data, "saleItemId"),
                                        .quantity = wholeNumberOr(data, "quantity", 0)};
  upsertByIdOn(session, saleReturnItemsTableInfo(), values, "saleReturnItem");
}

}  // namespace tarvex::entity_routines
