// SPDX-License-Identifier: MIT
#include "repositories/purchases/local_purchase_repository.h"

#include <exception>
#include <string>
#include <utility>

#include "core/async/cancellation.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {
Task<std::string> LocalPurchaseRepository::createPurchase(std::vector<PurchaseItemInput> items,
                                                          std::optional<std::string> notes, std::string userId,
                                                          std::optional<std::string> workingTurnId) {
  PurchaseDetails details{
      .notes = std::move(notes), .supplierId = std::nullopt, .workingTurnId = std::move(workingTurnId)};
  std::string id = co_await dao_->createPurchase(std::move(items), std::move(userId), std::move(details));
  if (std::optional<PurchaseWithItems> stored = co_await dao_->getPurchaseWithItems(id)) {
    co_await handOverLogged(interceptor_->syncPurchase(std::move(stored->items), std::move(stored->purchase)),
                            std::string("LocalPurchaseRepository: ") + "new purchase");
  }
  co_return id;
}

Task<void> LocalPurchaseRepository::updatePurchase(std::string id, std::vector<PurchaseItemInput> items,
                                                   std::optional<std::string> notes, std::string reason) {
  interceptor_->requireAdmin();
  // The replaced lines come from the edit's own transaction, so the hand-over
  // names exactly what it replaced.
  std::vector<PurchaseItem> oldItems =
      co_await dao_->updatePurchase(id, std::move(items), std::move(notes), /*supplierId=*/std::nullopt);
  if (std::optional<PurchaseWithItems> stored = co_await dao_->getPurchaseWithItems(id)) {
    co_await handOverLogged(interceptor_->syncPurchaseUpdate(std::move(stored->items), std::move(oldItems),
                                                             std::move(stored->purchase), std::move(reason)),
                            std::string("LocalPurchaseRepository: ") + "purchase edit");
  }
}

Task<CommandResult> LocalPurchaseRepository::deleteById(std::string id) {
  interceptor_->requireAdmin();
  const int deleted = co_await dao_->deletePurchase(id);
  if (deleted > 0) {
    co_await handOverLogged(interceptor_->syncPurchaseDelete(id),
                            std::string("LocalPurchaseRepository: ") + "purchase deletion");
  }
  co_return CommandResult::localSuccess();
}

Task<std::optional<PurchaseWithItems>> LocalPurchaseRepository::getPurchaseWithItems(std::string id) {
  return dao_->getPurchaseWithItems(std::move(id));
}

Task<std::vector<Purchase>> LocalPurchaseRepository::getAll() { return dao_->getAllPurchases(); }

Stream<std::vector<Purchase>> LocalPurchaseRepository::watchAll() { return dao_->watchAllPurchases(); }

Stream<std::vector<Purchase>> LocalPurchaseRepository::watchAllPurchases(PurchaseFilter filter) {
  return dao_->watchAllPurchases(std::move(filter));
}

}  // namespace tarvex
