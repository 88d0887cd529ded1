// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex {

/// A date that arrived in JSON: null gives none; an integer is milliseconds
/// since the epoch (local time, never seconds); a text is ISO-8601 (with a
/// zone: UTC; without: local), none when it does not parse; any other kind
/// (a real, a boolean, a list, an object) gives none.
std::optional<DateTime> parseSyncDate(const Json& value);

}  // namespace tarvex
