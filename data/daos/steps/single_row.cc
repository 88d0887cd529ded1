// SPDX-License-Identifier: MIT
#include "data/daos/steps/single_row.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace tarvex {

// Turns the rows of a read that can match one row at most into an optional, moving the row out of
// its own vector.
std::optional<sqlite::QueryRow> singleRowOrNone(std::vector<sqlite::QueryRow> rows) {
  if (rows.empty()) return std::nullopt;
  if (rows.size() > 1) {
    throw std::runtime_error("Expected at most one row, the query returned " + std::to_string(rows.size()));
  }
  return std::move(rows.front());
}

}  // namespace tarvex
