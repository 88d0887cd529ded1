// SPDX-License-Identifier: MIT
#pragma once
// How a live query's new result differs from the one last sent, row by row
// through each row's "id" (its text form: 7 and "7" are one identity), and
// whether its subscribers get the difference or the whole result.
#include <string>
#include <vector>

#include "core/values/value_type.h"

namespace tarvex {

struct QueryDelta {
  Json added = Json::array();    // rows whose id is new
  Json updated = Json::array();  // rows whose id was there with other content, as they are now
  Json removed = Json::array();  // id texts gone
  std::size_t changeCount() const { return added.size() + updated.size() + removed.size(); }
};

/// Equality of JSON values with object keys in any order and numbers by value (1 == 1.0).
bool deepEquals(const Json& a, const Json& b);

/// Rows without a non-null "id" take no part; of two rows with one identity
/// the later counts, at the earlier one's place.
QueryDelta computeDelta(const Json& oldRows, const Json& newRows);

/// The id texts of the result's rows that have one, in order, repeats kept.
Json orderedIds(const Json& rows);

/// Whether every subscriber takes the whole result: rows without ids whose
/// text changed, a result that became empty, or more than half of the new
/// rows changed.
bool needsFullUpdate(const Json& oldRows, const Json& newRows, const QueryDelta& delta);

}  // namespace tarvex
