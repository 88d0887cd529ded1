// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/combinators.h"
#include "core/streams/stream.h"
#include "data/daos/sales_dao.h"
#include "data/enums/discount_type.h"
#include "data/enums/user_role.h"
#include "data/models/sale_edit_calculation.h"
#include "network/sync/command_result.h"
#include "repositories/sales/cart_sale.h"

namespace tarvex {

/// Who edits a sale, as a client sends it to the server.
struct SaleEditor {
  std::string id{};
  std::string name{};
  UserRole role = UserRole::admin;

  bool operator==(const SaleEditor&) const = default;
};

/// What an edit of a completed sale asks for. The amounts are computed from
/// the drafts and the sale's taxes; `discount` is carried for the server only.
struct SaleEditRequest {
  std::string saleId{};
  std::vector<SaleEditItemDraft> items{};
  std::vector<std::string> removedItemIds{};
  std::optional<DiscountType> discountType{};
  double discountValue = 0.0;
  double discount = 0.0;
  double amountPaid = 0.0;
  std::string paymentMethod{};  ///< a payment method's id
  std::optional<std::string> evidence{};
  std::string reason{};
  std::optional<SaleEditor> editor{};
};

/// The sales: the checkout of a cart, the edit and deletion of a completed
/// sale, its reads, the transactions list and the sales reports.
class SalesRepository {
 public:
  virtual ~SalesRepository() = default;

  /// The cart becomes a stored sale, all of it or nothing.
  /// @throw Refusal noStock when a line's product or one of its recipe
  ///   ingredients is missing or below zero; the pre-sale's refusals.
  virtual Task<CheckoutResult> checkout(Checkout checkout) = 0;
  /// The paid cart as one operation: one worker job on this device's
  /// database (the open turn, the pre-sale, the checkout, the kitchen lines,
  /// the customer forgotten and the rows of the result), one command on a
  /// client (whose kitchen lines come back `left`, and whose turn, when not
  /// given, is asked for first).
  /// @throw Refusal noOpenWorkingTurn without an open turn;
  ///   Refusal preSaleNotFound or preSaleNotPayable when the cart's pre-sale
  ///   is missing or not active; noStock as checkout. Nothing
  ///   is stored then.
  virtual Task<CartSaleResult> sellCart(CartSale sale) = 0;
  /// Rewrites a completed sale of an open turn; administrators only, with a reason.
  virtual Task<void> editSale(SaleEditRequest edit) = 0;
  /// Deletes a completed sale, its stock given back; administrators only.
  /// The reason is the justification the server asks of a protected delete
  /// in client mode; this device's own audit entry of a delete has none.
  virtual Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason = std::nullopt) = 0;

  virtual Task<std::optional<Sale>> getSaleById(std::string id) = 0;
  virtual Task<std::vector<SaleItem>> getSaleItems(std::string saleId) = 0;
  /// True when the sale keeps its lines: a kitchen order or a pre-sale of it
  /// stands (every sale of a checkout), so an edit may change only its amounts.
  virtual Task<bool> saleLinesLocked(std::string saleId) = 0;
  virtual Task<std::optional<TransactionItem>> getTransactionById(std::string id) = 0;
  /// Every sale as the transactions list shows it, unfiltered.
  virtual Task<std::vector<TransactionItem>> getTransactions() = 0;

  /// Every sale, newest first.
  virtual Stream<std::vector<Sale>> watchAll() = 0;
  virtual Stream<std::vector<TransactionItem>> watchTransactions(TransactionFilter filter) = 0;
  /// The list's first page of `size` sales, again on every change of sales,
  /// users or currencies. A repository without page reads gives the whole
  /// list as its one page.
  virtual Stream<TransactionsListPage> watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size) {
    (void)size;
    return map(watchTransactions(std::move(filter)), [](const std::vector<TransactionItem>& items) {
      return TransactionsListPage{.items = items, .keys = std::vector<TransactionsPageKey>(items.size())};
    });
  }
  /// The next `size` sales after `after`; only asked for by a first page that names its next key.
  virtual Task<TransactionsListPage> getTransactionsPage(TransactionFilter filter, TransactionsPageKey after,
                                                     std::int64_t size) {
    (void)filter, (void)after, (void)size;
    co_return TransactionsListPage{};
  }
  virtual Stream<SalesSummary> watchTransactionsSummary(TransactionFilter filter) = 0;
  virtual Stream<SalesSummary> watchSalesSummary(std::optional<DateTime> startDate,
                                                 std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<SalesDayTotal>> watchSalesByDay(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<SalesUserTotal>> watchSalesByTurn(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<SalesWeekdayTotal>> watchSalesByWeekday(std::optional<DateTime> startDate,
                                                                     std::optional<DateTime> endDate) = 0;
  /// Against `previous` when given, else against the window of the same
  /// length before the range.
  virtual Stream<SalesGrowth> watchSalesGrowth(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                               std::optional<SalesGrowthWindow> previous) = 0;
  virtual Stream<CustomerStats> watchCustomerStats(std::optional<DateTime> startDate,
                                                   std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<TopCustomer>> watchTopCustomers(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate, int limit) = 0;
  virtual Stream<std::vector<TopProduct>> watchTopProducts(std::optional<DateTime> startDate,
                                                           std::optional<DateTime> endDate, int limit) = 0;
  virtual Stream<ProfitReport> watchProfitReport(std::optional<DateTime> startDate,
                                                 std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<ProfitDayTotal>> watchProfitByDay(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) = 0;
  virtual Stream<std::vector<DeadStockProduct>> watchDeadStock(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) = 0;
  virtual Stream<InventoryValuation> watchInventoryValuation() = 0;
  virtual Stream<ZReport> watchZReport(std::string workingTurnId) = 0;
};

}  // namespace tarvex
