// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/sqlite/sql_value.h"

namespace tarvex {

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
};

/// A text filter that applies: given and not empty.
inline bool isGivenText(const std::optional<std::string>& text) { return text && !text->empty(); }

/// The LIKE pattern of a search text: the text as typed between two "%".
inline std::string containsPattern(const std::string& text) { return "%" + text + "%"; }

}  // namespace tarvex
