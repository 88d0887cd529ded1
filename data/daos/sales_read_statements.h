// SPDX-License-Identifier: MIT
#pragma once
// The worker-side pieces that the sales list and the sales reports share.
// Internal to SalesDao.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/daos/steps/cell_values.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/transaction_filter.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
#include "data/types/date_time.h"

namespace tarvex::sales_statements {

/// Hashes a text of either kind, so a set or map keyed by product ids is
/// searched with a cell's text as it is, without copying it.
struct ProductIdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
};

/// The list's conditions over `sales s`, in the order dates, currency, user,
/// payment method, search.
SqlConditions transactionConditions(const TransactionFilter& filter);

/// Payment method id to the summed `total` of the sales matching `conditions`
/// (conditions over `sales s`).
std::map<std::string, double> totalsByPaymentMethod(DatabaseSession& session, const SqlConditions& conditions);

/// The lines of the sales made in the range with the columns given (over
/// `sale_items si`), and `condition` over them when given, bound and ready to
/// step: one range of the lines' index by their sale's time ("sold_at", the
/// open-time maintenance keeps it equal to the sale's "created_at"), which
/// holds the lines of a period side by side and what the reports sum.
sqlite::Statement& rangeLines(DatabaseSession& session, const std::optional<DateTime>& startDate,
                              const std::optional<DateTime>& endDate, std::string_view columns,
                              std::string_view condition = {});

/// The day text SQLite's DATE() gives ("2024-05-01") as that day's local midnight.
DateTime localDay(const sqlite::SqlValue& dayText);
DateTime localDay(const std::string& dayText);

/// A local day on which sales were made, with its seconds inside the range
/// asked for: the day DATE(created_at, 'unixepoch', 'localtime') gives each
/// of its sales, and no other sale.
struct SalesDay {
  LocalDay day;
  std::string text;             ///< "YYYY-MM-DD"
  std::int64_t first = 0;       ///< the day's (or the range's) first second
  std::int64_t end = 0;         ///< the next day's first second
  std::int64_t rangeLast = 0;   ///< the range's last second (inclusive)
};

/// The condition of a day's sales, over `sales` with `prefix`, bound by bindDay.
std::string salesOfTheDay(std::string_view prefix = {});
/// Binds the day to the statement's parameters `from` to `from` + 2.
void bindDay(sqlite::Statement& statement, const SalesDay& day, int from = 1);

/// The local days of the range that hold a sale, oldest first: one look-up
/// of the time index per day, where a GROUP BY on the local date works out a
/// date for every sale. A report then sums each day by its bounds, off the
/// index of the sales' figures.
std::vector<SalesDay> salesDaysOf(DatabaseSession& session, const std::optional<DateTime>& startDate,
                                  const std::optional<DateTime>& endDate);

/// The local day of the instant with its first second and the next day's.
SalesDay salesDayAround(std::int64_t moment);

}  // namespace tarvex::sales_statements
