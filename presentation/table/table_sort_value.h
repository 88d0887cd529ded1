// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "data/types/date_time.h"

namespace tarvex {

/// The value a table sorts a column by: a whole number, a real, a text or a
/// date-time. It is also the raw value the table's exports receive.
using TableSortValue = std::variant<std::int64_t, double, std::string, DateTime>;

/// The values' natural order: numbers numerically (whole and real alike),
/// texts by their UTF-16 code units, date-times chronologically. Values of
/// different kinds (which one column never mixes) order by kind. Negative,
/// zero or positive.
int compareTableSortValues(const TableSortValue& a, const TableSortValue& b) noexcept;

/// The text measured for a cell that has no display text of its own: the
/// number as written ("12", "12.5"), the text itself, the date-time's
/// "2024-05-01 10:00:00.000".
std::string tableSortValueText(const TableSortValue& value);

}  // namespace tarvex
