// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/sales/sales_repository.h"

namespace tarvex {

/// The sales of a client terminal: the server holds them. Writes are commands
/// ("checkout" and "editSale" on "sale", a delete of the sale), reads the
/// server's live and one-shot queries, but for the transactions list's pages,
/// read from the terminal's replica; the stock check, the stored sale, the
/// pre-sales, the turn's totals and the emptied cart are the server's work and
/// come back to the replica as change events.
///
/// The checkout and the edit raise a std::runtime_error with the server's
/// message ("checkout failed" / "editSale failed" without one); the delete
/// answers the command's result as it comes. The client checks nothing of its
/// own: the server's mutation policy and edit rules decide.
class RemoteSalesRepository final : public SalesRepository, private BaseRemoteRepository<Sale> {
 public:
  /// `replica`: the sales of this terminal's copy of the server's data.
  RemoteSalesRepository(RemoteRepositoryParts parts, std::shared_ptr<SalesDao> replica)
      : BaseRemoteRepository(std::move(parts), "sale"), replica_(std::move(replica)) {}

  Task<CheckoutResult> checkout(Checkout checkout) override;
  /// The "checkout" command, after the open turn's query when the sale names
  /// none; the server's stock refusal comes back as the Refusal noStock.
  /// The kitchen lines are all `left`, and no row comes back.
  Task<CartSaleResult> sellCart(CartSale sale) override;
  Task<void> editSale(SaleEditRequest edit) override;
  /// A protected delete: the server asks for an administrator and a reason.
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    return remove(std::move(id), std::move(reason));
  }

  Task<std::optional<Sale>> getSaleById(std::string id) override;
  Task<std::vector<SaleItem>> getSaleItems(std::string saleId) override;
  Task<bool> saleLinesLocked(std::string saleId) override;
  /// The sale with its number of lines; no user and no currency. An unknown
  /// sale answers none without asking for lines.
  Task<std::optional<TransactionItem>> getTransactionById(std::string id) override;
  Task<std::vector<TransactionItem>> getTransactions() override;

  Stream<std::vector<Sale>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<TransactionItem>> watchTransactions(TransactionFilter filter) override;
  /// The replica's first page, again whenever a change event reaches its
  /// sales, users or currencies: a new sale renews this page alone.
  Stream<TransactionsListPage> watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size) override {
    return replica_->watchTransactionsFirstPage(std::move(filter), size);
  }
  /// The replica's next page after `after`, by the key of the list's order.
  Task<TransactionsListPage> getTransactionsPage(TransactionFilter filter, TransactionsPageKey after,
                                                 std::int64_t size) override {
    return replica_->getTransactionsPage(std::move(filter), after, size);
  }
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
  std::shared_ptr<SalesDao> replica_;

  /// A live report: each result the server pushes, decoded; a result that
  /// cannot be decoded reaches the listener as an error and the next one
  /// is decoded again.
  template <class Value>
  Stream<Value> watchReport(std::string queryName, Json params, Value (*decode)(const QueryRows&)) {
    return map(queries()->watchQuery(std::move(queryName), std::move(params)), decode);
  }
};

}  // namespace tarvex
