// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "data/daos/sales_dao.h"
#include "data/models/user_view_model.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/sales/sales_repository.h"

namespace tarvex {

/// The sales on this device's own database (local and server mode).
///
/// The checkout is one transaction with its hand-overs (the turn, the paid
/// and the next pre-sale, the sale with its lines, the cart's reset), their
/// audit entries and change-log rows, when the interceptor hands over inside
/// writes; a failed hand-over then rolls the sale back (HandOverFailed).
/// With any other interceptor it hands nothing over: the cart's state holder
/// does that once it returns. An edit and a delete hand their change to the interceptor
/// after their transaction has committed; a failed hand-over is logged.
class LocalSalesRepository final : public SalesRepository {
 public:
  /// The signed-in user at the moment of a call, or none.
  using SignedInUser = std::function<std::optional<UserViewModel>()>;

  LocalSalesRepository(std::shared_ptr<SalesDao> sales, std::shared_ptr<SyncInterceptor> interceptor,
                       SignedInUser signedInUser);

  Task<CheckoutResult> checkout(Checkout checkout) override;
  /// Hands nothing over either: the cart's state holder hands the result's
  /// rows over once it returns. A kitchen line whose order fails is rolled
  /// back alone (`failed`); the sale stands.
  Task<CartSaleResult> sellCart(CartSale sale) override;
  /// Checked in this order before anything is written: a signed-in
  /// administrator (Refusal saleEditAdminOnly), a
  /// reason that is not blank, the sale, its turn not closed, and its lines
  /// unchanged when a kitchen order or pre-sale has executed them. The
  /// amounts come from computeSaleEditTotals over the sale's stored taxes;
  /// the customer stays. `editor` is not used: the editor is the signed-in user.
  Task<void> editSale(SaleEditRequest edit) override;
  /// @throw Refusal protectedRecordsAdminOnly
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override;

  Task<std::optional<Sale>> getSaleById(std::string id) override;
  Task<std::vector<SaleItem>> getSaleItems(std::string saleId) override;
  Task<bool> saleLinesLocked(std::string saleId) override;
  Task<std::optional<TransactionItem>> getTransactionById(std::string id) override;
  Task<std::vector<TransactionItem>> getTransactions() override;

  Stream<std::vector<Sale>> watchAll() override;
  Stream<std::vector<TransactionItem>> watchTransactions(TransactionFilter filter) override;
  Stream<TransactionsListPage> watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size) override;
  Task<TransactionsListPage> getTransactionsPage(TransactionFilter filter, TransactionsPageKey after,
                                             std::int64_t size) override;
  Stream<SalesSummary> watchTransactionsSummary(TransactionFilter filter) override;
  Stream<SalesSummary> watchSalesSummary(std::optional<DateTime> startDate, std::optional<DateTime> endDate) override;
  Stream<std::vector<SalesDayTotal>> watchSalesByDay(std::optional<DateTime> startDate,
                                                     std::optional<DateTime> endDate) override;
  Stream<std::vector<SalesUserTotal>> watchSalesByTurn(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate) override;
  Stream<std::vector<SalesWeekdayTotal>> watchSalesByWeekday(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) override;
  Stream<SalesGrowth> watchSalesGrowth(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                       std::optional<SalesGrowthWindow> previous) override;
  Stream<CustomerStats> watchCustomerStats(std::optional<DateTime> startDate,
                                           std::optional<DateTime> endDate) override;
  Stream<std::vector<TopCustomer>> watchTopCustomers(std::optional<DateTime> startDate,
                                                     std::optional<DateTime> endDate, int limit) override;
  Stream<std::vector<TopProduct>> watchTopProducts(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                                   int limit) override;
  Stream<ProfitReport> watchProfitReport(std::optional<DateTime> startDate, std::optional<DateTime> endDate) override;
  Stream<std::vector<ProfitDayTotal>> watchProfitByDay(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate) override;
  Stream<std::vector<DeadStockProduct>> watchDeadStock(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate) override;
  Stream<InventoryValuation> watchInventoryValuation() override;
  Stream<ZReport> watchZReport(std::string workingTurnId) override;

 private:
  std::shared_ptr<SalesDao> sales_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  SignedInUser signedInUser_;
};

}  // namespace tarvex
