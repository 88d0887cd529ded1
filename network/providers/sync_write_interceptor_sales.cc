// SPDX-License-Identifier: MIT
// The hand-overs of the till's documents: sales with their lines, sale edits
// and deletions, returns, pre-sales and working turns. Each runs inside its
// write's transaction when the write came through commitWithHandOver (the
// checkout), else after its write has committed, the sale edit included: a
// rolled-back write never reaches the change log or another terminal. Inside
// the transaction their reads go through the journal's session.
#include <string>
#include <utility>
#include <vector>

#include "core/values/format_real.h"
#include "data/daos/dao_rows.h"
#include "data/daos/sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/database/app_database.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/server/queries/entity_serializers.h"
#include "network/sync/sale_wire.h"

namespace tarvex {

using hand_over::orNull;

// ---- Sales -----------------------------------------------------------------------

// The sale and its lines as stored, each in its wire form: the server's
// change log holds a sale alike whichever device sold it. What cannot be read
// goes as it was passed: the cart's lines under composed ids.
Task<void> SyncWriteInterceptor::syncSale(std::string saleId, NewSale sale) {
  std::optional<Sale> storedSale;
  std::vector<SaleItem> stored;
  if (HandOverJournal* journal = HandOverJournal::current()) {
    storedSale = SalesDao::getSaleByIdOn(journal->session(), saleId);
    stored = SalesDao::getSaleItemsOn(journal->session(), saleId);
  } else {
    try {
      auto readingSale = database()->salesDao().getSaleById(saleId);
      storedSale = co_await std::move(readingSale);
      auto reading = database()->salesDao().getSaleItems(saleId);
      stored = co_await std::move(reading);
    } catch (const std::exception&) {
      stored.clear();
    }
  }
  Json data = storedSale ? storedSale->toWire()
                         : sale_wire::newSaleRow(sale, saleId, sale.createdAt.value_or(DateTime::now())).toWire();
  const std::string details = "Total: " + formatFixed(sale.total, 2) + " - Método: " + sale.paymentMethod;
  auto handing = handOver(AuditAction::sale, Operation::make(OperationType::create, "sale", saleId, std::move(data)),
                          AuditNote{.details = details});
  co_await std::move(handing);

  // Stock was handed over as each unit entered the cart.
  if (stored.empty()) {
    for (const SaleLineInput& line : sale.items) {
      stored.push_back(sale_wire::newLineRow(line, saleId + "_" + line.productId, saleId));
    }
  }
  for (const SaleItem& line : stored) {
    auto sending = route(
        Operation::make(OperationType::create, "saleItem", line.id, sale_wire::newLineWire(line)), std::nullopt);
    co_await std::move(sending);
  }
}

Task<void> SyncWriteInterceptor::syncSaleEdit(std::vector<SaleItem> lines, Sale sale, Json newValues, Json oldValues,
                                              std::map<std::string, int> quantityChangeByProduct, std::string reason,
                                              std::vector<std::string> removedLineIds) {
  // Called once the edit has committed. Every operation carries the reason:
  // the sale and its lines are protected, so the server wants it on each.
  auto auditing = logAudit(AuditAction::update, sale.id, "sale",
                           AuditNote{.oldValues = std::move(oldValues), .newValues = std::move(newValues), .reason = reason});
  co_await std::move(auditing);
  auto sending = route(Operation::make(OperationType::update, "sale", sale.id, sale.toWire()), reason);
  co_await std::move(sending);
  for (const std::string& id : removedLineIds) {
    auto removing = route(Operation::make(OperationType::delete_, "saleItem", id), reason);
    co_await std::move(removing);
  }
  for (const SaleItem& line : lines) {
    auto updating = route(Operation::make(OperationType::update, "saleItem", line.id, line.toWire()), reason);
    co_await std::move(updating);
  }
  // Units sold more leave the stock; units taken off the sale come back.
  // No working-turn change: the server's own sale edit carries none either.
  for (const auto& [productId, change] : quantityChangeByProduct) {
    if (change == 0) continue;
    auto product = route(stockDeltaOperation(StockEntityType::product, productId, -static_cast<double>(change)),
                         std::nullopt);
    co_await std::move(product);
    auto recipe = routeRecipeDeltas(productId, -static_cast<double>(change));
    co_await std::move(recipe);
  }
}

Task<void> SyncWriteInterceptor::syncSaleDelete(std::string saleId) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "sale", saleId), AuditNote{});
  co_await std::move(handing);
}

// ---- Returns ---------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncSaleReturn(std::vector<ReturnedLine> lines, std::optional<std::string> notes,
                                                ReturnReason reason, std::string returnId, std::string saleId,
                                                double total, std::string userId) {
  // The return as stored; as passed when it cannot be read.
  HandOverJournal* journal = HandOverJournal::current();
  std::shared_ptr<AppDatabase> db = journal ? nullptr : database();
  std::optional<SaleReturn> storedReturn;
  if (journal) {
    storedReturn = selectByIdOn<SaleReturn>(journal->session(), saleReturnsTableInfo(), returnId);
  } else {
    auto reading = selectById(db->saleReturns(), returnId);
    storedReturn = co_await std::move(reading);
  }
  const SaleReturn saleReturn = storedReturn.value_or(SaleReturn{.id = returnId,
                                                                 .saleId = saleId,
                                                                 .reason = reason,
                                                                 .notes = notes,
                                                                 .userId = userId,
                                                                 .createdAt = DateTime::now(),
                                                                 .total = total});
  auto handing = handOver(AuditAction::return_,
                          Operation::make(OperationType::create, "saleReturn", returnId, saleReturn.toWire()),
                          AuditNote{.details = "Venta: " + saleId + " - Total: " + formatFixed(total, 2)});
  co_await std::move(handing);

  for (const ReturnedLine& line : lines) {
    const SaleReturnItem returned{.id = returnId + "_" + line.saleItemId,
                                  .returnId = returnId,
                                  .saleItemId = line.saleItemId,
                                  .quantity = line.quantity};
    auto item = route(Operation::make(OperationType::create, "saleReturnItem", returned.id, returned.toWire()),
                      std::nullopt);
    co_await std::move(item);
    if (line.productId) {
      const double back = static_cast<double>(line.quantity);  // the goods go back into stock
      auto product = route(stockDeltaOperation(StockEntityType::product, *line.productId, back), std::nullopt);
      co_await std::move(product);
      auto recipe = routeRecipeDeltas(*line.productId, back);
      co_await std::move(recipe);
    }
    std::optional<SaleItem> stored;
    if (journal) {
      stored = rowByIdOn<SaleItem>(journal->session(), saleItemsTableInfo(), line.saleItemId);
    } else {
      auto reading = selectById(db->saleItems(), line.saleItemId);
      stored = co_await std::move(reading);
    }
    if (stored) {
      auto updating =
          route(Operation::make(OperationType::update, "saleItem", stored->id, stored->toWire()), std::nullopt);
      co_await std::move(updating);
    }
  }
  std::optional<Sale> storedSale;
  if (journal) {
    storedSale = SalesDao::getSaleByIdOn(journal->session(), saleId);
  } else {
    auto readingSale = db->salesDao().getSaleById(saleId);
    storedSale = co_await std::move(readingSale);
  }
  // The line and the sale as stored: the replicas read a whole row, as from
  // a terminal's return.
  if (const std::optional<Sale>& stored = storedSale) {
    auto updating = route(Operation::make(OperationType::update, "sale", saleId, stored->toWire()), std::nullopt);
    co_await std::move(updating);
  }
}

Task<void> SyncWriteInterceptor::syncSaleReturnDelete(std::string returnId) {
  auto handing =
      handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "saleReturn", returnId), AuditNote{});
  co_await std::move(handing);
}

// ---- Pre-sales -------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncPreSaleCreate(PreSale preSale) {
  // The row's wire form; a new pre-sale has no update time to carry.
  Json data = preSale.toWire();
  data.erase("updatedAt");
  auto handing = handOver(AuditAction::preSaleCreate,
                          Operation::make(OperationType::create, "preSale", preSale.id, std::move(data)), AuditNote{});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncPreSalePaid(std::string preSaleId, std::string saleId, std::string cartId) {
  Json data{{"id", preSaleId}, {"saleId", saleId}, {"cartInstanceId", cartId}, {"status", "paid"}};
  auto handing = handOver(AuditAction::preSalePay,
                          Operation::make(OperationType::update, "preSale", preSaleId, std::move(data)),
                          AuditNote{.details = "Venta: " + saleId});
  co_await std::move(handing);
}

// ---- Working turns -----------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncWorkingTurnOpen(std::optional<std::string> notes, std::string id,
                                                     std::string userId, double initialCash, double initialTax) {
  Json data{{"id", id},
            {"userId", userId},
            {"startTime", DateTime::now().toIso8601()},
            {"initialCash", initialCash},
            {"initialTax", initialTax},
            {"accumulatedSales", 0.0},
            {"notes", orNull(notes)}};
  auto handing = handOver(AuditAction::openWorkingTurn,
                          Operation::make(OperationType::create, "workingTurn", id, std::move(data)),
                          AuditNote{.details = "Efectivo inicial: " + formatFixed(initialCash, 2)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncWorkingTurnClose(WorkingTurn turn, std::optional<std::string> reason) {
  // The stored row: the terminals keep the tax the turn's sales accumulated
  // and learn who closed it.
  const std::string details = "Efectivo declarado: " + formatFixed(turn.declaredCash.value_or(0), 2);
  auto handing = handOver(AuditAction::closeWorkingTurn,
                          Operation::make(OperationType::update, "workingTurn", turn.id, turn.toWire()),
                          AuditNote{.details = details, .reason = std::move(reason)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncWorkingTurnSalesUpdate(std::string id, double accumulatedSales,
                                                            double taxAmount) {
  // The turn's new totals, not increments; no audit entry.
  auto routing = route(Operation::make(OperationType::update, "workingTurn", id,
                                       Json{{"id", id}, {"accumulatedSales", accumulatedSales}, {"taxAmount", taxAmount}}),
                       std::nullopt);
  co_await std::move(routing);
}

}  // namespace tarvex
