// SPDX-License-Identifier: MIT
// What the till's documents stored: sales with their lines, sale edits,
// returns, pre-sales and working turns.
#include <utility>

#include "core/values/format_real.h"
#include "network/providers/stored_rows.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/sync/sale_wire.h"

namespace tarvex::stored_rows {

using hand_over::orNull;

namespace {

// Leaves the audit unset. editedSale adds one to the sale afterwards; sale lines, returned sales
// and turn totals go without.
StoredChange updatedRow(std::string entityType, std::string id, Json row,
                        std::optional<std::string> reason = std::nullopt) {
  return StoredChange{.kind = OperationType::update, .entityType = std::move(entityType), .entityId = std::move(id),
                      .row = std::move(row), .commandReason = std::move(reason)};
}

}  // namespace

// ---- Sales -----------------------------------------------------------------------

StoredChanges newSale(const std::string& saleId, const NewSale& sale, const std::optional<Sale>& stored,
                      const std::vector<SaleItem>& storedLines) {
  // The stored sale wins when the caller has it. Otherwise the row is rebuilt from the input, and
  // a missing createdAt is filled with the present moment, which may differ from the time that was
  // stored.
  Json row = stored ? stored->toWire()
                    : sale_wire::newSaleRow(sale, saleId, sale.createdAt.value_or(DateTime::now())).toWire();
  // The audit text reads from the input even when a stored sale is at hand: a total of 25 paid by
  // "cash" gives "Total: 25.00 - Método: cash".
  StoredChanges changes{storedRow(false, "sale", saleId, std::move(row),
                                  ChangeAudit{.action = AuditAction::sale,
                                              .details = "Total: " + formatFixed(sale.total, 2) +
                                                         " - Método: " + sale.paymentMethod})};
  std::vector<SaleItem> lines = storedLines;
  // Stored lines are used as a whole or not at all. The input's lines step in only when none were
  // passed, so the two sources are never mixed.
  if (lines.empty()) {
    for (const SaleLineInput& line : sale.items) {
      // Without a stored id, one is put together from sale and product: sale "s1" with product
      // "p7" gives "s1_p7".
      lines.push_back(sale_wire::newLineRow(line, saleId + "_" + line.productId, saleId));
    }
  }
  // Stored and rebuilt lines pass through the same newLineWire, so a receiver sees one format
  // whichever source was used.
  for (const SaleItem& line : lines) {
    changes.push_back({.kind = OperationType::create, .entityType = "saleItem", .entityId = line.id,
                       .row = sale_wire::newLineWire(line)});
  }
  return changes;
}

StoredChanges editedSale(const Sale& sale, const std::vector<SaleItem>& lines, const Json& newValues,
                         const Json& oldValues, const std::map<std::string, int>& quantityChangeByProduct,
                         const std::string& reason, const std::vector<std::string>& removedLineIds,
                         const std::map<std::string, std::vector<ProductIngredient>>& recipes) {
  // Every operation carries the reason: the sale and its lines are
  // protected, so the server wants it on each.
  StoredChange edited = updatedRow("sale", sale.id, sale.toWire(), reason);
  // Only the sale carries an audit entry, and it holds the values before and after. The lines
  // carry the bare reason.
  edited.audit = ChangeAudit{.action = AuditAction::update, .oldValues = oldValues, .newValues = newValues,
                             .reason = reason};
  StoredChanges changes{std::move(edited)};
  for (const std::string& id : removedLineIds) {
    changes.push_back({.kind = OperationType::delete_, .entityType = "saleItem", .entityId = id,
                       .commandReason = reason});
  }
  for (const SaleItem& line : lines) changes.push_back(updatedRow("saleItem", line.id, line.toWire(), reason));
  // Units sold more leave the stock; units taken off the sale come back.
  // No working-turn change: the server's own sale edit carries none either.
  for (const auto& [productId, change] : quantityChangeByProduct) {
    // A product whose quantity did not change needs no delta, and its recipe is skipped with it.
    if (change == 0) continue;
    // The map holds the change on the sale, and stock moves the other way: +2 units sold gives
    // -2.0, and 3 units taken off give +3.0.
    const double delta = -static_cast<double>(change);
    changes.push_back(stockDelta(StockEntityType::product, productId, delta));
    // A product without an entry in recipes moves its own stock alone. With one, its ingredients
    // get the same signed delta, so they leave and return together with the product.
    if (const auto recipe = recipes.find(productId); recipe != recipes.end()) {
      append(changes, recipeDeltas(recipe->second, delta));
    }
  }
  return changes;
}

// ---- Returns ---------------------------------------------------------------------

StoredChanges newReturn(const SaleReturn& stored, const std::vector<StoredReturnLine>& lines,
                        const std::optional<Sale>& sale) {
  // The list runs from the return through its lines, each with its stock and sale line, to the
  // sale. The return is the only audited change in it.
  StoredChanges changes{storedRow(false, "saleReturn", stored.id, stored.toWire(),
                                  ChangeAudit{.action = AuditAction::return_,
                                              .details = "Venta: " + stored.saleId +
                                                         " - Total: " + formatFixed(stored.total, 2)})};
  for (const StoredReturnLine& returned : lines) {
    const ReturnedLine& line = returned.line;
    // The id joins the return and the sale line, such as "r1_l4", so it can be derived again from
    // the two without being stored beforehand.
    const SaleReturnItem item{.id = stored.id + "_" + line.saleItemId,
                              .returnId = stored.id,
                              .saleItemId = line.saleItemId,
                              .quantity = line.quantity};
    changes.push_back({.kind = OperationType::create, .entityType = "saleReturnItem", .entityId = item.id,
                       .row = item.toWire()});
    // A line without a product still leaves its return item above, but moves no stock, neither
    // product nor ingredients.
    if (line.productId) {
      const double back = static_cast<double>(line.quantity);  // the goods go back into stock
      changes.push_back(stockDelta(StockEntityType::product, *line.productId, back));
      append(changes, recipeDeltas(returned.recipe, back));
    }
    if (returned.saleItem) changes.push_back(updatedRow("saleItem", returned.saleItem->id, returned.saleItem->toWire()));
  }
  // Sent once, after the loop, because the sale's row covers the whole return and not a single
  // line.
  if (sale) changes.push_back(updatedRow("sale", sale->id, sale->toWire()));
  return changes;
}

// ---- Pre-sales -------------------------------------------------------------------

StoredChange newPreSale(const PreSale& preSale) {
  // The creation time is not touched here; updatedAt is the one key taken out. The audit entry has
  // no text, just the action.
  Json row = preSale.toWire();
  row.erase("updatedAt");
  return storedRow(false, "preSale", preSale.id, std::move(row), ChangeAudit{.action = AuditAction::preSaleCreate});
}

StoredChange paidPreSale(const std::string& preSaleId, const std::string& saleId, const std::string& cartId) {
  // A partial row that ties the pre-sale to its sale and cart and sets the status in one change,
  // so a receiver cannot see it as paid without the sale id.
  return storedRow(true, "preSale", preSaleId,
                   Json{{"id", preSaleId}, {"saleId", saleId}, {"cartInstanceId", cartId}, {"status", "paid"}},
                   ChangeAudit{.action = AuditAction::preSalePay, .details = "Venta: " + saleId});
}

// ---- Working turns -----------------------------------------------------------------

StoredChange openedTurn(const WorkingTurn& turn) {
  // accumulatedSales is written as 0.0 whatever the turn object holds, since an opening turn has
  // sold nothing. Note that openedByUserId travels under the key userId.
  Json row{{"id", turn.id},
           {"userId", turn.openedByUserId},
           {"startTime", turn.startTime.toIso8601()},
           {"initialCash", turn.initialCash},
           {"initialTax", turn.initialTax},
           {"accumulatedSales", 0.0},
           {"notes", orNull(turn.notes)}};
  return storedRow(false, "workingTurn", turn.id, std::move(row),
                   ChangeAudit{.action = AuditAction::openWorkingTurn,
                               .details = "Efectivo inicial: " + formatFixed(turn.initialCash, 2)});
}

StoredChange closedTurn(const WorkingTurn& turn, const std::optional<std::string>& reason) {
  // Closing sends the whole turn, not just the closing fields. If no cash was declared, the audit
  // text shows 0.00, while the row keeps what toWire makes of the missing value.
  return storedRow(true, "workingTurn", turn.id, turn.toWire(),
                   ChangeAudit{.action = AuditAction::closeWorkingTurn,
                               .details = "Efectivo declarado: " + formatFixed(turn.declaredCash.value_or(0), 2),
                               .reason = reason});
}

// Sends the turn's running totals as they now stand, not the amount added, so applying the same
// change twice gives the same result. It has neither an audit entry nor a reason.
StoredChange turnSales(const WorkingTurn& turn) {
  return updatedRow("workingTurn", turn.id,
                    Json{{"id", turn.id}, {"accumulatedSales", turn.accumulatedSales}, {"taxAmount", turn.taxAmount}});
}

}  // namespace tarvex::stored_rows
