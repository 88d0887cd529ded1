// SPDX-License-Identifier: MIT
#include "data/daos/pre_sales_dao.h"

#include <stdexcept>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/enums/enum_support.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

// A cart may have several active rows; LIMIT 1 keeps singleRowAs from seeing more than one. When
// two share a created_at, the higher rowid wins, which is normally the row stored later.
std::optional<PreSale> activeOfCart(DatabaseSession& session, const std::string& cartInstanceId) {
  const sqlite::SqlValue args[] = {cartInstanceId};
  return singleRowAs<PreSale>(session.select(
      "SELECT * FROM pre_sales WHERE cart_instance_id = ? AND status = 'active' "
      "ORDER BY created_at DESC, rowid DESC LIMIT 1",
      args));
}

std::optional<PreSale> preSaleById(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  return singleRowAs<PreSale>(session.select("SELECT * FROM pre_sales WHERE id = ?", args));
}

// The unforced check of a change away from active.
void requireActive(DatabaseSession& session, const std::string& id, RefusalKind refusal) {
  const std::optional<PreSale> preSale = preSaleById(session, id);
  if (!preSale) throw Refusal(RefusalKind::preSaleNotFound, {id});
  // The caller picks the refusal, so paying and cancelling share this check but report their own
  // message, filled with the status found.
  if (preSale->status != PreSaleStatus::active) throw Refusal(refusal, {std::string(enumName(preSale->status))});
}

// Takes the values by copy to stamp updated_at on them. Columns left absent are not touched, and
// an id without a row updates nothing and raises no error, which is how a forced call or a reset
// on an unknown id ends.
void writeStatus(DatabaseSession& session, const std::string& id, PreSalesCompanion values) {
  values.updatedAt = std::optional<DateTime>(session.stamps().now());
  const ColumnValues columns = values.toColumns();
  checkIntegrity(preSalesTableInfo(), columns, false, [&values] { return values.toString(); });
  const sqlite::SqlValue where[] = {id};
  updateRows(session, preSalesTableInfo(), columns, "id = ?", where);
}

}  // namespace

std::string PreSalesDao::createPreSaleOn(DatabaseSession& session, const std::optional<std::string>& cartInstanceId,
                                         const CreatePreSaleOptions& options) {
  // Makes repeated calls for an open cart answer the same id. A given id, a missing cart or a
  // status other than active skips the lookup and goes on to insert.
  if (!options.id && cartInstanceId && options.status == PreSaleStatus::active) {
    if (auto existing = activeOfCart(session, *cartInstanceId)) return existing->id;
  }
  std::string id = options.id ? *options.id : session.stamps().newId();
  const PreSalesCompanion values = PreSalesCompanion::insert(
      options.status, {.id = id, .cartInstanceId = cartInstanceId, .saleId = options.saleId,
                       .createdAt = session.stamps().now()});
  const ColumnValues columns = values.toColumns();
  checkIntegrity(preSalesTableInfo(), columns, true, [&values] { return values.toString(); });
  insertRow(session, preSalesTableInfo(), columns);
  return id;
}

Task<std::string> PreSalesDao::createPreSale(std::optional<std::string> cartInstanceId,
                                             CreatePreSaleOptions options) {
  // The lookup and the insert share one job, so the answer of the lookup still holds when the row
  // is inserted.
  auto job = [cartInstanceId = std::move(cartInstanceId), options = std::move(options)](DatabaseSession& session) {
    return createPreSaleOn(session, cartInstanceId, options);
  };
  auto create = db().run({"pre_sales"}, std::move(job));
  co_return co_await std::move(create);
}

Task<std::optional<PreSale>> PreSalesDao::getPreSaleByCartInstanceId(std::string cartInstanceId) {
  return runForKey(std::move(cartInstanceId), getPreSaleByCartInstanceIdOn);
}

std::optional<PreSale> PreSalesDao::getPreSaleByCartInstanceIdOn(DatabaseSession& session,
                                                                 const std::string& cartInstanceId) {
  return activeOfCart(session, cartInstanceId);
}

std::optional<PreSale> PreSalesDao::selectPreSaleOn(DatabaseSession& session, const std::string& id) {
  return preSaleById(session, id);
}

Task<std::optional<PreSale>> PreSalesDao::getPreSaleById(std::string id) {
  return runForKey(std::move(id), preSaleById);
}

void PreSalesDao::markAsPaidOn(DatabaseSession& session, const std::string& id, const std::string& saleId,
                               bool force) {
  // With force the row is not even read, so a cancelled pre-sale can become paid.
  if (!force) requireActive(session, id, RefusalKind::preSaleNotPayable);
  writeStatus(session, id, {.saleId = std::optional<std::string>(saleId), .status = PreSaleStatus::paid});
}

Task<void> PreSalesDao::markAsPaid(std::string id, std::string saleId, bool force) {
  auto job = [id = std::move(id), saleId = std::move(saleId), force](DatabaseSession& session) {
    markAsPaidOn(session, id, saleId, force);
  };
  // The status check and the update form one transaction, so the pre-sale cannot leave active
  // between them.
  auto transaction = db().runInTransaction({"pre_sales"}, std::move(job));
  co_await std::move(transaction);
}

void PreSalesDao::markAsCancelledOn(DatabaseSession& session, const std::string& id, bool force) {
  if (!force) requireActive(session, id, RefusalKind::preSaleNotCancellable);
  // The sale id is left absent here, which keeps the stored one.
  writeStatus(session, id, {.status = PreSaleStatus::cancelled});
}

Task<void> PreSalesDao::markAsCancelled(std::string id, bool force) {
  auto job = [id = std::move(id), force](DatabaseSession& session) { markAsCancelledOn(session, id, force); };
  auto transaction = db().runInTransaction({"pre_sales"}, std::move(job));
  co_await std::move(transaction);
}

void PreSalesDao::resetToActiveOn(DatabaseSession& session, const std::string& id) {
  // The sale id is present but holds an empty optional, which writes NULL; leaving it out would
  // keep the old sale. created_at does not change, so if a cart's 10:00 pre-sale is reset while
  // one from 11:00 is active, activeOfCart still answers the 11:00 one.
  writeStatus(session, id, {.saleId = std::optional<std::string>(), .status = PreSaleStatus::active});
}

Task<void> PreSalesDao::resetToActive(std::string id) {
  auto job = [id = std::move(id)](DatabaseSession& session) { resetToActiveOn(session, id); };
  // A plain run is enough, since the reset reads nothing first and makes a single update.
  auto reset = db().run({"pre_sales"}, std::move(job));
  co_await std::move(reset);
}

}  // namespace tarvex
