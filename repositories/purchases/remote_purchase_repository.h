// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/purchases/purchase_repository.h"

namespace tarvex {

/// The server's purchases. Recording and editing are the server's custom
/// actions "createPurchase" and "updatePurchase", so the stock moves there in
/// the same transaction; deleting is the plain delete, which the server takes
/// only from an administrator with a reason.
class RemotePurchaseRepository final : public PurchaseRepository, private BaseRemoteRepository<Purchase> {
 public:
  explicit RemotePurchaseRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "purchase") {}

  /// @throw std::runtime_error with the server's text (or "createPurchase
  ///        failed") when the command fails or names no purchase
  Task<std::string> createPurchase(std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                                   std::string userId, std::optional<std::string> workingTurnId) override;
  /// The reason travels as the justification of the protected edit.
  /// @throw std::runtime_error with the server's text (or "updatePurchase failed")
  Task<void> updatePurchase(std::string id, std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                            std::string reason) override;
  /// A refusal (no administrator, a blank reason, too little stock) is an
  /// unsuccessful result.
  Task<CommandResult> deleteById(std::string id, std::string reason) override {
    return remove(std::move(id), std::move(reason));
  }

  Task<std::optional<PurchaseWithItems>> getPurchaseWithItems(std::string id) override;
  Task<std::vector<Purchase>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Purchase>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<Purchase>> watchAllPurchases(PurchaseFilter filter) override;
};

}  // namespace tarvex
