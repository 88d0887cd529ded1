// SPDX-License-Identifier: MIT
// The replica rules of sales, sale lines, returns and return lines. Rows are
// stored as the server states them and move no stock; the deletes of a sale
// and of a return run their DAO's delete, which undoes the document's effect
// on stock, returned quantities and totals (a stock increase always lands,
// whatever the stock).
#include <optional>
#include <stdexcept>
#include <string>

#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/enums/return_reason.h"
#include "data/session/database_session.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/types/sale_tax_breakdown.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// "taxBreakdown" when the key is there: null clears it, an object replaces it.
ColumnValue<std::optional<SaleTaxBreakdown>> taxBreakdownWhenPresent(const Json& row) {
  if (!hasKey(row, "taxBreakdown")) return ColumnValue<std::optional<SaleTaxBreakdown>>::absent();
  const Json& value = row.at("taxBreakdown");
  if (value.is_null()) return std::optional<SaleTaxBreakdown>();
  if (!value.is_object()) {
    throw std::invalid_argument(std::string("\"taxBreakdown\" must be an object, not ") + value.type_name());
  }
  return std::optional<SaleTaxBreakdown>(SaleTaxBreakdown::fromJson(value));
}

// Create or update: the given columns only, so a stored sale keeps its
// creation time, returned total and breakdown when their keys are missing.
void upsertSale(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  SalesCompanion values{.id = *id,
                        .subtotal = numberOr(row, "subtotal", 0),
                        .discount = numberOr(row, "discount", 0),
                        .discountType = optionalText(row, "discountType"),
                        .discountValue = numberOr(row, "discountValue", 0),
                        .taxRate = numberOr(row, "taxRate", 0),
                        .taxAmount = numberOr(row, "taxAmount", 0),
                        .total = numberOr(row, "total", 0),
                        .paymentMethod = textOr(row, "paymentMethod", ""),
                        .amountPaid = numberOr(row, "amountPaid", 0),
                        .change = numberOr(row, "change", 0),
                        .evidence = optionalText(row, "evidence"),
                        .createdAt = createdAtGiven(row, apply.now),
                        .workingTurnId = requiredText(row, "workingTurnId"),
                        .currencyId = optionalText(row, "currencyId"),
                        .exchangeRate = numberOr(row, "exchangeRate", 1),
                        .customerId = optionalText(row, "customerId"),
                        .servedByUserId = optionalText(row, "servedByUserId"),
                        .returnedTotal = givenWhen(numberWhenPresent(row, "returnedTotal")),
                        .taxBreakdown = taxBreakdownWhenPresent(row)};
  if (SalesDao::getSaleByIdOn(session, *id)) {
    SalesDao::updateSaleOn(session, std::move(values));
  } else {
    SalesDao::insertSaleOn(session, std::move(values));
  }
}

// The product is optional: the line of a product deleted on the server
// keeps its sale with no product, as the server holds it.
void upsertSaleItem(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const SaleItemsCompanion values{.id = *id,
                                  .saleId = requiredText(row, "saleId"),
                                  .productId = optionalText(row, "productId"),
                                  .quantity = wholeNumberOr(row, "quantity", 0),
                                  .price = numberOr(row, "price", 0),
                                  .total = numberOr(row, "total", 0),
                                  .discountType = optionalText(row, "discountType"),
                                  .discountValue = numberOr(row, "discountValue", 0),
                                  .discountAmount = numberOr(row, "discountAmount", 0),
                                  .returnedQuantity = givenWhen(wholeNumberWhenPresent(row, "returnedQuantity"))};
  SalesDao::upsertSaleItemOn(session, values);
}

void upsertSaleReturn(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const SaleReturnsCompanion values{.id = *id,
                                    .saleId = requiredText(row, "saleId"),
                                    .reason = enumParsedOr(row, "reason", ReturnReason::other, returnReasonFromDbValue),
                                    .notes = optionalText(row, "notes"),
                                    .userId = requiredText(row, "userId"),
                                    .createdAt = syncDateOr(row, "createdAt", apply.now),
                                    .total = numberOr(row, "total", 0)};
  ReturnsDao::upsertSaleReturnOn(session, values);
}

void upsertSaleReturnItem(DatabaseSession& session, const Json& row, const ReplicaApply&) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  const SaleReturnItemsCompanion values{.id = *id,
                                        .returnId = requiredText(row, "returnId"),
                                        .saleItemId = requiredText(row, "saleItemId"),
                                        .quantity = wholeNumberOr(row, "quantity", 0)};
  ReturnsDao::upsertSaleReturnItemOn(session, values);
}

void applySale(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply, [](DatabaseSession& s, const std::string& id) { SalesDao::deleteSaleOn(s, id); },
      upsertSale);
}

void applySaleItem(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply, [](DatabaseSession& s, const std::string& id) { SalesDao::deleteSaleItemOn(s, id); },
      upsertSaleItem);
}

void applySaleReturn(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply, [](DatabaseSession& s, const std::string& id) { ReturnsDao::deleteSaleReturnOn(s, id); },
      upsertSaleReturn);
}

void applySaleReturnItem(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  applyCommonChange(
      session, op, apply,
      [](DatabaseSession& s, const std::string& id) { ReturnsDao::deleteSaleReturnItemOn(s, id); },
      upsertSaleReturnItem);
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& saleRules() {
  static const std::vector<ReplicaRule> rules = {
      {EntityType::sale, applySale, upsertSale},
      {EntityType::saleItem, applySaleItem, upsertSaleItem},
      {EntityType::saleReturn, applySaleReturn, upsertSaleReturn},
      {EntityType::saleReturnItem, applySaleReturnItem, upsertSaleReturnItem},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
