// SPDX-License-Identifier: MIT
#include "data/daos/purchase_stock.h"

#include <algorithm>
#include <stdexcept>

#include "data/database/database_session.h"

namespace tarvex {
namespace {

// Moves the stock and buying price of ingredients and products as purchases are added, reverted or
// edited. A purchase line is resolved to one target row, an ingredient or a product, and that
// choice picks the table to update. An edit sums the old and the new lines per target and writes
// only the net change. A decrease that would go below zero throws, and statements already run stay
// unless the caller's transaction undoes them.
std::string tableOf(bool ingredient) { return ingredient ? "ingredients" : "products"; }

std::runtime_error insufficientStock(bool ingredient, const std::string& id) {
  return std::runtime_error(std::string(ingredient ? "Stock insuficiente para revertir el ingrediente "
                                                   : "Stock insuficiente para revertir el producto ") +
                            id);
}

// Sums per target id, in order of first appearance.
struct TargetSum {
  std::string id;
  double quantity = 0.0;
  std::optional<double> lastPrice{};  // of the last item, for the new items only
};

std::vector<TargetSum> sumsOf(const std::vector<PurchaseItemInput>& lines, bool ingredients) {
  std::vector<TargetSum> sums;
  for (const PurchaseItemInput& line : lines) {
    const auto target = purchaseStockTarget(line.ingredientId, line.productId);
    if (!target || target->ingredient != ingredients) continue;
    auto found = std::find_if(sums.begin(), sums.end(), [&](const TargetSum& s) { return s.id == target->id; });
    if (found == sums.end()) found = sums.insert(sums.end(), TargetSum{target->id});
    found->quantity += line.quantity;
    // The last line's price wins while quantities add up: 2 at 5.0 and then 3 at 6.0 for one id
    // give quantity 5 and price 6.0.
    found->lastPrice = line.unitaryPriceBuy;
  }
  return sums;
}

const TargetSum* findSum(const std::vector<TargetSum>& sums, const std::string& id) {
  for (const TargetSum& sum : sums) {
    if (sum.id == id) return &sum;
  }
  return nullptr;
}

void applyDelta(DatabaseSession& session, bool ingredient, const std::string& id, double delta,
                std::optional<double> price, std::int64_t now) {
  if (delta == 0.0 && !price) return;
  std::string sql = "UPDATE " + tableOf(ingredient);
  std::vector<sqlite::SqlValue> args;
  if (delta == 0.0) {
    sql += " SET unitary_price_buy = ?, updated_at = ? WHERE id = ?";
    args = {*price, now, id};
    session.execute(sql, args);
    return;
  }
  sql += " SET stock = stock + ?, ";
  args.emplace_back(delta);
  if (price) {
    sql += "unitary_price_buy = ?, ";
    args.emplace_back(*price);
  }
  sql += "updated_at = ? WHERE id = ?";
  args.emplace_back(now);
  args.emplace_back(id);
  if (delta > 0.0) {
    session.execute(sql, args);
    return;
  }
  // Only a decrease is guarded, so an increase lands even on a stock below zero. No row changed
  // means too little stock or no such id, and both throw.
  sql += " AND stock + ? >= 0";
  args.emplace_back(delta);
  if (session.execute(sql, args) == 0) throw insufficientStock(ingredient, id);
}

void rebalance(DatabaseSession& session, const std::vector<PurchaseItemInput>& oldLines,
               const std::vector<PurchaseItemInput>& newItems, bool ingredients, std::int64_t now) {
  const std::vector<TargetSum> before = sumsOf(oldLines, ingredients);
  const std::vector<TargetSum> after = sumsOf(newItems, ingredients);
  // Going from 10 to 4 of one id gives a delta of -6 and needs only 6 in stock, where reverting 10
  // before adding 4 would need all 10. A target dropped from the new items counts as 0 there, so
  // its whole quantity is taken back and its price is left alone.
  for (const TargetSum& old : before) {
    const TargetSum* next = findSum(after, old.id);
    applyDelta(session, ingredients, old.id, (next ? next->quantity : 0.0) - old.quantity,
               next ? next->lastPrice : std::nullopt, now);
  }
  for (const TargetSum& added : after) {
    if (findSum(before, added.id) == nullptr) {
      applyDelta(session, ingredients, added.id, added.quantity, added.lastPrice, now);
    }
  }
}

}  // namespace

std::optional<PurchaseStockTarget> purchaseStockTarget(const std::optional<std::string>& ingredientId,
                                                       const std::optional<std::string>& productId) {
  // The ingredient wins when both ids are given; with neither there is no stock to move, and
  // sumsOf skips the line.
  if (ingredientId) return PurchaseStockTarget{true, *ingredientId};
  if (productId) return PurchaseStockTarget{false, *productId};
  return std::nullopt;
}

void addPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity, double price,
                       std::int64_t now) {
  const sqlite::SqlValue args[] = {quantity, price, now, target.id};
  session.execute("UPDATE " + tableOf(target.ingredient) +
                      " SET stock = stock + ?, unitary_price_buy = ?, updated_at = ? WHERE id = ?",
                  args);
}

void revertPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity,
                          std::int64_t now) {
  // The quantity is bound twice, to subtract and to test, so a stock of 5 can give back 3 but not
  // 6. The buying price is not touched.
  const sqlite::SqlValue args[] = {quantity, now, target.id, quantity};
  if (session.execute("UPDATE " + tableOf(target.ingredient) +
                          " SET stock = stock - ?, updated_at = ? WHERE id = ? AND stock - ? >= 0",
                      args) == 0) {
    throw insufficientStock(target.ingredient, target.id);
  }
}

void rebalancePurchasedStock(DatabaseSession& session, const std::vector<PurchaseItemInput>& oldLines,
                             const std::vector<PurchaseItemInput>& newItems, std::int64_t now) {
  rebalance(session, oldLines, newItems, /*ingredients=*/true, now);
  rebalance(session, oldLines, newItems, /*ingredients=*/false, now);
}

}  // namespace tarvex
