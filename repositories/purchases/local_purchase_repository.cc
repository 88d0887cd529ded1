// SPDX-License-Identifier: MIT
#include "repositories/purchases/local_purchase_repository.h"

#include <exception>
#include <string>
#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
// Keeps purchases in the device's database: writes go through commitLocalWrite, reads pass
// straight to the DAO. Each write supplies one function that works on the session and a second
// that turns its result into the StoredChanges for the interceptor, so what is handed over comes
// from the write's own transaction. Recording reads the new purchase back by its id and answers
// that id, or an empty string when nothing was read back. Editing and deleting ask for an
// administrator before they build their write.
Task<std::string> LocalPurchaseRepository::createPurchase(std::vector<PurchaseItemInput> items,
                                                          std::optional<std::string> notes, std::string userId,
                                                          std::optional<std::string> workingTurnId) {
  PurchaseDetails details{
      .notes = std::move(notes), .supplierId = std::nullopt, .workingTurnId = std::move(workingTurnId)};
  // Members are read only before the co_await; after it the coroutine works with its own locals.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<PurchaseWithItems>>(
      interceptor, dao_->attachedDatabase(),
      [items = std::move(items), userId = std::move(userId), details = std::move(details)](DatabaseSession& session) {
        const std::string id = PurchasesDao::createPurchaseOn(session, items, userId, details);
        return PurchasesDao::getPurchaseWithItemsOn(session, id);
      },
      [](const std::optional<PurchaseWithItems>& stored) {
        return stored ? stored_rows::newPurchase(stored->purchase, stored->items) : StoredChanges{};
      },
      "New purchase");
  const std::optional<PurchaseWithItems> stored = co_await std::move(writing);
  co_return stored ? stored->purchase.id : std::string();
}

Task<void> LocalPurchaseRepository::updatePurchase(std::string id, std::vector<PurchaseItemInput> items,
                                                   std::optional<std::string> notes, std::string reason) {
  interceptor_->requireAdmin();
  struct Edited {
    std::vector<PurchaseItem> oldItems;
    std::optional<PurchaseWithItems> stored;
  };
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The replaced lines come from the edit's own transaction, so the hand-over
  // names exactly what it replaced.
  auto writing = commitLocalWrite<Edited>(
      interceptor, dao_->attachedDatabase(),
      [id, items = std::move(items), notes = std::move(notes)](DatabaseSession& session) {
        // A correction changes lines and notes only: the supplier stays.
        std::optional<std::string> supplierId;
        // updatePurchaseOn takes the supplier as an argument, so the current one is read first, in
        // the same session, and passed back in. For an unknown id it stays empty.
        if (auto before = PurchasesDao::getPurchaseWithItemsOn(session, id)) supplierId = before->purchase.supplierId;
        Edited edited;
        // The update returns the lines it replaced, and the read after it gives the new ones.
        // Swapping the two would hand over the old lines as the new state.
        edited.oldItems = PurchasesDao::updatePurchaseOn(session, id, items, notes, supplierId);
        edited.stored = PurchasesDao::getPurchaseWithItemsOn(session, id);
        return edited;
      },
      [reason](const Edited& edited) {
        // With no stored purchase after the edit there is nothing to describe, so the change set
        // is empty.
        return edited.stored
                   ? stored_rows::editedPurchase(edited.stored->purchase, edited.stored->items, edited.oldItems, reason)
                   : StoredChanges{};
      },
      "Purchase edit");
  co_await std::move(writing);
}

Task<CommandResult> LocalPurchaseRepository::deleteById(std::string id, std::string reason) {
  interceptor_->requireAdmin();
  // Runs after the administrator check, so that refusal wins when both apply. The value returned
  // here, not the caller's text, is what goes into the hand-over.
  reason = requiredReason(reason);
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, dao_->attachedDatabase(),
      [id](DatabaseSession& session) { return PurchasesDao::deletePurchaseOn(session, id); },
      [id, reason](const int& deleted) {
        // The DAO's count decides: 0 deleted rows hand over nothing, 1 hands over one delete with
        // its reason.
        return deleted > 0 ? StoredChanges{storedDelete("purchase", id, reason)} : StoredChanges{};
      },
      "Purchase deletion");
  co_await std::move(writing);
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
