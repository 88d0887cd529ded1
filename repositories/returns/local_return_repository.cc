// SPDX-License-Identifier: MIT
#include "repositories/returns/local_return_repository.h"

#include <utility>

#include "core/l10n/refusal.h"
#include "core/utils/uuid.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/database/app_database.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

const TableSet kReturnWrites{"sale_returns", "sale_return_items", "sales", "sale_items", "products", "ingredients"};

// The return as its transaction stored it: what the hand-over carries.
struct StoredReturn {
  std::string id;
  double total = 0.0;
};

StoredReturn storeReturnOn(DatabaseSession& session, const NewReturn& request) {
  ReturnsDao::createReturnOn(session, request);
  const std::optional<SaleReturn> stored = rowByIdOn<SaleReturn>(session, saleReturnsTableInfo(), request.id);
  return {request.id, stored ? stored->total : 0.0};
}

// The lines as the other terminals apply them: product and recipe stock back.
std::vector<ReturnedLine> returnedLines(DatabaseSession& session, const std::vector<ReturnItemInput>& items) {
  std::vector<ReturnedLine> lines;
  for (const ReturnItemInput& item : items) {
    const std::optional<SaleItem> line = rowByIdOn<SaleItem>(session, saleItemsTableInfo(), item.saleItemId);
    lines.push_back({.saleItemId = item.saleItemId, .quantity = item.quantity,
                     .productId = line ? line->productId : std::nullopt});
  }
  return lines;
}

struct HandedReturn {
  StoredReturn stored;
  std::vector<ReturnedLine> lines;
};

}  // namespace

Task<std::string> LocalReturnRepository::createReturn(std::string saleId, std::vector<ReturnItemInput> items,
                                                      ReturnReason reason, std::optional<std::string> notes,
                                                      std::string userId, std::optional<std::string>) {
  if (items.empty()) throw Refusal(RefusalKind::nothingToReturn);
  const NewReturn request{.id = generateUuid(), .saleId = std::move(saleId), .items = std::move(items),
                          .reason = reason, .notes = std::move(notes), .userId = std::move(userId)};
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<HandedReturn>(
      interceptor, returns_->attachedDatabase(),
      [request](DatabaseSession& session) {
        HandedReturn done{.stored = storeReturnOn(session, request), .lines = {}};
        done.lines = returnedLines(session, request.items);
        return done;
      },
      [interceptor, request](const HandedReturn& done) {
        return interceptor->syncSaleReturn(done.lines, request.notes, request.reason, done.stored.id, request.saleId,
                                           done.stored.total, request.userId);
      },
      "Sale return", kReturnWrites);
  const HandedReturn done = co_await std::move(writing);
  co_return done.stored.id;
}

Task<CommandResult> LocalReturnRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  requiredReason(reason.value_or(""));
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, returns_->attachedDatabase(),
      [id](DatabaseSession& session) { return ReturnsDao::deleteSaleReturnOn(session, id); },
      [interceptor, id](const int& deleted) {
        return deleted > 0 ? interceptor->syncSaleReturnDelete(id) : nothingToHandOver();
      },
      "Return delete");
  const int deleted = co_await std::move(writing);
  if (deleted == 0) co_return CommandResult::failure(std::string(Refusal(RefusalKind::returnNotFound).what()));
  co_return CommandResult::localSuccess();
}

Task<std::vector<SaleReturn>> LocalReturnRepository::getAll() { return returns_->getAllReturns(); }

Task<std::optional<SaleReturn>> LocalReturnRepository::getById(std::string id) {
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
