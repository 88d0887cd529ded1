// SPDX-License-Identifier: MIT
#include "presentation/returns/returns.h"

#include <utility>

#include "core/l10n/app_localizations.h"
#include "data/models/sale_edit_calculation.h"
#include "presentation/filters/filter_description.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/returns/return_repository_provider.h"

namespace tarvex {

// Carries the returns list from filter to table and export, and works out what the return dialog
// refunds. The filter state is converted here into the repository's query, with an empty search
// turned into no search at all; the stream provider sends that query whenever the filter changes.
// The figures and columns are computed from the returns that come back. The dialog's two functions
// stand apart from the list: both take the sale's lines and a map of chosen units per line id, and
// select lines by the same test.
ReturnFilter ReturnsFilterState::query() const {
  return {.startDate = startDate,
          .endDate = endDate,
          .reason = reason,
          .userId = userId,
          .searchQuery = searchQuery.empty() ? std::nullopt : std::optional<std::string>(searchQuery)};
}

const NotifierProvider<ReturnsFilter> returnsFilterProvider([](Ref&) { return std::make_shared<ReturnsFilter>(); },
                                                            {.name = "returnsFilterProvider"});

const StreamProvider<std::vector<SaleReturn>> filteredReturnsProvider(
    [](Ref& ref) {
      // Watching the filter makes a change to any of its fields run this again with a new query.
      // The search text is part of that query, so the repository does the searching, not code over
      // rows already loaded.
      const ReturnsFilterState filter = ref.watch(returnsFilterProvider);
      return ref.watch(returnRepositoryProvider)->watchAllReturns(filter.query());
    },
    {.name = "filteredReturnsProvider"});

int activeReturnsFilterCount(const ReturnsFilterState& filter) {
  return (filter.userId ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.reason ? 1 : 0);
}

ReturnsKpis returnsKpis(const std::vector<SaleReturn>& returns) {
  ReturnsKpis kpis;
  for (const SaleReturn& entry : returns) {
    // The total is added before the reason is looked at, so a return with none of the three
    // reasons below would still count in the total and the average.
    kpis.totalReturned += entry.total;
    if (entry.reason == ReturnReason::damaged) kpis.damaged += entry.total;
    if (entry.reason == ReturnReason::customerRequest) kpis.customerRequest += entry.total;
    if (entry.reason == ReturnReason::error) kpis.error += entry.total;
  }
  kpis.count = static_cast<std::int64_t>(returns.size());
  // With no returns the average is set to 0, as 0 / 0 would give NaN.
  kpis.average = returns.empty() ? 0.0 : kpis.totalReturned / static_cast<double>(returns.size());
  return kpis;
}

std::vector<SortableColumn<SaleReturn>> returnsColumns(const AppLocalizations& l10n) {
  using Row = SaleReturn;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = std::string(l10n.sFecha()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.createdAt; },
                     .displayValue = [](const Row& r) { return formatTurnDateTime(r.createdAt); }});
  columns.push_back({.label = std::string(l10n.sDevolucion()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.id; },
                     .displayValue = [](const Row& r) { return copyableIdWidthText(r.id); },
                     .numeric = true});
  columns.push_back({.label = std::string(l10n.sVenta()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.saleId; },
                     .displayValue = [](const Row& r) { return copyableIdWidthText(r.saleId) + "    "; },
                     .numeric = true});
  columns.push_back({.label = std::string(l10n.sMotivo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return label(r.reason); }});
  // The minus sign belongs to the shown text alone; sorting uses the total as stored, so ascending
  // order puts the smallest refund first.
  columns.push_back({.label = std::string(l10n.sTotal()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.total; },
                     .displayValue = [](const Row& r) { return "-$" + CurrencyFormatter::formatPrice(r.total); },
                     .numeric = true});
  return columns;
}

std::string returnsExportSubtitle(const AppLocalizations& l10n, const ReturnsFilterState& filter,
                                  const AsyncValue<std::vector<User>>& users) {
  std::optional<std::string> user;
  if (filter.userId) {
    // The list may still be loading or have failed, and its value can be read only when there is
    // one; until then the id stands in for the name.
    if (!users.hasValue()) {
      user = "#" + *filter.userId;
    } else {
      for (const User& candidate : users.value()) {
        if (candidate.id == *filter.userId) {
          user = candidate.name;
          break;
        }
      }
    }
  }
  return buildFilterDescription(
      l10n, {{"Fecha", formatDateRange(l10n, filter.startDate, filter.endDate)},
             {"Motivo", filter.reason ? std::optional<std::string>(label(*filter.reason)) : std::nullopt},
             {"Usuario", user},
             {std::string(l10n.sBusqueda()),
              filter.searchQuery.empty() ? std::nullopt : std::optional<std::string>(filter.searchQuery)}});
}

double returnRefundPreview(const std::vector<SaleItem>& lines, double saleTotal,
                           const std::map<std::string, std::int64_t>& chosen) {
  // Sums all the sale's lines, chosen or not, because the ratio relates the whole sale's lines to
  // its total. Summing only the chosen ones would change the ratio with the selection.
  double lineSum = 0.0;
  for (const SaleItem& line : lines) lineSum += line.total;
  const double ratio = returnProrationRatio(lineSum, saleTotal);
  double refund = 0.0;
  for (const SaleItem& line : lines) {
    const auto found = chosen.find(line.id);
    if (found == chosen.end() || found->second < 1) continue;
    // Uses what the line came to per unit: a line of 3 units totalling 30 gives 10, so 2 chosen
    // units at a ratio of 1 refund 20. A quantity below 1 cannot be divided by, so the price
    // stands in.
    const double unit = line.quantity < 1 ? line.price : line.total / static_cast<double>(line.quantity);
    refund += unit * ratio * static_cast<double>(found->second);
  }
  // Rounded once, after the sum: three parts of 0.333 make 1.00, whereas rounding each first would
  // make 0.99.
  return saleEditRoundCents(refund);
}

std::vector<ReturnItemInput> chosenReturnItems(const std::vector<SaleItem>& lines,
                                               const std::map<std::string, std::int64_t>& chosen) {
  std::vector<ReturnItemInput> items;
  // Walks the lines and not the map, so the result follows the sale's order rather than the order
  // of ids, and a chosen id that matches no line is ignored.
  for (const SaleItem& line : lines) {
    const auto found = chosen.find(line.id);
    // Must stay the same test as in returnRefundPreview, or the refund shown would cover other
    // lines than those handed over.
    if (found != chosen.end() && found->second >= 1) items.push_back({line.id, found->second});
  }
  return items;
}

}  // namespace tarvex
