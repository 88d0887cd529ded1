// SPDX-License-Identifier: MIT
#include "network/server/queries/query_delta.h"

#include <optional>
#include <unordered_map>

namespace tarvex {
namespace {

// Compares two results of a live query and decides how the difference is reported. Rows are
// reduced to an id text and indexed by it; computeDelta looks the ids of one result up in the
// other and uses deepEquals to tell a changed row from an unchanged one. needsFullUpdate then
// weighs that delta against the new result, so it must be given the delta of the same two results.
std::optional<std::string> identity(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  auto found = row.find("id");
  if (found == row.end() || found->is_null()) return std::nullopt;
  return found->is_string() ? found->get<std::string>() : found->dump();
}

// Holds pointers into the result it was built from, which must outlive the index and stay
// unmodified meanwhile.
struct RowIndex {
  std::vector<std::string> order;
  std::unordered_map<std::string, const Json*> rows;

  explicit RowIndex(const Json& result) {
    for (const Json& row : result) {
      std::optional<std::string> id = identity(row);
      if (!id) continue;
      // A repeated id replaces the pointer but keeps its first place: ids 1, 2, 1 give the order
      // 1, 2, with 1 pointing at the third row.
      auto [position, added] = rows.insert_or_assign(*id, &row);
      if (added) order.push_back(*id);
    }
  }
};

bool hasIdKey(const Json& rows) {
  for (const Json& row : rows)
    if (row.is_object() && row.contains("id")) return true;
  return false;
}

}  // namespace

bool deepEquals(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto other = b.find(key);
      if (other == b.end() || !deepEquals(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!deepEquals(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number() && b.is_number()) {
    // Two integers are not compared as doubles, which cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.is_number_integer() && b.is_number_integer()) return a == b;
    return a.get<double>() == b.get<double>();
  }
  return a == b;
}

QueryDelta computeDelta(const Json& oldRows, const Json& newRows) {
  const RowIndex before(oldRows);
  const RowIndex after(newRows);
  QueryDelta delta;
  for (const std::string& id : after.order) {
    const Json& row = *after.rows.at(id);
    auto old = before.rows.find(id);
    if (old == before.rows.end()) {
      delta.added.push_back(row);
    } else if (!deepEquals(*old->second, row)) {
      delta.updated.push_back(row);
    }
  }
  for (const std::string& id : before.order)
    if (!after.rows.contains(id)) delta.removed.push_back(id);
  return delta;
}

Json orderedIds(const Json& rows) {
  Json ids = Json::array();
  for (const Json& row : rows)
    if (std::optional<std::string> id = identity(row)) ids.push_back(std::move(*id));
  return ids;
}

bool needsFullUpdate(const Json& oldRows, const Json& newRows, const QueryDelta& delta) {
  // Rows without ids leave the delta empty, so their change has to be found in the text.
  if (!hasIdKey(oldRows) && !hasIdKey(newRows) && oldRows.dump() != newRows.dump()) return true;
  const std::size_t changes = delta.changeCount();
  // Removals count as changes too. With 4 new rows, 2 changes still go out as a delta and 3 call
  // for the whole result.
  return changes != 0 && (newRows.empty() || static_cast<double>(changes) > static_cast<double>(newRows.size()) / 2.0);
}

}  // namespace tarvex
