// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarvex::sqlite {

/// @brief The column names of a result, made once per statement and shared
/// by every row read from it.
struct ResultColumns {
  explicit ResultColumns(std::vector<std::string> columnNames) : names(std::move(columnNames)) {
    for (std::size_t i = 1; i < names.size() && !repeatsAName; ++i) {
      for (std::size_t j = 0; j < i && !repeatsAName; ++j) repeatsAName = names[i] == names[j];
    }
  }

  std::vector<std::string> names;
  /// Two columns share a name (a join's SELECT *): a name then means its first column.
  bool repeatsAName = false;
};

}  // namespace tarvex::sqlite
