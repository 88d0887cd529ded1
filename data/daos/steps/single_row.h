// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "data/sqlite/query_row.h"

namespace tarvex {

/// The one row of a single-row read, or none.
/// @throw std::runtime_error when there is more than one.
std::optional<sqlite::QueryRow> singleRowOrNone(std::vector<sqlite::QueryRow> rows);

}  // namespace tarvex
