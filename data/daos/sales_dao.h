// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/models/customer_sales_report.h"
#include "data/models/inventory_valuation.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/profit_report.h"
#include "data/models/sale_edit.h"
#include "data/models/sales_growth.h"
#include "data/models/sales_period_totals.h"
#include "data/models/sales_summary.h"
#include "data/models/transaction_filter.h"
#include "data/models/transaction_item.h"
#include "data/models/transactions_list_page.h"
#include "data/models/z_report.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/types/date_time.h"
#include "data/types/sale_tax_breakdown.h"

namespace tarvex {

/// One line of a new sale, as the cart holds it. Amounts are stored as given.
struct SaleLineInput {
  double discountAmount = 0.0;               ///< money the line's discount takes off
  std::optional<std::string> discountType{};  ///< "percentage" or "fixed"; none without a discount
  double discountValue = 0.0;                ///< the discount as entered (percent or amount)
  double price = 0.0;                        ///< unit price
  std::string productId{};
  std::int64_t quantity = 0;
  double total = 0.0;  ///< after the line's discount

  bool operator==(const SaleLineInput&) const = default;
};

/// What createSale stores: every field goes to its `sales` column (nullable
/// ones are written even when none), `items` to one `sale_items` row each.
struct NewSale {
  std::string workingTurnId{};
  std::string paymentMethod{};  ///< a payment method's id
  double total = 0.0;
  double amountPaid = 0.0;
  double change = 0.0;
  double subtotal = 0.0;
  double discount = 0.0;
  std::optional<std::string> discountType{};
  double discountValue = 0.0;
  double taxRate = 0.0;
  double taxAmount = 0.0;
  std::optional<SaleTaxBreakdown> taxBreakdown{};
  std::optional<std::string> currencyId{};
  double exchangeRate = 1.0;
  std::optional<std::string> customerId{};
  std::optional<std::string> servedByUserId{};
  std::optional<std::string> evidence{};
  std::vector<SaleLineInput> items{};
  std::optional<DateTime> createdAt{};  ///< none: the time of the insert

  bool operator==(const NewSale&) const = default;
};

/// One line of the cart being paid.
using CheckoutLine = SaleLineInput;

/// What a checkout sells: the sale as the cart passes it (its lines are the
/// cart's), the cart, and the cart's pre-sale that the sale pays.
struct Checkout {
  NewSale sale{};
  std::string cartInstanceId{};
  std::string preSaleId{};
  /// The working turn's tax total rises by the sale's tax amount; false leaves
  /// it as it is (the server's checkout command raises the sales total only).
  bool raisesTurnTax = true;

  bool operator==(const Checkout&) const = default;
};

/// The answer of a checkout.
struct CheckoutResult {
  std::string preSaleId{};  ///< the pre-sale the cart holds afterwards
  std::string saleId{};     ///< the stored sale
  /// What the checkout added to the working turn's sales and tax totals (0
  /// for an unknown turn; sales 0 for the house account): undoing the sale
  /// takes back exactly these.
  double turnSalesAdded = 0.0;
  double turnTaxAdded = 0.0;

  bool operator==(const CheckoutResult&) const = default;
};

/// @brief The sales: creation at checkout, deletion with the stock given back,
/// and the synced sale rows. Reached as `AppDatabase::salesDao()`.
///
/// A sale paid with the method labelled exactly "Cuenta casa" (the house
/// account) is stored with total, amount paid and change 0. Storing a sale
/// moves no stock and leaves the working turn alone: the cart reserved the
/// stock, and the checkout raises the turn's totals. Each write runs as one
/// worker job (a savepoint inside an open transaction). Database and
/// validation errors pass through unchanged.
class SalesDao : public Dao {
 public:
  using Dao::Dao;

  /// A profit report holds at most this many sales at once (some 16 MB).
  static constexpr std::int64_t kMostProfitSalesHeld = 100'000;

  // ---- Creation and deletion ----------------------------------------------

  /// Stores the sale and its lines in list order, in one transaction; the new
  /// sale's id. A payment method id that names no method makes an ordinary
  /// sale. A constraint failure (unknown turn, product, customer...) leaves
  /// nothing of the sale.
  Task<std::string> createSale(NewSale sale);
  /// createSale's worker-side step, for jobs that store a sale among other
  /// writes; in a savepoint of its own. Callers announce "sales" and "sale_items".
  static std::string createSaleOn(DatabaseSession& session, NewSale sale);

  // ---- The sale's numbers (sales_amounts.cc) ---------------------------------

  /// The money and quantity fields of a sale and its lines, by the number
  /// rules (data/validation/number_rules.h), which every sale stored here
  /// passes before anything is written: units above 0; prices, discounts,
  /// taxes, payment, change and totals finite and not below 0 (money goes
  /// back only by a return); a percentage discount at most 100; an exchange
  /// rate above 0. @throw Refusal of the first field that fails, in the
  /// lines' order, then the sale's.
  static void requireSoundAmounts(const NewSale& sale);
  /// The same rules for the columns a value set gives (a terminal's plain
  /// write of a sale row or a line); absent columns are not judged.
  static void requireSoundAmounts(const SalesCompanion& values);
  static void requireSoundAmounts(const SaleItemsCompanion& values);

  // ==== Checkout (sales_checkout.cc) ========================================

  /// Turns the cart into a stored sale, as one worker job: all of it or none.
  /// In this order: the stock check of every line (its product must exist
  /// with stock 0 or more, then each of its recipe ingredients, by ingredient
  /// id; nothing is taken, the cart reserved the units), the sale and its
  /// lines (as createSale), the pre-sale marked paid with the sale (as
  /// PreSalesDao::markAsPaid, unforced), the working turn's sales total raised
  /// by the total the sale stores (0 for the house account) and its tax total
  /// by the tax amount (see Checkout::raisesTurnTax; an unknown turn changes
  /// nothing), both answered in the result, the cart's lines deleted and its discount
  /// cleared, and the cart's next pre-sale (its newest active one, else a new one).
  /// @throw Refusal noStock ("Stock insuficiente: <product or ingredient id>")
  ///        for the first line that fails the check, or the pre-sale's refusals
  ///        ("Pre-venta no encontrada: <id>", "No se puede marcar como pagada
  ///        una pre-venta en estado <status>"); nothing is stored then.
  Task<CheckoutResult> checkout(Checkout checkout);
  /// The checkout's worker-side form, for a job that sells inside a larger
  /// one that goes on after a failure of its own parts (the till's cart
  /// sale); in a savepoint of its own. It notes the tables it writes on the
  /// session.
  static CheckoutResult checkoutOn(DatabaseSession& session, Checkout checkout);
  /// checkoutOn's writes without a savepoint, for a job whose every failure
  /// rolls its whole transaction back (the server's checkout command): a
  /// savepoint there would only copy each page the sale touches once more.
  static CheckoutResult sellOn(DatabaseSession& session, Checkout checkout);
  /// The checkout's one stock-check statement for a cart of `lines` lines:
  /// bound with (position, product id) per line, it returns only the failures.
  static std::string checkoutStockCheckSql(std::size_t lines);

  /// Gives back the unreturned units of every line that still has its product
  /// (recipe ingredients included), deletes the lines and the sale, in one
  /// transaction; the sales deleted (0 for an unknown id).
  /// @throw Refusal (sNoSePuedeEliminarUnaVentaConDevoluciones)
  ///        when the sale has returns; nothing is changed then.
  Task<int> deleteSale(std::string id);
  /// deleteSale's worker-side form, for a job that deletes a sale among other
  /// writes; it notes the tables it writes. Nothing is written before the
  /// refusal.
  static int deleteSaleOn(DatabaseSession& session, const std::string& id);

  // ---- Reads ----------------------------------------------------------------

  // Each read has a worker-side form (…On) for jobs and for the sync
  // server's live queries; the async and watch forms run it.

  Task<std::optional<Sale>> getSaleById(std::string id);
  static std::optional<Sale> getSaleByIdOn(DatabaseSession& session, const std::string& id);
  /// Every sale, newest `created_at` first; again after every write to `sales`.
  Stream<std::vector<Sale>> watchAllSales();
  /// The sale's lines, in the database's order.
  Task<std::vector<SaleItem>> getSaleItems(std::string saleId);
  static std::vector<SaleItem> getSaleItemsOn(DatabaseSession& session, const std::string& saleId);
  Task<std::vector<SaleItem>> getAllSaleItems();
  static std::vector<SaleItem> getAllSaleItemsOn(DatabaseSession& session);

  // ---- Rows as another terminal stored them (no stock or turn effects) -----

  // Each has a worker-side form (…On) for the replica's jobs; it notes the
  // table it writes.

  /// Inserts the row as given (its id, else a new one); the id.
  /// Fails on a taken id.
  Task<std::string> insertSale(SalesCompanion values);
  static std::string insertSaleOn(DatabaseSession& session, SalesCompanion values);
  /// Writes the given columns to the sale with the value set's id; the rows
  /// changed. @throw std::invalid_argument when the id is absent.
  Task<int> updateSale(SalesCompanion values);
  static int updateSaleOn(DatabaseSession& session, SalesCompanion values);
  /// Inserts the line, or writes the given columns to the stored one with
  /// that id (absent ones keep their values), in one transaction.
  /// @throw std::invalid_argument when the id is absent or a column an insert
  /// needs is missing.
  Task<void> upsertSaleItem(SaleItemsCompanion values);
  static void upsertSaleItemOn(DatabaseSession& session, const SaleItemsCompanion& values);
  /// Deletes one line; the rows deleted.
  Task<int> deleteSaleItem(std::string id);
  static int deleteSaleItemOn(DatabaseSession& session, const std::string& id);

  // ==== Editing a completed sale (sales_editing.cc) ========================

  /// Rewrites a completed sale in one transaction (a savepoint inside an open
  /// one): checks the new header and drafts, gives back the stock of removed
  /// and lowered lines and reserves it for added and raised ones (recipes
  /// included), stores the lines with their computed totals and the header as
  /// given (house account: total, amount paid and change 0), moves the
  /// working turn's running totals by the differences of total and tax, then
  /// calls `onSaleEdited` on the worker with the stored result, in the same
  /// job (the tables it notes are announced with the edit's). Any failure,
  /// the callback's included, leaves everything as it was. A sale with returns
  /// may change only its evidence, customer, change and tax breakdown.
  /// @throw Refusal for a missing sale, an invalid amount, an unknown line
  ///   (saleLineNotFound), a change that the sale's returns forbid
  ///   (saleHasReturns) or missing stock (noMoreStock).
  Task<void> editSale(SaleEdit edit);
  /// editSale's worker-side form, for a job that edits among other writes; in
  /// a savepoint of its own.
  static void editSaleOn(DatabaseSession& session, const SaleEdit& edit);
  /// True when the sale's lines are fixed: a kitchen order of the sale that is
  /// not cancelled ("cancelado"), or a pre-sale of the sale that is not
  /// ("cancelled"), has executed them.
  Task<bool> hasLiveComandaOrPreSale(std::string saleId);
  /// hasLiveComandaOrPreSale's worker-side form.
  static bool hasLiveComandaOrPreSaleOn(DatabaseSession& session, const std::string& saleId);
  /// True when applying the drafts and removals to the stored lines would
  /// change any line (reals compared exactly).
  static bool itemsDifferForEdit(const std::vector<SaleItem>& stored, const std::vector<SaleEditItemDraft>& drafts,
                                 const std::vector<std::string>& removedItemIds);
  /// The lines in one text, "<label> ×<quantity> <total, two decimals>"
  /// joined by "; ": the label is the product's name, the first eight
  /// characters of its id when the product is gone, "-" without a product.
  Task<std::string> linesSummary(std::vector<SaleItem> items);
  /// linesSummary's worker-side form.
  static std::string linesSummaryOn(DatabaseSession& session, const std::vector<SaleItem>& items);
  /// The audited fields of a sale, in this order: "total", "subtotal",
  /// "discount", "taxAmount", "amountPaid", "change", "paymentMethod",
  /// "evidence", "customerId" (null when none) and "lineas" (`linesText`).
  static nlohmann::ordered_json saleEditAuditValues(const Sale& sale, const std::string& linesText);

  // ==== Transactions list and Z report (sales_list.cc) =====================

  /// The filtered sales with their serving user, currency and line count,
  /// newest first; `workingTurnId` and `customerId` narrow it further.
  Task<std::vector<TransactionItem>> getTransactions(TransactionFilter filter = {},
                                                     std::optional<std::string> workingTurnId = std::nullopt,
                                                     std::optional<std::string> customerId = std::nullopt);
  static std::vector<TransactionItem> getTransactionsOn(DatabaseSession& session, const TransactionFilter& filter,
                                                        const std::optional<std::string>& workingTurnId = std::nullopt,
                                                        const std::optional<std::string>& customerId = std::nullopt);
  /// getTransactions as a stream, again after writes to `sales`, `users` or
  /// `currencies` (a change of the lines alone does not re-emit).
  Stream<std::vector<TransactionItem>> watchTransactions(TransactionFilter filter = {});
  /// At most `size` of the listed sales, in the list's order, from the
  /// first one after `after` (from the newest without it).
  static TransactionsListPage transactionsPageOn(DatabaseSession& session, const TransactionFilter& filter,
                                             const std::optional<TransactionsPageKey>& after, std::int64_t size);
  Task<TransactionsListPage> getTransactionsPage(TransactionFilter filter, TransactionsPageKey after, std::int64_t size);
  /// The list's first page, again after writes to `sales`, `users` or `currencies`.
  Stream<TransactionsListPage> watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size);
  /// One sale as the list shows it, or none.
  Task<std::optional<TransactionItem>> getTransactionById(std::string id);
  /// The count and gross total of the listed sales, with the total of each
  /// payment method; again after writes to `sales` or `users`.
  Stream<SalesSummary> watchTransactionsSummary(TransactionFilter filter = {});
  static SalesSummary transactionsSummaryOn(DatabaseSession& session, const TransactionFilter& filter);
  /// The turn's closing report; again after writes to `working_turns`,
  /// `sales`, `sale_items`, `sale_returns` or `sale_return_items`. An
  /// unknown turn gives a report of zeros.
  Stream<ZReport> watchZReport(std::string workingTurnId);
  static ZReport zReportOn(DatabaseSession& session, const std::string& workingTurnId);

  // ==== Sales report queries (sales_reports.cc) =============================
  // Each over an optional inclusive range of created_at in whole seconds;
  // days and weekdays are local. Figures are gross (returns included) except
  // the sales summary's total; nothing is rounded. The watch forms emit again
  // after writes to the tables they read; each reads through its
  // worker-side form (…On).

  /// Sales count and total net of returns, with the gross total per payment method.
  Stream<SalesSummary> watchSalesSummary(std::optional<DateTime> startDate, std::optional<DateTime> endDate);
  Task<SalesSummary> getSalesSummary(DateTime startDate, DateTime endDate);
  /// The sales summary's worker-side form (watchSalesSummary and getSalesSummary).
  static SalesSummary getSalesSummaryOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                        std::optional<DateTime> endDate);
  /// What the sales charged for their goods against their cost at the
  /// products' present purchase prices, both without the units returned: a
  /// sale's total less its tax spread over its lines in proportion to their
  /// totals, so a cart discount lowers the revenue (sales_profit.cc).
  Task<ProfitReport> getProfitReport(std::optional<DateTime> startDate, std::optional<DateTime> endDate);
  Stream<ProfitReport> watchProfitReport(std::optional<DateTime> startDate, std::optional<DateTime> endDate);
  /// `mostSalesHeld`: up to this many sales are held and matched with the
  /// range's lines in one pass; a range with more looks up each sale's lines.
  static ProfitReport getProfitReportOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                        std::optional<DateTime> endDate,
                                        std::int64_t mostSalesHeld = kMostProfitSalesHeld);
  /// The range's sales against `previous`, or without it against the window
  /// of the same length before the range (30 days without both bounds;
  /// without a start it ends 30 days before the stream was made, or for
  /// salesGrowthOn before the call).
  Stream<SalesGrowth> watchSalesGrowth(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                       std::optional<SalesGrowthWindow> previous = std::nullopt);
  static SalesGrowth salesGrowthOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                   std::optional<DateTime> endDate,
                                   std::optional<SalesGrowthWindow> previous = std::nullopt);
  /// Products by units sold, most first, at most `limit`.
  Stream<std::vector<TopProduct>> watchTopProducts(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                                   int limit);
  static std::vector<TopProduct> topProductsOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                               std::optional<DateTime> endDate, int limit);
  /// Oldest day first; days without sales are absent.
  Stream<std::vector<ProfitDayTotal>> watchProfitByDay(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate);
  static std::vector<ProfitDayTotal> profitByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                   std::optional<DateTime> endDate,
                                                   std::int64_t mostSalesHeld = kMostProfitSalesHeld);
  Stream<std::vector<SalesDayTotal>> watchSalesByDay(std::optional<DateTime> startDate,
                                                     std::optional<DateTime> endDate);
  static std::vector<SalesDayTotal> salesByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                 std::optional<DateTime> endDate);
  /// By day ascending; the order of the methods within a day is not fixed.
  Stream<std::vector<SalesDayMethodTotal>> watchSalesByDayByPaymentMethod(std::optional<DateTime> startDate,
                                                                          std::optional<DateTime> endDate);
  static std::vector<SalesDayMethodTotal> salesByDayByPaymentMethodOn(DatabaseSession& session,
                                                                      std::optional<DateTime> startDate,
                                                                      std::optional<DateTime> endDate);
  /// By serving user (not by turn), highest total first; sales without one are left out.
  Stream<std::vector<SalesUserTotal>> watchSalesByTurn(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate);
  static std::vector<SalesUserTotal> salesByTurnOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                   std::optional<DateTime> endDate);
  /// Sunday (7) first, then Monday (1) to Saturday (6); weekdays without sales are absent.
  Stream<std::vector<SalesWeekdayTotal>> watchSalesByWeekday(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate);
  static std::vector<SalesWeekdayTotal> salesByWeekdayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                         std::optional<DateTime> endDate);
  /// Every product (active or not) without a sale line in the range, by name.
  Stream<std::vector<DeadStockProduct>> watchDeadStock(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate);
  static std::vector<DeadStockProduct> deadStockOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                   std::optional<DateTime> endDate);
  /// Customers by money spent, most first, at most `limit`.
  Stream<std::vector<TopCustomer>> watchTopCustomers(std::optional<DateTime> startDate,
                                                     std::optional<DateTime> endDate, int limit);
  static std::vector<TopCustomer> topCustomersOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                 std::optional<DateTime> endDate, int limit);
  Stream<CustomerStats> watchCustomerStats(std::optional<DateTime> startDate, std::optional<DateTime> endDate);
  static CustomerStats customerStatsOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                       std::optional<DateTime> endDate);
  /// Stock times purchase price over every product and ingredient.
  Stream<InventoryValuation> watchInventoryValuation();
  static InventoryValuation inventoryValuationOn(DatabaseSession& session);

 private:
  /// createSaleOn's writes, inside the caller's savepoint, for a payment
  /// method already known to be the house account or not.
  static std::string storeSaleOn(DatabaseSession& session, NewSale sale, bool houseAccount);
};

}  // namespace tarvex
