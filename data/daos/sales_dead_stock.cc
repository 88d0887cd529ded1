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

// Every line once, off the lines' covering index. Only a line whose product
// is not yet known as sold looks up its sale (there, and in the range): a
// catalogue's sold products take a few look-ups each, not one per line.
ProductIds soldByReadingEveryLine(DatabaseSession& session, const SqlConditions& range) {
  SqlConditions ofTheLine = range;
  ofTheLine.add("s.id = ?");
  const std::string saleSql = ofTheLine.statement("SELECT 1 FROM sales s");
  const int saleIdParameter = static_cast<int>(ofTheLine.args.size()) + 1;

  ProductIds sold;
  sqlite::Statement& lines = session.prepare("SELECT product_id, sale_id FROM sale_items WHERE product_id IS NOT NULL");
  const sqlite::ResetOnExit linesDone(lines);
  while (lines.step()) {
    const std::string_view productId = lines.columnTextView(0);
    if (sold.contains(productId)) continue;
    // Asked for while the lines are mid-result, which keeps them cached.
    sqlite::Statement& sale = session.prepare(saleSql);
    const sqlite::ResetOnExit saleDone(sale);
    sale.bindAll(ofTheLine.args);
    sale.bind(saleIdParameter, lines.columnTextView(1));
    if (sale.step()) sold.emplace(productId);
  }
  return sold;
}

ProductIds soldByReadingTheRangesSales(DatabaseSession& session, const SqlConditions& range) {
  SqlConditions withProduct = range;
  withProduct.add("si.product_id IS NOT NULL");
  ProductIds sold;
  sqlite::Statement& lines = sales_statements::rangeLines(session, withProduct, "si.product_id");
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
  const SqlConditions range = createdAtRange(startDate, endDate, "s.");
  const ProductIds sold = sales_statements::spansMostSales(session, startDate, endDate) ? soldByReadingEveryLine(session, range)
                                                                      : soldByReadingTheRangesSales(session, range);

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
