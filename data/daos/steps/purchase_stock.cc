// SPDX-License-Identifier: MIT
#include "data/daos/steps/purchase_stock.h"

#include <algorithm>

#include "data/daos/steps/entity_stock.h"
#include "data/session/database_session.h"

namespace tarvex {
namespace {

// Applies purchases to the stock and buying price of products and ingredients. A new purchase adds
// to its target, a reverted one subtracts through the guarded delta, and an edited one nets the
// old lines against the new items, so that each target gets at most one UPDATE. A decrease that
// changes no row becomes this refusal; updates made earlier in the same call are not undone here.
Refusal insufficientStockToRevert(const PurchaseStockTarget& target) {
  return Refusal(target.type == StockEntityType::ingredient ? RefusalKind::insufficientIngredientStockToRevert
                                                            : RefusalKind::insufficientProductStockToRevert,
                 {target.id});
}

// Sums per target id, in order of first appearance.
struct TargetSum {
  std::string id;
  double quantity = 0.0;
  std::optional<double> lastPrice{};  // of the last item, for the new items only
};

// Lines of the other type and lines without a target are left out. The sums are keyed by id alone,
// which is why the two types must never share one list.
std::vector<TargetSum> sumsOf(const std::vector<PurchaseItemInput>& lines, StockEntityType type) {
  std::vector<TargetSum> sums;
  for (const PurchaseItemInput& line : lines) {
    const auto target = purchaseStockTarget(line.ingredientId, line.productId);
    if (!target || target->type != type) continue;
    auto found = std::find_if(sums.begin(), sums.end(), [&](const TargetSum& s) { return s.id == target->id; });
    // Inserting may move the elements, so found is taken anew from the insertion's result.
    if (found == sums.end()) found = sums.insert(sums.end(), TargetSum{target->id, 0.0, std::nullopt});
    found->quantity += line.quantity;
    // Each line overwrites the price: 2 at 5.0 and then 3 at 6.0 for one target give quantity 5
    // and price 6.0. It is filled for old lines too, but rebalance reads it only from the new
    // items.
    found->lastPrice = line.unitaryPriceBuy;
  }
  return sums;
}

// The result points into the vector and holds only while that is unchanged; null means the id is
// not among the sums.
const TargetSum* findSum(const std::vector<TargetSum>& sums, const std::string& id) {
  for (const TargetSum& sum : sums) {
    if (sum.id == id) return &sum;
  }
  return nullptr;
}

// The delta with the buying price in the same statement, guarded like
// applyEntityStockDelta: only a decrease must leave the stock at 0 or above.
bool applyDeltaWithPrice(DatabaseSession& session, const PurchaseStockTarget& target, double delta, double price,
                         std::int64_t now) {
  std::string sql = "UPDATE " + std::string(stockTableName(target.type));
  // Without a net change only the price and the timestamp are written, with no condition on the
  // stock.
  if (delta == 0.0) {
    const sqlite::SqlValue args[] = {price, now, target.id};
    return session.execute(sql + " SET unitary_price_buy = ?, updated_at = ? WHERE id = ?", args) > 0;
  }
  sql += " SET stock = stock + ?, unitary_price_buy = ?, updated_at = ? WHERE id = ?";
  if (delta > 0.0) {
    const sqlite::SqlValue args[] = {delta, price, now, target.id};
    return session.execute(sql, args) > 0;
  }
  // The values follow the order of the placeholders; the guard appended at the end needs the delta
  // a second time.
  const sqlite::SqlValue args[] = {delta, price, now, target.id, delta};
  return session.execute(sql + " AND stock + ? >= 0", args) > 0;
}

void applyDelta(DatabaseSession& session, const PurchaseStockTarget& target, double delta,
                std::optional<double> price, std::int64_t now) {
  // Nothing to write for an old target whose lines sum to 0 and which the new items no longer
  // have.
  if (delta == 0.0 && !price) return;
  // Without a price the shared delta stamps the row with the session's time rather than with
  // `now`.
  const bool changed = price ? applyDeltaWithPrice(session, target, delta, *price, now)
                             : applyEntityStockDelta(session, target.type, target.id, delta);
  // Only a decrease is refused; an increase or a mere price change for a row that does not exist
  // passes silently.
  if (!changed && delta < 0.0) throw insufficientStockToRevert(target);
}

void rebalance(DatabaseSession& session, const std::vector<PurchaseItemInput>& oldLines,
               const std::vector<PurchaseItemInput>& newItems, StockEntityType type, std::int64_t now) {
  const std::vector<TargetSum> before = sumsOf(oldLines, type);
  const std::vector<TargetSum> after = sumsOf(newItems, type);
  for (const TargetSum& old : before) {
    const TargetSum* next = findSum(after, old.id);
    // Old 5 and new 3 give -2 with the new price; old 5 and no new item give -5 and leave the
    // buying price as it was.
    applyDelta(session, {type, old.id}, (next ? next->quantity : 0.0) - old.quantity,
               next ? next->lastPrice : std::nullopt, now);
  }
  for (const TargetSum& added : after) {
    // Targets in both lists were netted in the first loop; adding them here would count their new
    // quantity twice.
    if (findSum(before, added.id) == nullptr) {
      applyDelta(session, {type, added.id}, added.quantity, added.lastPrice, now);
    }
  }
}

}  // namespace

std::optional<PurchaseStockTarget> purchaseStockTarget(const std::optional<std::string>& ingredientId,
                                                       const std::optional<std::string>& productId) {
  if (ingredientId) return PurchaseStockTarget{StockEntityType::ingredient, *ingredientId};
  if (productId) return PurchaseStockTarget{StockEntityType::product, *productId};
  return std::nullopt;
}

void addPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity, double price,
                       std::int64_t now) {
  const sqlite::SqlValue args[] = {quantity, price, now, target.id};
  session.execute("UPDATE " + std::string(stockTableName(target.type)) +
                      " SET stock = stock + ?, unitary_price_buy = ?, updated_at = ? WHERE id = ?",
                  args);
}

void revertPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity) {
  if (!applyEntityStockDelta(session, target.type, target.id, -quantity)) throw insufficientStockToRevert(target);
}

void rebalancePurchasedStock(DatabaseSession& session, const std::vector<PurchaseItemInput>& oldLines,
                             const std::vector<PurchaseItemInput>& newItems, std::int64_t now) {
  rebalance(session, oldLines, newItems, StockEntityType::ingredient, now);
  rebalance(session, oldLines, newItems, StockEntityType::product, now);
}

}  // namespace tarvex
