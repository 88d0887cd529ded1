// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/purchases_dao.h"
#include "data/models/purchase_item_input.h"
#include "data/tables/purchases.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The purchases of products and ingredients. Recording one raises the stock
/// of what was bought and sets its buying price; editing or deleting one
/// (administrators only) corrects the stock. Purchases recorded here never
/// name a supplier.
class PurchaseRepository {
 public:
  virtual ~PurchaseRepository() = default;

  /// Records the purchase; its id.
  virtual Task<std::string> createPurchase(std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                                           std::string userId, std::optional<std::string> workingTurnId) = 0;
  /// Replaces the purchase's lines and notes (its supplier, user, turn and
  /// date stay); `reason` says why.
  /// @throw Refusal protectedRecordsAdminOnly
  virtual Task<void> updatePurchase(std::string id, std::vector<PurchaseItemInput> items,
                                    std::optional<std::string> notes, std::string reason) = 0;
  /// Takes the purchase's quantities back out of stock and deletes it;
  /// `reason` says why.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then the refusal "Motivo obligatorio" for a blank reason
  virtual Task<CommandResult> deleteById(std::string id, std::string reason) = 0;

  virtual Task<std::optional<PurchaseWithItems>> getPurchaseWithItems(std::string id) = 0;
  /// Every purchase, newest first.
  virtual Task<std::vector<Purchase>> getAll() = 0;
  /// Every purchase, newest first, again after every change.
  virtual Stream<std::vector<Purchase>> watchAll() = 0;
  /// The purchases that pass the filter, newest first.
  virtual Stream<std::vector<Purchase>> watchAllPurchases(PurchaseFilter filter) = 0;
};

}  // namespace tarvex
