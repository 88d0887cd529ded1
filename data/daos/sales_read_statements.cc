// SPDX-License-Identifier: MIT
#include "data/daos/sales_read_statements.h"

namespace tarvex::sales_statements {

SqlConditions transactionConditions(const TransactionFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate, "s.");
  if (filter.currencyId) conditions.add("s.currency_id = ?", {*filter.currencyId});
  if (filter.userId) conditions.add("s.served_by_user_id = ?", {*filter.userId});
  if (filter.paymentMethod) conditions.add("s.payment_method = ?", {*filter.paymentMethod});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    // The users matching the name are found once, not joined to every sale.
    conditions.add(
        "(s.evidence LIKE ? ESCAPE '\\' OR s.served_by_user_id IN (SELECT id FROM users WHERE name LIKE ? ESCAPE '\\') "
        "OR s.id LIKE ? ESCAPE '\\')",
        {pattern, pattern, pattern});
  }
  return conditions;
}

std::map<std::string, double> totalsByPaymentMethod(DatabaseSession& session, const SqlConditions& conditions) {
  const std::string sql = conditions.statement(
      "SELECT s.payment_method AS pm, SUM(s.total) AS t FROM sales s",
      " GROUP BY s.payment_method");
  std::map<std::string, double> totals;
  for (const auto& row : session.select(sql, conditions.args)) {
    totals[textOrEmpty(row.at("pm"))] = realOrZero(row.at("t"));
  }
  return totals;
}

sqlite::Statement& rangeLines(DatabaseSession& session, const SqlConditions& range, std::string_view columns) {
  sqlite::Statement& lines = session.prepare(range.statement(
      "SELECT " + std::string(columns) + " FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id"));
  lines.bindAll(range.args);
  return lines;
}

DateTime localDay(const sqlite::SqlValue& dayText) { return DateTime::parse(std::get<std::string>(dayText)); }

}  // namespace tarvex::sales_statements
