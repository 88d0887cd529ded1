// SPDX-License-Identifier: MIT
#include "presentation/transactions/transactions.h"

#include <cstdio>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/utils/uuid.h"
#include "presentation/filters/filter_description.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {

// Turns the transactions filter into repository queries, and sales into table columns, KPI tiles
// and an export subtitle. The list and summary providers watch the same filter state and pass it
// through this conversion, so both are asked for the same selection. An empty search becomes no
// search at all. The remaining functions are stateless formatting helpers that work only on their
// arguments.
TransactionFilter TransactionsFilterState::query() const {
  return {.startDate = startDate,
          .endDate = endDate,
          .currencyId = currencyId,
          .userId = userId,
          .paymentMethod = paymentMethod,
          .searchQuery = searchQuery.empty() ? std::nullopt : std::optional<std::string>(searchQuery)};
}

// With autoDispose the filter lives as long as something listens to it; after that, the next
// listener gets a new TransactionsFilter and earlier choices are gone.
const NotifierProvider<TransactionsFilter> transactionsFilterProvider(
    [](Ref&) { return std::make_shared<TransactionsFilter>(); },
    {.autoDispose = true, .name = "transactionsFilterProvider"});

// Both the filter and the repository are watched, so a change in either runs this again and
// replaces the stream with one for the new query.
const StreamProvider<std::vector<TransactionItem>> filteredTransactionsProvider(
    [](Ref& ref) {
      const TransactionsFilterState filter = ref.watch(transactionsFilterProvider);
      return ref.watch(salesRepositoryProvider)->watchTransactions(filter.query());
    },
    {.autoDispose = true, .name = "filteredTransactionsProvider"});

// Takes its figures from a repository query of its own and not from the rows of the list, so the
// two streams can deliver at different moments after a filter change.
const StreamProvider<SalesSummary> filteredTransactionsSummaryProvider(
    [](Ref& ref) {
      const TransactionsFilterState filter = ref.watch(transactionsFilterProvider);
      return ref.watch(salesRepositoryProvider)->watchTransactionsSummary(filter.query());
    },
    {.autoDispose = true, .name = "filteredTransactionsSummaryProvider"});

// The date range is left out of the count: a payment method and a search text give 2 whatever the
// dates are, and the highest result is 4.
int activeTransactionsFilterCount(const TransactionsFilterState& filter) {
  return (filter.paymentMethod ? 1 : 0) + (filter.userId ? 1 : 0) + (filter.currencyId ? 1 : 0) +
         (filter.searchQuery.empty() ? 0 : 1);
}

std::string shortSaleId(const std::string& saleId) { return "#" + shortIdText(saleId); }

// A sale without a currency record is treated as CUP. The currency column sorts by this result
// too, so such sales group with those recorded in CUP.
std::string transactionCurrencyCode(const TransactionItem& item) {
  return item.currency ? item.currency->code : std::string("CUP");
}

// A stored value that matches no known method is returned unchanged, so the sale still shows
// something for its payment.
std::string paymentMethodLabel(const std::string& stored, const std::vector<PaymentMethodModel>& methods) {
  for (const PaymentMethodModel& method : methods) {
    if (method.id == stored) return method.displayLabel();
  }
  return stored;
}

// Two decimals with no currency sign or grouping: 1234.5 gives "1234.50". The edit form fills its
// fields with this text and later compares them with it, so a change of format affects both. The
// size passed to snprintf keeps an extremely large value inside the buffer by cutting it off.
std::string plainAmount(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Each column sorts by a raw value and, where the reader should see something else, has a separate
// text to display. Sorting totals as numbers puts 20 before 100; their texts would sort the other
// way round.
std::vector<SortableColumn<TransactionItem>> transactionsColumns(const AppLocalizations& l10n) {
  using Row = TransactionItem;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = std::string(l10n.sFecha()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.createdAt; },
                     .displayValue = [](const Row& r) { return formatTurnDateTime(r.sale.createdAt); }});
  // Sorts by the whole id although only the short form is shown, so sales with the same short form
  // still have a definite order.
  columns.push_back({.label = std::string(l10n.sVenta()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.id; },
                     // What tells the sales apart, with room for its copy button.
                     .displayValue = [](const Row& r) { return shortSaleId(r.sale.id); },
                     .numeric = true,
                     // "#" and eight of the widest hex digits (about 90), the copy
                     // button and its gap (30) and the cell's padding (32).
                     .minWidth = 156});
  columns.push_back({.label = std::string(l10n.sTotal()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.total; },
                     .displayValue = [](const Row& r) { return "$" + CurrencyFormatter::formatPrice(r.sale.total); },
                     .numeric = true});
  columns.push_back({.label = std::string(l10n.sMoneda()),
                     .sortValue = [](const Row& r) -> TableSortValue { return transactionCurrencyCode(r); }});
  // Sorts by the stored method value, not by its label, because this function is not given the
  // list of payment methods.
  columns.push_back({.label = std::string(l10n.sPago()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.paymentMethod; }});
  columns.push_back({.label = std::string(l10n.sArticulos()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.itemCount; },
                     .numeric = true});
  columns.push_back({.label = std::string(l10n.sCambio()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.change; },
                     .displayValue = [](const Row& r) {
                       // Zero change shows as a dash but still sorts as the number 0, below the
                       // sales that gave change.
                       return r.sale.change > 0 ? "$" + CurrencyFormatter::formatPrice(r.sale.change) : std::string("-");
                     },
                     .numeric = true});
  // A sale without a user sorts as empty text, ahead of the names in ascending order, and shows a
  // dash.
  columns.push_back({.label = std::string(l10n.sUsuario()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.user ? r.user->name : std::string(); },
                     .displayValue = [](const Row& r) { return r.user ? r.user->name : std::string("-"); }});
  // The dash for a missing reference is for display only; sorting sees empty text, so a reference
  // that really is "-" stays distinct.
  columns.push_back({.label = std::string(l10n.sRef()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.sale.evidence.value_or(""); },
                     .displayValue = [](const Row& r) { return r.sale.evidence.value_or("-"); }});
  // There is no data behind this column: its text is blank and its sort value is the same for each
  // row, so sorting is switched off.
  columns.push_back({.label = std::string(l10n.sAcciones()),
                     .sortValue = [](const Row&) -> TableSortValue { return std::string(); },
                     .displayValue = [](const Row&) { return std::string("    "); },
                     .minWidth = 100,
                     .sortable = false});
  return columns;
}

namespace {

// Finds the name for a filtered id, and tells a list that has no value yet from one that lacks the
// entry. The first gives "#" and the id, so the filter is still mentioned; the second gives none,
// the same as no filter. Entries need an id member that compares with a string, and name picks the
// text to show.
template <class T, class Name>
std::optional<std::string> filteredName(const std::optional<std::string>& id, const AsyncValue<std::vector<T>>& list,
                                        Name name) {
  if (!id) return std::nullopt;
  if (!list.hasValue()) return "#" + *id;
  for (const T& entry : list.value()) {
    if (entry.id == *id) return name(entry);
  }
  return std::nullopt;
}

}  // namespace

std::string transactionsExportSubtitle(const AppLocalizations& l10n, const TransactionsFilterState& filter,
                                       const AsyncValue<std::vector<CurrencyViewModel>>& currencies,
                                       const AsyncValue<std::vector<User>>& users) {
  // Currency and user are turned from ids into a code and a name through their lists, while the
  // payment method is passed on as stored. An empty search is passed as none.
  return buildFilterDescription(
      l10n, {{"Fecha", formatDateRange(l10n, filter.startDate, filter.endDate)},
             {"Pago", filter.paymentMethod},
             {"Moneda", filteredName(filter.currencyId, currencies, [](const CurrencyViewModel& c) { return c.code; })},
             {"Usuario", filteredName(filter.userId, users, [](const User& u) { return u.name; })},
             {std::string(l10n.sBusqueda()),
              filter.searchQuery.empty() ? std::nullopt : std::optional<std::string>(filter.searchQuery)}});
}

std::vector<TransactionKpiTile> transactionsKpiTiles(const AppLocalizations& l10n, const SalesSummary& summary,
                                                     const std::vector<PaymentMethodModel>& methods) {
  // Guards the division: with no sales the average is 0, and 150 over 4 sales gives 37.5.
  const double average = summary.count < 1 ? 0.0 : summary.totalSales / static_cast<double>(summary.count);
  std::vector<TransactionKpiTile> tiles{
      {.title = std::string(l10n.sTotal()), .value = "$" + CurrencyFormatter::formatPrice(summary.totalSales),
       .iconCode = IconCodes::pointOfSale},
      {.title = std::string(l10n.sTransacciones()), .value = std::to_string(summary.count),
       .iconCode = IconCodes::receipt},
      {.title = std::string(l10n.sTicketPromedio2()), .value = "$" + CurrencyFormatter::formatPrice(average),
       .iconCode = IconCodes::barChart}};
  // Adds one tile for each method in the summary, after the three fixed ones. It starts out as
  // unknown, titled with the raw id, so money taken under a method missing from the list still
  // appears; a match below replaces those defaults.
  for (const auto& [methodId, total] : summary.byMethod) {
    TransactionKpiTile tile{.title = methodId, .value = "$" + CurrencyFormatter::formatPrice(total),
                            .iconCode = IconCodes::creditCard, .unknownMethod = true};
    for (const PaymentMethodModel& method : methods) {
      // The search does not stop at a match, so if an id were listed twice the later entry would
      // set the title and colour.
      if (method.id != methodId) continue;
      tile.title = method.displayLabel();
      // An icon code of 0 means the method has none of its own, and the credit card icon stays.
      if (method.iconCode != 0) tile.iconCode = method.iconCode;
      tile.colorValue = method.colorValue;
      tile.unknownMethod = false;
    }
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

}  // namespace tarvex
