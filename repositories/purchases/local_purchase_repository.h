// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/purchases_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/purchases/purchase_repository.h"

namespace tarvex {

/// The purchases on this device's database. Recording is one transaction of
/// the DAO; once it has committed, the purchase as stored is handed to the
/// interceptor (a failed hand-over is logged, the write stays). Editing and
/// deleting ask the interceptor for an administrator before anything else and
/// commit with their hand-over (commitWithHandOver).
class LocalPurchaseRepository final : public PurchaseRepository {
 public:
  LocalPurchaseRepository(std::shared_ptr<PurchasesDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::string> createPurchase(std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                                   std::string userId, std::optional<std::string> workingTurnId) override;
  Task<void> updatePurchase(std::string id, std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                            std::string reason) override;
  Task<CommandResult> deleteById(std::string id, std::string reason) override;

  Task<std::optional<PurchaseWithItems>> getPurchaseWithItems(std::string id) override;
  Task<std::vector<Purchase>> getAll() override;
  Stream<std::vector<Purchase>> watchAll() override;
  Stream<std::vector<Purchase>> watchAllPurchases(PurchaseFilter filter) override;

 private:
  std::shared_ptr<PurchasesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
