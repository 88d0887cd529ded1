// SPDX-License-Identifier: MIT
// The replica rules of sales, sale lines, returns and return lines. Rows are
// stored as the server states them and move no stock; the deletes of a sale
// and of a return run their DAO's delete, which undoes the document's effect
// on stock, returned quantities and totals (a stock increase always lands,
// whatever the stock).
#include <optional>
#include <string>

#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/session/database_session.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// Create or update: the given columns only, so a stored sale keeps its
// creation time, returned total and breakdown when their keys are missing.
void upsertSale(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  SalesCompanion values = saleValues(row, *id, serverRowReading(apply.now));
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
  SalesDao::upsertSaleItemOn(session, saleItemValues(row, *id, DataOrigin::server));
}

void upsertSaleReturn(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  ReturnsDao::upsertSaleReturnOn(session, saleReturnValues(row, *id, serverRowReading(apply.now)));
}

void upsertSaleReturnItem(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  ReturnsDao::upsertSaleReturnItemOn(session, saleReturnItemValues(row, *id, serverRowReading(apply.now)));
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& saleRules() {
  static const std::vector<ReplicaRule> rules = {
      commonRule<SalesDao::deleteSaleOn, upsertSale>(EntityType::sale),
      commonRule<SalesDao::deleteSaleItemOn, upsertSaleItem>(EntityType::saleItem),
      commonRule<ReturnsDao::deleteSaleReturnOn, upsertSaleReturn>(EntityType::saleReturn),
      commonRule<ReturnsDao::deleteSaleReturnItemOn, upsertSaleReturnItem>(EntityType::saleReturnItem),
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
