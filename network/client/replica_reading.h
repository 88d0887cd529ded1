// SPDX-License-Identifier: MIT
#pragma once
// The readings the replica rules name: the strict readings of command data (a
// required key missing, or a value of another JSON kind, fails the apply with
// std::invalid_argument naming the key), the readings of the rows the server
// states (which never fail for an unreadable date or an enumeration text that
// no member has), and the entity readers shared with the server, read as the
// server's own data.
#include <optional>
#include <string>

#include "core/values/value_type.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/sync/row_reading.h"

namespace tarvex::replica_reading {

using namespace command_data;
using namespace row_reading;
using namespace entity_data;

/// The row's "id" as text; none when missing or null (the row is skipped).
/// @throw for any other kind.
inline std::optional<std::string> rowId(const Json& row) { return optionalText(row, "id"); }

}  // namespace tarvex::replica_reading
