// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_inventory_sheet.h"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "core/values/format_real.h"
#include "presentation/working_turns_history/turn_details_format.h"

namespace tarvex {
namespace {


// Builds a shift's inventory sheet and the table columns that show it. buildTurnSheet picks the
// items for the sheet type, counts the totals over them, sorts by name and only then applies the
// search, so typing a search does not change the totals. Figures are joined to items by id, and an
// id missing from a figure map counts as 0. turnSheetColumns reads the finished rows through
// member pointers and offers the movement columns only for the closing sheet, where those fields
// are filled.
std::string turnFoldedCase(std::string_view text) {
  // The length is passed because a string_view need not end in a null byte. GLib allocates the
  // result, so it is copied and then released with g_free.
  gchar* folded = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(folded);
  g_free(folded);
  return result;
}

std::string turnTrimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

double turnQuantityOf(const TurnQuantities& quantities, const std::string& id) {
  const auto found = quantities.find(id);
  return found == quantities.end() ? 0.0 : found->second;
}

std::unordered_map<std::string, double> turnStocksById(const std::vector<TurnSnapshotItem>& items) {
  std::unordered_map<std::string, double> stocks;
  for (const TurnSnapshotItem& item : items) stocks[item.id] = item.stock;  // a later item wins
  return stocks;
}

// The closing sheet lists every item of both snapshots, the opening one first.
std::vector<TurnSnapshotItem> turnItemsShown(const TurnSheets& sheets, InventorySnapshotType type) {
  if (type == InventorySnapshotType::initial) return sheets.initial;
  std::vector<TurnSnapshotItem> items;
  std::set<std::string> seen;
  // An id in both snapshots is kept once, from the opening one, so its name, code and unit come
  // from there. Its closing stock has to be looked up separately.
  for (const auto* list : {&sheets.initial, &sheets.finalSnapshot})
    for (const TurnSnapshotItem& item : *list)
      if (seen.insert(item.id).second) items.push_back(item);
  return items;
}

struct TurnItemWaste {
  double quantity = 0;
  std::vector<std::string> reasons;
};

std::unordered_map<std::string, TurnItemWaste> turnWasteById(const std::vector<TurnWasteEntry>& entries) {
  std::unordered_map<std::string, TurnItemWaste> waste;
  for (const TurnWasteEntry& entry : entries) {
    TurnItemWaste& item = waste[entry.entityId];
    // Quantities add up per item while each reason is kept once: records of 2 and 3 with the same
    // reason give 5 and one reason.
    item.quantity += entry.qty;
    if (std::find(item.reasons.begin(), item.reasons.end(), entry.reasonText) == item.reasons.end())
      item.reasons.push_back(entry.reasonText);
  }
  return waste;
}

std::string turnJoined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    // Tests the text so far, not the position, so empty leading parts leave no separator behind.
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

TurnSheet buildTurnSheet(const TurnSheets& sheets, InventorySnapshotType type, std::string_view search,
                         const TurnSheetFigures& figures) {
  const bool closing = type == InventorySnapshotType::final_;
  const auto opening = turnStocksById(sheets.initial);
  std::vector<TurnSnapshotItem> items = turnItemsShown(sheets, type);

  TurnSheet sheet;
  sheet.itemCount = static_cast<int>(items.size());
  if (closing) {
    const auto closingStocks = turnStocksById(sheets.finalSnapshot);
    for (const TurnSnapshotItem& item : items) {
      const auto found = closingStocks.find(item.id);
      // An item missing from the closing snapshot still counts as an item but adds no units and is
      // not out of stock. With closing stocks A 4 and B 0, and C only in the opening one,
      // itemCount is 3, totalUnits 4 and outOfStock 1.
      if (found == closingStocks.end()) continue;
      sheet.totalUnits += found->second;
      if (found->second <= 0) ++sheet.outOfStock;
    }
  } else {
    // at() finds every id, because on this branch the items are the very list the opening map was
    // built from.
    for (const TurnSnapshotItem& item : items) sheet.totalUnits += opening.at(item.id);
  }

  // Equal names keep their snapshot order. Folded names compare byte by byte, so one starting with
  // an accented letter comes after those starting with z.
  std::stable_sort(items.begin(), items.end(), [](const TurnSnapshotItem& a, const TurnSnapshotItem& b) {
    return turnFoldedCase(a.name) < turnFoldedCase(b.name);
  });
  const std::string wanted = turnFoldedCase(turnTrimmed(search));
  const auto waste = turnWasteById(figures.waste);
  for (const TurnSnapshotItem& item : items) {
    // A search of blanks alone trims to nothing and keeps every item; otherwise the text may sit
    // anywhere in the name or the code.
    if (!wanted.empty() && turnFoldedCase(item.name).find(wanted) == std::string::npos &&
        turnFoldedCase(item.code).find(wanted) == std::string::npos)
      continue;
    TurnSheetRow row{.id = item.id, .name = item.name, .code = item.code, .unitSymbol = turnUnitSymbol(item.unit)};
    // An item found only in the closing snapshot keeps an opening stock of 0.
    if (const auto found = opening.find(item.id); found != opening.end()) row.initial = found->second;
    if (closing) {
      row.entries = turnQuantityOf(figures.entries, item.id);
      if (const auto found = waste.find(item.id); found != waste.end()) {
        row.waste = found->second.quantity;
        row.wasteReasons = turnJoined(found->second.reasons, ", ");
      }
      row.houseAccount = turnQuantityOf(figures.houseAccount, item.id);
      // Consumption includes what went on the house account, so that part is taken out to avoid
      // subtracting it twice below: 10 consumed with 3 on the house account leaves 7. A negative
      // remainder becomes 0.
      row.sales = std::max(0.0, turnQuantityOf(figures.consumption, item.id) - row.houseAccount);
      // Calculated from the figures, not read from the closing snapshot, which feeds only the
      // totals above. Opening 20, entries 5, waste 2, house account 3 and sales 7 leave 13; a
      // result below 0 shows as 0.
      row.finalStock = std::max(0.0, row.initial + row.entries - row.waste - row.houseAccount - row.sales);
    }
    // On the opening sheet entries stay 0, so this equals the opening stock.
    row.available = row.initial + row.entries;
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

std::string turnTotalUnitsText(double totalUnits) { return formatFixed(totalUnits, 1); }

}  // namespace tarvex

namespace tarvex {

std::string turnSheetWasteText(const TurnSheetRow& row) {
  std::string text = turnQuantityText(row.unitSymbol, row.waste);
  if (!row.wasteReasons.empty() && row.wasteReasons != "-") text += " · " + row.wasteReasons;
  return text;
}

std::vector<SortableColumn<TurnSheetRow>> turnSheetColumns(InventorySnapshotType type) {
  using Row = TurnSheetRow;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = "Producto",
                     .sortValue = [](const Row& r) -> TableSortValue { return r.name; },
                     .minWidth = 200});
  columns.push_back({.label = "Código",
                     .sortValue = [](const Row& r) -> TableSortValue { return r.code; },
                     .minWidth = 80});
  // Sorting uses the raw number while the cell shows text with the unit, so 10 comes after 9.5,
  // which text order would reverse. The lambdas capture the member pointer by value and stay valid
  // after this function returns.
  const auto quantity = [](std::string label, double Row::*figure, double minWidth) {
    return SortableColumn<Row>{.label = std::move(label),
                               .sortValue = [figure](const Row& r) -> TableSortValue { return r.*figure; },
                               .displayValue = [figure](const Row& r) { return turnQuantityText(r.unitSymbol, r.*figure); },
                               .numeric = true,
                               .minWidth = minWidth};
  };
  columns.push_back(quantity("Inicio", &Row::initial, 80));
  if (type == InventorySnapshotType::initial) return columns;
  columns.push_back(quantity("Entrada", &Row::entries, 80));
  columns.push_back(quantity("Disponible", &Row::available, 90));
  SortableColumn<Row> waste = quantity("Merma", &Row::waste, 80);
  // Replaces only the shown text; the column still sorts by the wasted quantity.
  waste.displayValue = [](const Row& r) { return turnSheetWasteText(r); };
  columns.push_back(std::move(waste));
  columns.push_back(quantity("Cuenta casa", &Row::houseAccount, 100));
  columns.push_back(quantity("Ventas", &Row::sales, 80));
  columns.push_back(quantity("Final", &Row::finalStock, 80));
  return columns;
}

}  // namespace tarvex
