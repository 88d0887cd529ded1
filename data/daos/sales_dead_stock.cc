// SPDX-License-Identifier: MIT
// Dead stock: the products without a sale line in a range. Over months of
// sales and a large catalogue the answer is most of the products, so the read
// keeps to plain statements stepped here and copies each text once.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/daos/sales_read_statements.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

using sales_statements::ProductIdHash;
using ProductIds = std::unordered_set<std::string, ProductIdHash, std::equal_to<>>;

// The products of the range's lines, off the lines' index by time: the
// lines of a period lie side by side there with their product ids.
ProductIds soldIn(DatabaseSession& session, const std::optional<DateTime>& startDate,
                  const std::optional<DateTime>& endDate) {
  ProductIds sold;
  sqlite::Statement& lines =
      sales_statements::rangeLines(session, startDate, endDate, "si.product_id", "si.product_id IS NOT NULL");
  const sqlite::ResetOnExit done(lines);
  while (lines.step()) {
    const std::string_view productId = lines.columnTextView(0);
    if (!sold.contains(productId)) sold.emplace(productId);
  }
  return sold;
}

}  // namespace

std::vector<DeadStockProduct> SalesDao::deadStockOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                    std::optional<DateTime> endDate) {
  // The products sold in the range, gathered here: as a NOT IN list SQLite
  // writes every line of the period into a temporary index. Lines of
  // deleted products carry no product id and exclude nothing.
  const ProductIds sold = soldIn(session, startDate, endDate);

  // Put in name order here: both a row object per product and SQLite's sort
  // of the whole catalogue cost more than the query.
  sqlite::Statement& rows = session.prepare("SELECT id, name, code, stock FROM products");
  const sqlite::ResetOnExit done(rows);
  std::vector<DeadStockProduct> unsold;
  while (rows.step()) {
    const std::string_view id = rows.columnTextView(0);
    if (sold.contains(id)) continue;
    unsold.push_back({.code = rows.columnText(2),
                      .name = rows.columnText(1),
                      .productId = std::string(id),
                      .stock = rows.columnDouble(3)});
  }
  // By name as SQLite compares texts (byte by byte), equal names in the
  // table's order; positions sort faster than the records themselves.
  std::vector<std::uint32_t> order(unsold.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&unsold](std::uint32_t a, std::uint32_t b) { return unsold[a].name < unsold[b].name; });
  std::vector<DeadStockProduct> products;
  products.reserve(unsold.size());
  for (const std::uint32_t at : order) products.push_back(std::move(unsold[at]));
  return products;
}

}  // namespace tarvex
