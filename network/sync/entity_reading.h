// SPDX-License-Identifier: MIT
#pragma once
// Who states an entity's data and the readings that the entity readers share
// (network/sync/entity_readers.h, generated from the table declarations, and
// the few of entity_data_reading.h written by hand). Each reading is strict
// about kinds: a value of another JSON kind fails with std::invalid_argument
// naming the key.
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/values/column_value.h"
#include "core/values/value_type.h"
#include "data/types/date_time.h"
#include "data/types/sale_tax_breakdown.h"
#include "network/sync/command_data.h"
#include "network/sync/row_reading.h"

namespace tarvex::entity_data {

/// Who states the entity data.
enum class DataOrigin {
  /// A terminal's command, checked before the server stores it: a date or an
  /// enumeration text that gives no value fails it, and the columns that only
  /// the server itself writes are not taken from it.
  command,
  /// The server's own rows as the replica stores them: taken as stated, every
  /// column given; a date that does not read is the write's time, an
  /// enumeration text that no member has the fallback member.
  server,
};

struct EntityReading {
  DataOrigin origin;
  DateTime now;  ///< the write's time: `updated_at`, and a date that is missing

  bool fromServer() const { return origin == DataOrigin::server; }
};

/// A terminal's command, read at the routine's own time.
inline EntityReading commandReadingAt(const DateTime& now) {
  return EntityReading{.origin = DataOrigin::command, .now = now};
}
/// The server's rows, read by one apply of the replica.
inline EntityReading serverRowReading(const DateTime& applyTime) {
  return EntityReading{.origin = DataOrigin::server, .now = applyTime};
}

}  // namespace tarvex::entity_data

namespace tarvex::entity_reading {

using namespace command_data;
using namespace row_reading;
using entity_data::EntityReading;

/// The first of the keys (a column's name, then its older names) that holds
/// a value; the last one when none does, so that its reading's rule applies.
std::string_view heldKeyOf(const Json& data, std::initializer_list<std::string_view> keys);

/// A number the data must hold: missing is required; null, like any other kind, fails.
double presentNumber(const Json& data, std::string_view key);
/// A date the data must hold: null fails (a command's with "must be a date, not null").
DateTime requiredDateOf(const Json& data, std::string_view key, const EntityReading& reading);
/// A date that defaults to the write's time when missing or null; one that
/// does not read fails a command and is the write's time from the server.
DateTime statedDateOf(const Json& data, std::string_view key, const EntityReading& reading);

/// null clears, an object replaces. @throw for any other kind.
std::optional<SaleTaxBreakdown> optionalTaxBreakdown(const Json& data, std::string_view key);

/// An enumeration: a command names its member exactly (another text fails),
/// the server's text goes through the enumeration's own parse, `fallback`
/// for what it does not read. Missing or null: `fallback`.
template <class E>
E enumOf(const Json& data, std::string_view key, E fallback, const EntityReading& reading,
         E (*parse)(std::string_view)) {
  return reading.fromServer() ? enumParsedOr(data, key, fallback, parse) : enumNameOr(data, key, fallback);
}

}  // namespace tarvex::entity_reading
