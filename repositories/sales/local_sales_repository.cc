// SPDX-License-Identifier: MIT
#include "repositories/sales/local_sales_repository.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/refusal.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "repositories/frame/hand_over.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// What the edit's transaction stored, captured on the worker inside it and
// read on the main thread once the job has completed.
struct EditedSale {
  Sale sale;
  std::vector<SaleItem> lines;
};

}  // namespace

LocalSalesRepository::LocalSalesRepository(std::shared_ptr<SalesDao> sales,
                                           std::shared_ptr<SyncInterceptor> interceptor, SignedInUser signedInUser)
    : sales_(std::move(sales)), interceptor_(std::move(interceptor)), signedInUser_(std::move(signedInUser)) {}

Task<CheckoutResult> LocalSalesRepository::checkout(Checkout checkout) {
  try {
    co_return co_await sales_->checkout(std::move(checkout));
  } catch (const Refusal& refusal) {
    if (refusal.kind() == RefusalKind::noStock) throw AppException::noStock();
    throw;
  }
}

Task<void> LocalSalesRepository::editSale(SaleEditRequest edit) {
  const std::optional<UserViewModel> user = signedInUser_ ? signedInUser_() : std::nullopt;
  if (!user || user->role != UserRole::admin) throw StateError("Solo administrador puede editar ventas");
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

  auto edited = std::make_shared<std::optional<EditedSale>>();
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
                 .customerId = {},
                 .onSaleEdited = [edited](DatabaseSession&, const Sale& sale, const std::vector<SaleItem>& lines) {
                   *edited = EditedSale{sale, lines};
                 }};
  co_await sales_->editSale(std::move(write));
  if (!*edited) co_return;

  // Committed: from here on the edit stays, whatever the hand-over does.
  const EditedSale& now = **edited;
  for (const SaleItem& line : now.lines) {
    if (line.productId) quantityChangeByProduct[*line.productId] += static_cast<int>(line.quantity);
  }
  const std::string newLinesText = co_await sales_->linesSummary(now.lines);
  co_await handOverLogged(
      interceptor_->syncSaleEdit(now.lines, now.sale, SalesDao::saleEditAuditValues(now.sale, newLinesText),
                                 SalesDao::saleEditAuditValues(*stored, oldLinesText), quantityChangeByProduct,
                                 reason, edit.removedItemIds),
      "Sale edit");
}

Task<CommandResult> LocalSalesRepository::deleteById(std::string id, std::optional<std::string>) {
  interceptor_->requireAdmin();
  co_await sales_->deleteSale(id);
  co_await handOverLogged(interceptor_->syncSaleDelete(id), "Sale delete");
  co_return CommandResult::localSuccess();
}

Task<std::optional<Sale>> LocalSalesRepository::getSaleById(std::string id) { return sales_->getSaleById(std::move(id)); }
Task<std::vector<SaleItem>> LocalSalesRepository::getSaleItems(std::string saleId) {
  return sales_->getSaleItems(std::move(saleId));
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
                                                           std::optional<DateTime> endDate) {
  return sales_->watchSalesGrowth(startDate, endDate);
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
