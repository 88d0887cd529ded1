// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace tarvex::testing {

/// The ids of rows, in their order, for comparing lists.
template <class Row>
std::vector<std::string> idsOf(const std::vector<Row>& rows) {
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

/// The names of rows, in their order.
template <class Row>
std::vector<std::string> namesOf(const std::vector<Row>& rows) {
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

}  // namespace tarvex::testing
