// SPDX-License-Identifier: MIT
#include "repositories/sales/local_sales_repository.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "repositories/frame/hand_over.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"
#include "repositories/sales/cart_sale_job.h"

namespace tarvex {
namespace {

// What the edit's transaction stored, captured on the worker inside it and
// read on the main thread once the job has completed.
struct EditedSale {
  Sale sale;
  std::vector<SaleItem> lines;
};

// A checkout as stored, with what its hand-overs carry, read back inside its
// transaction.
struct CheckedOut {
  CheckoutResult result{};
  std::optional<WorkingTurn> turn{};
  std::optional<PreSale> nextPreSale{};
  std::optional<DateTime> createdAt{};
};

CheckedOut checkOut(DatabaseSession& session, Checkout checkout) {
  const std::string turnId = checkout.sale.workingTurnId;
  CheckedOut done{.result = SalesDao::checkoutOn(session, std::move(checkout))};
  done.turn = rowByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), turnId);
  done.nextPreSale = PreSalesDao::selectPreSaleOn(session, done.result.preSaleId);
  if (const std::optional<Sale> sale = SalesDao::getSaleByIdOn(session, done.result.saleId)) {
    done.createdAt = sale->createdAt;
  }
  return done;
}

// The checkout's hand-overs, in an order each replica can apply: the sale
// with its lines first (the paid pre-sale names it), then the turn as the
// sale left it, the paid pre-sale and the cart's next one, the cart's
// discount and customer cleared.
Task<void> handOverCheckout(std::shared_ptr<SyncInterceptor> interceptor, Checkout checkout, CheckedOut done) {
  NewSale sale = checkout.sale;
  sale.createdAt = done.createdAt;
  auto selling = interceptor->syncSale(done.result.saleId, std::move(sale));
  co_await std::move(selling);
  if (done.turn) {
    auto turn = interceptor->syncWorkingTurnSalesUpdate(done.turn->id, done.turn->accumulatedSales, done.turn->taxAmount);
    co_await std::move(turn);
  }
  auto paid = interceptor->syncPreSalePaid(checkout.preSaleId, done.result.saleId, checkout.cartInstanceId);
  co_await std::move(paid);
  if (done.nextPreSale) {
    auto next = interceptor->syncPreSaleCreate(*done.nextPreSale);
    co_await std::move(next);
  }
  auto cart = interceptor->syncCartInstanceUpdate(
      checkout.cartInstanceId, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true});
  co_await std::move(cart);
}

// A cart sold in one job, with the sale's stored time for its hand-over.
struct SoldCart {
  CartSaleResult result{};
  std::optional<DateTime> createdAt{};
};

SoldCart sellOn(DatabaseSession& session, CartSale sale) {
  SoldCart done{.result = sellCartOn(session, std::move(sale))};
  if (done.result.workingTurnId.empty()) return done;  // no open turn: nothing was written
  if (const std::optional<Sale> stored = SalesDao::getSaleByIdOn(session, done.result.checkout.saleId)) {
    done.createdAt = stored->createdAt;
  }
  return done;
}

// The checkout's hand-overs, from the sold cart's rows, then those of the
// kitchen orders it made or sent; a line it left to the cart is handed over
// with the order the cart makes for it.
Task<void> handOverSoldCart(std::shared_ptr<SyncInterceptor> interceptor, Checkout checkout, SoldCart done) {
  const CartSaleResult& sold = done.result;
  if (sold.workingTurnId.empty()) co_return;  // no open turn: nothing was written
  checkout.sale.workingTurnId = sold.workingTurnId;
  auto handing = handOverCheckout(interceptor, std::move(checkout),
                                  CheckedOut{.result = sold.checkout, .turn = sold.turn,
                                             .nextPreSale = sold.nextPreSale, .createdAt = done.createdAt});
  co_await std::move(handing);
  for (const CartSaleKitchenOutcome& outcome : sold.kitchen) {
    if (outcome.fate == KitchenLineFate::created && outcome.order) {
      auto order = handOverLogged(interceptor->syncComandaCreate(*outcome.order, outcome.orderItems), "Comanda create");
      co_await std::move(order);
      if (!sold.soldPreSale) continue;
      auto preSale = handOverLogged(interceptor->syncPreSaleCreate(*sold.soldPreSale), "Pre-sale create");
      co_await std::move(preSale);
    } else if (outcome.fate == KitchenLineFate::sent) {
      for (const std::string& id : outcome.sentOrderIds) {
        auto sent = handOverLogged(interceptor->syncComandaStatusUpdate(id, ComandaStatus::pendiente, std::nullopt, true),
                                   "Comanda send strategy");
        co_await std::move(sent);
      }
    }
  }
}

}  // namespace

LocalSalesRepository::LocalSalesRepository(std::shared_ptr<SalesDao> sales,
                                           std::shared_ptr<SyncInterceptor> interceptor, SignedInUser signedInUser)
    : sales_(std::move(sales)), interceptor_(std::move(interceptor)), signedInUser_(std::move(signedInUser)) {}

Task<CheckoutResult> LocalSalesRepository::checkout(Checkout checkout) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto handed = interceptor->commitWithHandOver<CheckedOut>(
      sales_->attachedDatabase(), {}, [checkout](DatabaseSession& session) { return checkOut(session, checkout); },
      [interceptor, checkout](const CheckedOut& done) { return handOverCheckout(interceptor, checkout, done); });
  const CheckedOut done = co_await std::move(handed);
  co_return done.result;
}

Task<CartSaleResult> LocalSalesRepository::sellCart(CartSale sale) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  const Checkout checkout = sale.checkout;
  auto handed = interceptor->commitWithHandOver<SoldCart>(
      sales_->attachedDatabase(), cartSaleWrites(), [sale](DatabaseSession& session) { return sellOn(session, sale); },
      [interceptor, checkout](const SoldCart& done) { return handOverSoldCart(interceptor, checkout, done); });
  CartSaleResult result = (co_await std::move(handed)).result;
  if (result.workingTurnId.empty()) throw Refusal(RefusalKind::noOpenWorkingTurn);
  co_return result;
}

Task<void> LocalSalesRepository::editSale(SaleEditRequest edit) {
  const std::optional<UserViewModel> user = signedInUser_ ? signedInUser_() : std::nullopt;
  if (!user || user->role != UserRole::admin) throw Refusal(RefusalKind::saleEditAdminOnly);
  const std::string reason = requiredReason(edit.reason);

  const std::optional<Sale> stored = co_await sales_->getSaleById(edit.saleId);
  if (!stored) throw Refusal(RefusalKind::saleNotFound);
  const std::vector<SaleItem> storedLines = co_await sales_->getSaleItems(edit.saleId);

  const std::optional<WorkingTurn> turn =
      co_await sales_->attachedDatabase().workingTurnsDao().getWorkingTurnById(stored->workingTurnId);
  if (turn && turn->endTime) throw Refusal(RefusalKind::saleTurnClosed);

  if (co_await sales_->hasLiveComandaOrPreSale(edit.saleId) &&
      SalesDao::itemsDifferForEdit(storedLines, edit.items, edit.removedItemIds)) {
    throw Refusal(RefusalKind::saleLinesLocked);
  }

  const std::string oldLinesText = co_await sales_->linesSummary(storedLines);
  std::map<std::string, int> quantityChangeByProduct;
  for (const SaleItem& line : storedLines) {
    if (line.productId) quantityChangeByProduct[*line.productId] -= static_cast<int>(line.quantity);
  }

  const std::vector<SaleTaxBreakdownItem> taxItems =
      stored->taxBreakdown ? stored->taxBreakdown->items : std::vector<SaleTaxBreakdownItem>{};
  const SaleEditTotals totals = computeSaleEditTotals(edit.discountType, edit.items, taxItems, edit.discountValue);

  struct Edited {
    EditedSale now;
    std::string newLinesText;
  };
  SaleEdit write{.saleId = edit.saleId,
                 .items = edit.items,
                 .removedItemIds = edit.removedItemIds,
                 .paymentMethod = edit.paymentMethod,
                 .amountPaid = edit.amountPaid,
                 .change = saleEditChange(edit.amountPaid, totals.total),
                 .subtotal = totals.subtotal,
                 .discount = totals.discount,
                 .taxAmount = totals.taxAmount,
                 .total = totals.total,
                 .discountType = edit.discountType,
                 .discountValue = edit.discountValue,
                 .taxBreakdown = totals.taxBreakdown,
                 .evidence = edit.evidence,
                 // Absent: the sale keeps its customer.
                 .customerId = {}};
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The old values as read before the edit, the new ones from its own job.
  auto writing = commitLocalWrite<std::optional<Edited>>(
      interceptor, sales_->attachedDatabase(),
      [write = std::move(write)](DatabaseSession& session) mutable -> std::optional<Edited> {
        std::optional<EditedSale> edited;
        write.onSaleEdited = [&edited](DatabaseSession&, const Sale& sale, const std::vector<SaleItem>& lines) {
          edited = EditedSale{sale, lines};
        };
        SalesDao::editSaleOn(session, write);
        if (!edited) return std::nullopt;
        std::string newLinesText = SalesDao::linesSummaryOn(session, edited->lines);
        return Edited{std::move(*edited), std::move(newLinesText)};
      },
      [interceptor, stored = *stored, oldLinesText, quantityChangeByProduct, reason,
       removedItemIds = edit.removedItemIds](const std::optional<Edited>& edited) {
        if (!edited) return nothingToHandOver();
        const EditedSale& now = edited->now;
        std::map<std::string, int> quantityChange = quantityChangeByProduct;
        for (const SaleItem& line : now.lines) {
          if (line.productId) quantityChange[*line.productId] += static_cast<int>(line.quantity);
        }
        return interceptor->syncSaleEdit(now.lines, now.sale, SalesDao::saleEditAuditValues(now.sale, edited->newLinesText),
                                         SalesDao::saleEditAuditValues(stored, oldLinesText), quantityChange, reason,
                                         removedItemIds);
      },
      "Sale edit", {"sales", "sale_items", "products", "ingredients", "working_turns"});
  co_await std::move(writing);
}

Task<CommandResult> LocalSalesRepository::deleteById(std::string id, std::optional<std::string>) {
  interceptor_->requireAdmin();
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, sales_->attachedDatabase(),
      [id](DatabaseSession& session) { return SalesDao::deleteSaleOn(session, id); },
      [interceptor, id](const int&) { return interceptor->syncSaleDelete(id); }, "Sale delete");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<std::optional<Sale>> LocalSalesRepository::getSaleById(std::string id) { return sales_->getSaleById(std::move(id)); }
Task<std::vector<SaleItem>> LocalSalesRepository::getSaleItems(std::string saleId) {
  return sales_->getSaleItems(std::move(saleId));
}
Task<bool> LocalSalesRepository::saleLinesLocked(std::string saleId) {
  return sales_->hasLiveComandaOrPreSale(std::move(saleId));
}
Task<std::optional<TransactionItem>> LocalSalesRepository::getTransactionById(std::string id) {
  return sales_->getTransactionById(std::move(id));
}
Task<std::vector<TransactionItem>> LocalSalesRepository::getTransactions() { return sales_->getTransactions(); }

Stream<std::vector<Sale>> LocalSalesRepository::watchAll() { return sales_->watchAllSales(); }
Stream<std::vector<TransactionItem>> LocalSalesRepository::watchTransactions(TransactionFilter filter) {
  return sales_->watchTransactions(std::move(filter));
}
Stream<SalesSummary> LocalSalesRepository::watchTransactionsSummary(TransactionFilter filter) {
  return sales_->watchTransactionsSummary(std::move(filter));
}
Stream<SalesSummary> LocalSalesRepository::watchSalesSummary(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) {
  return sales_->watchSalesSummary(startDate, endDate);
}
Stream<std::vector<SalesDayTotal>> LocalSalesRepository::watchSalesByDay(std::optional<DateTime> startDate,
                                                                         std::optional<DateTime> endDate) {
  return sales_->watchSalesByDay(startDate, endDate);
}
Stream<std::vector<SalesUserTotal>> LocalSalesRepository::watchSalesByTurn(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchSalesByTurn(startDate, endDate);
}
Stream<std::vector<SalesWeekdayTotal>> LocalSalesRepository::watchSalesByWeekday(std::optional<DateTime> startDate,
                                                                                 std::optional<DateTime> endDate) {
  return sales_->watchSalesByWeekday(startDate, endDate);
}
Stream<SalesGrowth> LocalSalesRepository::watchSalesGrowth(std::optional<DateTime> startDate,
                                                           std::optional<DateTime> endDate,
                                                           std::optional<SalesGrowthWindow> previous) {
  return sales_->watchSalesGrowth(startDate, endDate, previous);
}
Stream<CustomerStats> LocalSalesRepository::watchCustomerStats(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  return sales_->watchCustomerStats(startDate, endDate);
}
Stream<std::vector<TopCustomer>> LocalSalesRepository::watchTopCustomers(std::optional<DateTime> startDate,
                                                                         std::optional<DateTime> endDate, int limit) {
  return sales_->watchTopCustomers(startDate, endDate, limit);
}
Stream<std::vector<TopProduct>> LocalSalesRepository::watchTopProducts(std::optional<DateTime> startDate,
                                                                       std::optional<DateTime> endDate, int limit) {
  return sales_->watchTopProducts(startDate, endDate, limit);
}
Stream<ProfitReport> LocalSalesRepository::watchProfitReport(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) {
  return sales_->watchProfitReport(startDate, endDate);
}
Stream<std::vector<ProfitDayTotal>> LocalSalesRepository::watchProfitByDay(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchProfitByDay(startDate, endDate);
}
Stream<std::vector<DeadStockProduct>> LocalSalesRepository::watchDeadStock(std::optional<DateTime> startDate,
                                                                           std::optional<DateTime> endDate) {
  return sales_->watchDeadStock(startDate, endDate);
}
Stream<InventoryValuation> LocalSalesRepository::watchInventoryValuation() {
  return sales_->watchInventoryValuation();
}
Stream<ZReport> LocalSalesRepository::watchZReport(std::string workingTurnId) {
  return sales_->watchZReport(std::move(workingTurnId));
}

}  // namespace tarvex
