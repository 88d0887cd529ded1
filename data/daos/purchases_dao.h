// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/models/purchase_item_input.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// A purchase with its lines (in no defined order).
struct PurchaseWithItems {
  Purchase purchase;
  std::vector<PurchaseItem> items;

  bool operator==(const PurchaseWithItems&) const = default;
};

/// Which purchases a list shows; every given condition must hold.
struct PurchaseFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after
  std::optional<DateTime> endDate{};    ///< created_at at or before
  std::optional<std::string> userId{};
  /// id, notes or supplier id LIKE "%text%" (ASCII letters in either case); empty: no filter.
  std::string searchQuery{};
};

/// The optional columns of a new purchase.
struct PurchaseDetails {
  std::optional<std::string> notes{};
  std::optional<std::string> supplierId{};
  std::optional<std::string> workingTurnId{};
};

/// @brief The purchases of stock and their lines. Reached as
/// `AppDatabase::purchasesDao()`.
///
/// Recording, editing and deleting each run as one transaction (a savepoint
/// inside an open one) that also moves the stock of every line's target: a
/// purchase adds its quantities and sets the target's buying price; taking
/// quantities back out is guarded so that stock never goes below zero, and a
/// refusal throws Refusal "Stock insuficiente para revertir el
/// ingrediente <id>" (or "... el producto <id>") with nothing of the operation
/// left. Purchases write no stock-movement rows. Database and validation
/// errors pass through unchanged.
class PurchasesDao : public Dao {
 public:
  using Dao::Dao;

  /// The purchases that pass the filter, newest first; re-emitted after every
  /// change of purchases.
  Stream<std::vector<Purchase>> watchAllPurchases(PurchaseFilter filter = {});
  /// All purchases, newest first.
  Task<std::vector<Purchase>> getAllPurchases();
  Task<std::optional<Purchase>> getPurchaseById(std::string id);
  /// The purchase with its lines, or none when there is no such purchase.
  Task<std::optional<PurchaseWithItems>> getPurchaseWithItems(std::string purchaseId);
  Task<std::vector<PurchaseItem>> getPurchaseItems(std::string purchaseId);
  /// Every line of every purchase.
  Task<std::vector<PurchaseItem>> getAllPurchaseItems();
  /// The reads' worker-side forms, for a job that reads among statements of
  /// its own (the sync server's live queries); watchAllPurchasesOn is one
  /// value of watchAllPurchases.
  static std::vector<Purchase> watchAllPurchasesOn(DatabaseSession& session, const PurchaseFilter& filter);
  static std::vector<Purchase> getAllPurchasesOn(DatabaseSession& session);
  static std::optional<PurchaseWithItems> getPurchaseWithItemsOn(DatabaseSession& session,
                                                                 const std::string& purchaseId);
  static std::vector<PurchaseItem> getPurchaseItemsOn(DatabaseSession& session, const std::string& purchaseId);

  /// Records a purchase with a new id and total = sum of quantity x price:
  /// each line is stored, adds its quantity to its target's stock and sets the
  /// target's buying price (the last line's price wins when lines share a
  /// target). The new purchase id. A line, user or turn naming no row fails on
  /// the foreign key with nothing written.
  Task<std::string> createPurchase(std::vector<PurchaseItemInput> items, std::string userId,
                                   PurchaseDetails details = {});
  /// createPurchase's worker-side form, in a savepoint of its own, for a job
  /// that records a purchase among other writes; it notes the tables it writes.
  static std::string createPurchaseOn(DatabaseSession& session, const std::vector<PurchaseItemInput>& items,
                                      const std::string& userId, const PurchaseDetails& details = {});

  /// Replaces the purchase's lines and writes its supplier, notes (none
  /// clears them) and new total; its user, turn and creation time stay. Each
  /// target's stock moves by (new quantity - old quantity), lowered only when
  /// enough stock is there, and each target of a new line takes the buying
  /// price of its last new line. The lines it replaced, read in the same
  /// transaction.
  /// @throw Refusal "Stock insuficiente para revertir ..." when a
  ///        decrease would leave the stock negative; nothing changes.
  Task<std::vector<PurchaseItem>> updatePurchase(std::string id, std::vector<PurchaseItemInput> items, std::optional<std::string> notes,
                            std::optional<std::string> supplierId);
  /// updatePurchase's worker-side form, for a job that edits a purchase among
  /// other writes; it notes the tables it writes.
  static std::vector<PurchaseItem> updatePurchaseOn(DatabaseSession& session, const std::string& id,
                                                    const std::vector<PurchaseItemInput>& items,
                                                    const std::optional<std::string>& notes,
                                                    const std::optional<std::string>& supplierId);

  /// Takes every line's quantity back out of its target's stock (buying prices
  /// stay) and deletes the lines and the purchase; the purchases deleted (0 or 1).
  /// @throw Refusal "Stock insuficiente para revertir ..." when a
  ///        target has less stock than its line; nothing changes.
  Task<int> deletePurchase(std::string purchaseId);
  /// deletePurchase's worker-side form, for a job that deletes a purchase
  /// among other writes (the refusal then fails that whole job); it notes the
  /// tables it writes.
  static int deletePurchaseOn(DatabaseSession& session, const std::string& purchaseId);
  /// Takes the line's quantity back out of its target's stock and deletes it;
  /// the lines deleted (0 or 1). The purchase keeps its total.
  /// @throw Refusal "Stock insuficiente para revertir ..." as deletePurchase.
  Task<int> deletePurchaseItem(std::string itemId);
  /// deletePurchaseItem's worker-side form, as deletePurchaseOn.
  static int deletePurchaseItemOn(DatabaseSession& session, const std::string& itemId);
  /// The rules of a purchase line as another terminal states it: a given
  /// quantity must be a finite number above 0 and a given price a finite one
  /// not below 0 (what createPurchase and updatePurchase refuse too).
  /// @throw Refusal quantityNotPositive, priceNotValid.
  static void checkLineValues(const PurchaseItemsCompanion& values);

  /// Stores another terminal's purchase row as it is (insert when its id is
  /// new, else its given columns over the stored row), without stock effects.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertPurchase(PurchasesCompanion values);
  /// As upsertPurchase, for one purchase line.
  Task<void> upsertPurchaseItem(PurchaseItemsCompanion values);
};

}  // namespace tarvex
