// SPDX-License-Identifier: MIT
#include "data/daos/sales_read_statements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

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

sqlite::Statement& rangeLines(DatabaseSession& session, const std::optional<DateTime>& startDate,
                              const std::optional<DateTime>& endDate, std::string_view columns,
                              std::string_view condition) {
  SqlConditions range;
  if (startDate) range.add("si.sold_at >= ?", {startDate->secondsSinceEpoch()});
  if (endDate) range.add("si.sold_at <= ?", {endDate->secondsSinceEpoch()});
  // A line whose sale is gone has no time and belongs to no range.
  if (range.parts.empty()) range.add("si.sold_at IS NOT NULL");
  if (!condition.empty()) range.add(std::string(condition));
  sqlite::Statement& lines = session.prepare(range.statement("SELECT " + std::string(columns) + " FROM sale_items si"));
  lines.bindAll(range.args);
  return lines;
}

DateTime localDay(const sqlite::SqlValue& dayText) { return localDay(std::get<std::string>(dayText)); }
DateTime localDay(const std::string& dayText) { return DateTime::parse(dayText); }

namespace {

LocalDay dayAt(std::int64_t second) { return localDayOf(DateTime::fromSeconds(second)); }

// The first second whose local day is `day` or later. Local midnight as the
// calendar gives it, unless the clock moves at midnight that day (or the
// night before): then it is searched for within the hours around it.
std::int64_t firstSecondOf(LocalDay day) {
  const long long wanted = civilDayNumber(day);
  const auto reached = [wanted](std::int64_t second) { return civilDayNumber(dayAt(second)) >= wanted; };
  const std::int64_t midnight = localMoment(day).secondsSinceEpoch();
  if (reached(midnight) && !reached(midnight - 1)) return midnight;
  std::int64_t before = midnight - 6 * 3600;  // not reached
  std::int64_t after = midnight + 6 * 3600;   // reached
  while (after - before > 1) {
    const std::int64_t middle = before + (after - before) / 2;
    (reached(middle) ? after : before) = middle;
  }
  return after;
}

}  // namespace

SalesDay salesDayAround(std::int64_t moment) {
  SalesDay found;
  found.day = dayAt(moment);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", found.day.year, found.day.month, found.day.day);
  found.text = text;
  found.first = firstSecondOf(found.day);
  // Noon and a day later lies in the next day whatever the clock does at night.
  found.end = firstSecondOf(dayAt(localMoment(found.day, 12).secondsSinceEpoch() + 24 * 3600));
  found.rangeLast = std::numeric_limits<std::int64_t>::max();
  return found;
}

std::string salesOfTheDay(std::string_view prefix) {
  const std::string column = std::string(prefix) + "created_at";
  return column + " >= ? AND " + column + " < ? AND " + column + " <= ?";
}

void bindDay(sqlite::Statement& statement, const SalesDay& day, int from) {
  statement.bind(from, day.first);
  statement.bind(from + 1, day.end);
  statement.bind(from + 2, day.rangeLast);
}

std::vector<SalesDay> salesDaysOf(DatabaseSession& session, const std::optional<DateTime>& startDate,
                                  const std::optional<DateTime>& endDate) {
  const std::int64_t rangeLast = endDate ? endDate->secondsSinceEpoch() : std::numeric_limits<std::int64_t>::max();
  sqlite::Statement& next =
      session.prepare("SELECT MIN(created_at) FROM sales WHERE created_at >= ? AND created_at <= ?");
  std::vector<SalesDay> days;
  std::optional<std::int64_t> from;
  if (startDate) from = startDate->secondsSinceEpoch();
  while (!from || *from <= rangeLast) {
    const sqlite::ResetOnExit done(next);
    next.bind(1, from.value_or(std::numeric_limits<std::int64_t>::min()));
    next.bind(2, rangeLast);
    if (!next.step() || next.isNull(0)) break;
    // A second's fraction, where a peer stored one, still falls within the day.
    SalesDay day = salesDayAround(static_cast<std::int64_t>(std::floor(next.columnDouble(0))));
    // Only a time that is no number (a text, which sorts after every number) lies behind.
    if (from && day.end <= *from) break;
    if (from) day.first = std::max(day.first, *from);
    day.rangeLast = rangeLast;
    from = day.end;
    days.push_back(std::move(day));
  }
  return days;
}

}  // namespace tarvex::sales_statements
