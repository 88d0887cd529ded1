// SPDX-License-Identifier: MIT
#include "repositories/returns/local_return_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {

Task<std::string> LocalReturnRepository::createReturn(std::string saleId, std::vector<ReturnItemInput> items,
                                                      ReturnReason reason, std::optional<std::string> notes,
                                                      std::string userId) {
  return returns_->createReturn(std::move(saleId), std::move(items), reason, std::move(notes), std::move(userId));
}

Task<CommandResult> LocalReturnRepository::deleteById(std::string id, std::optional<std::string>) {
  interceptor_->requireAdmin();
  co_await returns_->deleteSaleReturn(id);
  co_await handOverLogged(interceptor_->syncSaleReturnDelete(id), "Return delete");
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
