// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/sqlite/sql_value.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @brief A statement with its values bound in the order of its "?".
struct BoundStatement {
  std::string sql;
  std::vector<sqlite::SqlValue> args;
};

/// @brief The optional conditions of a filtered read: fixed SQL fragments
/// with "?" placeholders, their values bound in the same order.
struct SqlConditions {
  std::vector<std::string> parts;
  std::vector<sqlite::SqlValue> args;

  void add(std::string condition, std::vector<sqlite::SqlValue> values = {}) {
    parts.push_back(std::move(condition));
    for (auto& value : values) args.push_back(std::move(value));
  }

  /// "WHERE a AND b" (no leading or trailing blank); empty without conditions.
  std::string whereClause() const {
    std::string clause;
    for (std::size_t i = 0; i < parts.size(); ++i) clause += (i == 0 ? "WHERE " : " AND ") + parts[i];
    return clause;
  }

  /// `head`, then " WHERE ..." when there are conditions, then `tail`.
  std::string statement(const std::string& head, const std::string& tail = {}) const {
    return parts.empty() ? head + tail : head + " " + whereClause() + tail;
  }

  /// statement(head, tail) with the conditions' values.
  BoundStatement bound(const std::string& head, const std::string& tail = {}) const& {
    return {statement(head, tail), args};
  }
  BoundStatement bound(const std::string& head, const std::string& tail = {}) && {
    std::string sql = statement(head, tail);
    return {std::move(sql), std::move(args)};
  }
};

/// "<prefix>created_at >= ?" and "<prefix>created_at <= ?" for the bounds
/// given, start first, bound in whole seconds.
inline SqlConditions createdAtRange(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate,
                                    std::string_view prefix = {}) {
  SqlConditions conditions;
  if (startDate) conditions.add(std::string(prefix) + "created_at >= ?", {startDate->secondsSinceEpoch()});
  if (endDate) conditions.add(std::string(prefix) + "created_at <= ?", {endDate->secondsSinceEpoch()});
  return conditions;
}

/// A text filter that applies: given and not empty.
inline bool isGivenText(const std::optional<std::string>& text) { return text && !text->empty(); }

/// The LIKE pattern of a search text: the text between two "%", its own "%",
/// "_" and "\" escaped, so a typed "50%" finds "50%" only. Use with
/// `LIKE ? ESCAPE '\'`.
inline std::string containsPattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace tarvex
