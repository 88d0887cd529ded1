// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/values/value_type.h"

namespace tarvex {

/// One changed field of an edited record: its value before and after (null
/// where the field is absent or none).
struct AuditDiffEntry {
  Json oldValue;
  Json newValue;

  bool operator==(const AuditDiffEntry&) const = default;
};

/// The changed fields in order: those of `before` first, then those only
/// `after` has.
using AuditDifference = std::vector<std::pair<std::string, AuditDiffEntry>>;

/// What an edit changed, as the audit entry's details keep it.
struct AuditDiff {
  /// `before` and `after` are objects from field name to value (date-times as
  /// their ISO text, enumeration members by name). A field is left out when
  /// both sides hold equal values; numbers compare by value, so 10 and 10.0
  /// are equal.
  static AuditDifference compute(const Json& before, const Json& after);
  /// {"changes":{"<field>":{"old":…,"new":…},…}} without blanks; a real
  /// number keeps its fraction (12.0).
  static std::string encode(const AuditDifference& difference);
};

}  // namespace tarvex
