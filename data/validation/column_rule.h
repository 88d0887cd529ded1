// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace tarvex {

/// @brief The write rules of one table column, as the write validation sees them.
///
/// One constant array of these per table, in declared column order, emitted by
/// the table generator from the table's declaration.
struct ColumnRule {
  std::string_view sqlName;    ///< "unitary_price_buy"
  std::string_view fieldName;  ///< "unitaryPriceBuy": the name failures report
  bool nullable = false;
  /// NOT NULL with neither an SQL default, a writer-side default nor auto-increment.
  bool requiredOnInsert = false;
  /// Enumeration and image-list columns go through a converter and are never
  /// validated; a missing one is left to the column's NOT NULL constraint.
  bool converted = false;
  /// Length bounds of a text column in UTF-16 code units, both inclusive.
  std::optional<int> minLength{};
  std::optional<int> maxLength{};
};

}  // namespace tarvex
