// SPDX-License-Identifier: MIT
#include "repositories/returns/local_return_repository.h"

#include <utility>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/database/app_database.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// Records and deletes sale returns in the device's database and hands the stored result to the
// interceptor; reads go to the returns DAO. For a new return, createReturn fixes the id and packs
// the request, storeReturnOn writes it and reads the affected rows back in the same session, and
// stored_rows::newReturn turns that HandedReturn into changes. This table set accompanies only
// that write. Deleting needs an administrator and a reason, and hands over just the return's id.
const TableSet kReturnWrites{"sale_returns", "sale_return_items", "sales", "sale_items", "products", "ingredients"};

// The return as its transaction stored it, with the rows it changed: what
// the other terminals apply (product and recipe stock back, the sale lines
// and the sale as they stand now).
struct HandedReturn {
  SaleReturn stored;
  std::vector<stored_rows::StoredReturnLine> lines;
  std::optional<Sale> sale;
};

// The write comes first, so the sale and its lines read below already carry the return's effects.
// Reading them earlier would hand over the state before it.
HandedReturn storeReturnOn(DatabaseSession& session, const NewReturn& request) {
  ReturnsDao::createReturnOn(session, request);
  // If the row cannot be read back, the return is rebuilt from the request with the current time.
  // The argument of value_or is evaluated in either case.
  HandedReturn done{.stored = rowByIdOn<SaleReturn>(session, saleReturnsTableInfo(), request.id)
                                  .value_or(SaleReturn{.id = request.id,
                                                       .saleId = request.saleId,
                                                       .reason = request.reason,
                                                       .notes = request.notes,
                                                       .userId = request.userId,
                                                       .createdAt = session.stamps().now()}),
                    .lines = {},
                    .sale = SalesDao::getSaleByIdOn(session, request.saleId)};
  // One entry per requested item, in request order. Two items naming the same sale line, with
  // quantities 1 and 2, give two entries that each hold the same stored line.
  for (const ReturnItemInput& item : request.items) {
    std::optional<SaleItem> line = rowByIdOn<SaleItem>(session, saleItemsTableInfo(), item.saleItemId);
    // Braced initializers run in order, so productId is copied out of the line before the line is
    // moved into saleItem. Moving it any earlier would break that read.
    stored_rows::StoredReturnLine returned{
        .line = {.saleItemId = item.saleItemId, .quantity = item.quantity,
                 .productId = line ? line->productId : std::nullopt},
        .saleItem = std::move(line),
        .recipe = {}};
    // A sale line that was not found, or has no product, keeps an empty recipe.
    if (returned.line.productId) returned.recipe = ProductsDao::getIngredientsForProductOn(session, *returned.line.productId);
    done.lines.push_back(std::move(returned));
  }
  return done;
}

}  // namespace

Task<std::string> LocalReturnRepository::createReturn(std::string saleId, std::vector<ReturnItemInput> items,
                                                      ReturnReason reason, std::optional<std::string> notes,
                                                      std::string userId, std::optional<std::string>) {
  // Refused before an id is drawn or a transaction started, so an empty request leaves no trace.
  if (items.empty()) throw Refusal(RefusalKind::nothingToReturn);
  // The id is chosen here rather than by the DAO, so storeReturnOn can look up the stored row by
  // it.
  const NewReturn request{.id = returns_->attachedDatabase().stamps().newId(), .saleId = std::move(saleId), .items = std::move(items),
                          .reason = reason, .notes = std::move(notes), .userId = std::move(userId)};
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<HandedReturn>(
      interceptor, returns_->attachedDatabase(),
      [request](DatabaseSession& session) { return storeReturnOn(session, request); },
      [](const HandedReturn& done) { return stored_rows::newReturn(done.stored, done.lines, done.sale); },
      "Sale return", kReturnWrites);
  const HandedReturn done = co_await std::move(writing);
  co_return done.stored.id;
}

Task<CommandResult> LocalReturnRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  // A missing reason is checked as empty text. The check stands before the write, so a refusal
  // leaves the return in place.
  requiredReason(reason.value_or(""));
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, returns_->attachedDatabase(),
      [id](DatabaseSession& session) { return ReturnsDao::deleteSaleReturnOn(session, id); },
      [id](const int& deleted) { return deleted > 0 ? StoredChanges{storedDelete("saleReturn", id)} : StoredChanges{}; },
      "Return delete");
  const int deleted = co_await std::move(writing);
  // An unknown id is answered as an unsuccessful result carrying the refusal's text; it is not
  // thrown, unlike the checks above. Nothing was handed over in that case.
  if (deleted == 0) co_return CommandResult::failure(std::string(Refusal(RefusalKind::returnNotFound).what()));
  co_return CommandResult::localSuccess();
}

Task<std::vector<SaleReturn>> LocalReturnRepository::getAll() { return returns_->getAllReturns(); }

Task<std::optional<SaleReturn>> LocalReturnRepository::getById(std::string id) {
  // Loads the return together with its items and keeps only the return itself.
  std::optional<SaleReturnWithItems> found = co_await returns_->getReturnWithItems(std::move(id));
  if (!found) co_return std::nullopt;
  co_return std::move(found->saleReturn);
}

Stream<std::vector<SaleReturn>> LocalReturnRepository::watchAllReturns(ReturnFilter filter) {
  return returns_->watchAllReturns(std::move(filter));
}

Stream<ReturnsSummary> LocalReturnRepository::watchReturnsSummary(std::optional<DateTime> startDate,
                                                                  std::optional<DateTime> endDate) {
  return returns_->watchReturnsSummary(startDate, endDate);
}

}  // namespace tarvex
