// SPDX-License-Identifier: MIT
#include "network/sync/audit_diff.h"

namespace tarvex {
namespace {

// Compares two JSON records field by field and writes the differences as audit text. The compute
// step gathers field names, reads each from both sides through this lookup and keeps the unequal
// pairs, which encode then nests under "changes". An absent field and a record that is no object
// both read as null, so adding a field whose value is null counts as no change.
Json fieldOf(const Json& record, const std::string& field) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(field);
  return it == record.end() ? Json(nullptr) : *it;
}

// nlohmann compares an integer and a real by value already; the same holds
// inside lists and objects.
bool sameValue(const Json& a, const Json& b) { return a == b; }

}  // namespace

AuditDifference AuditDiff::compute(const Json& before, const Json& after) {
  std::vector<std::string> fields;
  if (before.is_object()) {
    for (auto it = before.begin(); it != before.end(); ++it) fields.push_back(it.key());
  }
  if (after.is_object()) {
    for (auto it = after.begin(); it != after.end(); ++it) {
      // Names already gathered from the first record are skipped, giving each field one entry.
      if (!before.is_object() || !before.contains(it.key())) fields.push_back(it.key());
    }
  }
  AuditDifference difference;
  // With {"a":1,"b":2} before and {"b":3,"c":null} after, a goes from 1 to null, b from 2 to 3,
  // and c is dropped.
  for (const std::string& field : fields) {
    Json oldValue = fieldOf(before, field);
    Json newValue = fieldOf(after, field);
    if (sameValue(oldValue, newValue)) continue;
    difference.emplace_back(field, AuditDiffEntry{std::move(oldValue), std::move(newValue)});
  }
  return difference;
}

std::string AuditDiff::encode(const AuditDifference& difference) {
  Json changes = Json::object();
  for (const auto& [field, entry] : difference) {
    Json change = Json::object();
    change["old"] = entry.oldValue;
    change["new"] = entry.newValue;
    changes[field] = std::move(change);
  }
  Json details = Json::object();
  details["changes"] = std::move(changes);
  return details.dump();
}

}  // namespace tarvex
