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

/// The lines of the sales in `range` (conditions over `sales s`) with the
/// columns given (over `sale_items si`), bound and ready to step. The sales
/// lead (CROSS JOIN keeps that order): a short range reads its own sales
/// through the time index, all of time reads each sale's lines side by side
/// off the covering index, and neither pays a look-up of the sale for every
/// line.
sqlite::Statement& rangeLines(DatabaseSession& session, const SqlConditions& range, std::string_view columns);

/// The day text SQLite's DATE() gives ("2024-05-01") as that day's local midnight.
DateTime localDay(const sqlite::SqlValue& dayText);

}  // namespace tarvex::sales_statements
