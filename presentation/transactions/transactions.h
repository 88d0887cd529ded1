// SPDX-License-Identifier: MIT
#pragma once
// The transactions list without its widgets: the filter, the two streams it
// drives, the table's columns, the export's subtitle and the figures row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "data/models/payment_method_model.h"
#include "data/models/sales_summary.h"
#include "data/models/transaction_filter.h"
#include "data/models/transaction_item.h"
#include "data/tables/users.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

class AppLocalizations;

/// What the transactions list shows: every field none (or empty) means all.
struct TransactionsFilterState {
  std::optional<std::string> currencyId{};
  std::optional<DateTime> endDate{};
  std::optional<std::string> paymentMethod{};  ///< a payment method's id
  std::string searchQuery{};                   ///< as typed
  std::optional<DateTime> startDate{};
  std::optional<std::string> userId{};

  /// The query of both streams; an empty search filters nothing.
  TransactionFilter query() const;
  bool operator==(const TransactionsFilterState&) const = default;
};

/// @brief The list's filter; disposed with the screen, so each visit starts
/// from every sale.
class TransactionsFilter : public ListFilter<TransactionsFilterState> {
 public:
  void setDateRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  void setPaymentMethod(std::optional<std::string> id) {
    setField(&TransactionsFilterState::paymentMethod, std::move(id));
  }
  void setCurrency(std::optional<std::string> id) { setField(&TransactionsFilterState::currencyId, std::move(id)); }
  void setUser(std::optional<std::string> id) { setField(&TransactionsFilterState::userId, std::move(id)); }
};

extern const NotifierProvider<TransactionsFilter> transactionsFilterProvider;
/// The filtered sales, newest first, again on every change of sales, users or currencies.
extern const StreamProvider<std::vector<TransactionItem>> filteredTransactionsProvider;
/// Count, total and per-method totals over exactly the listed sales.
extern const StreamProvider<SalesSummary> filteredTransactionsSummaryProvider;

/// Payment method, user, currency and a search that is not empty count one
/// each; the date range does not.
int activeTransactionsFilterCount(const TransactionsFilterState& filter);

/// "#" and the first 8 characters of a sale id (all of a shorter one).
std::string shortSaleId(const std::string& saleId);
/// The currency code a sale shows: "CUP" when it has no currency row.
std::string transactionCurrencyCode(const TransactionItem& item);
/// The label of the method with that id; the stored value itself when none matches.
std::string paymentMethodLabel(const std::string& stored, const std::vector<PaymentMethodModel>& methods);
/// Two decimals, no grouping: the amounts of the detail dialog.
std::string plainAmount(double value);

/// Date, sale, total, currency, payment, items, change, user, reference and
/// the actions; the sort values are what the exports write.
std::vector<SortableColumn<TransactionItem>> transactionsColumns(const AppLocalizations& l10n);

/// The export's subtitle. The names of the filtered currency and user come
/// from their lists; "#" and the id while a list is not loaded.
std::string transactionsExportSubtitle(const AppLocalizations& l10n, const TransactionsFilterState& filter,
                                       const AsyncValue<std::vector<CurrencyViewModel>>& currencies,
                                       const AsyncValue<std::vector<User>>& users);

/// One figure tile: its title, its value text and the look of a method tile.
struct TransactionKpiTile {
  std::string title;
  std::string value;
  std::int64_t iconCode = 0;
  std::optional<std::int64_t> colorValue{};  ///< ARGB of a known method
  bool unknownMethod = false;               ///< a method tile without a stored method: grey
  bool operator==(const TransactionKpiTile&) const = default;
};

/// Total, transactions, average ticket, then one tile per method of the summary.
std::vector<TransactionKpiTile> transactionsKpiTiles(const AppLocalizations& l10n, const SalesSummary& summary,
                                                     const std::vector<PaymentMethodModel>& methods);

}  // namespace tarvex
