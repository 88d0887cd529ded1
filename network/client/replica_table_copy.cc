// SPDX-License-Identifier: MIT
#include "network/client/replica_table_copy.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/converters/images_list_converter.h"
#include "data/session/database_session.h"
#include "data/tables/table_writes.h"
#include "data/types/sale_tax_breakdown.h"
#include "data/utils/base64.h"
#include "network/server/entity_serializers.h"

namespace tarvex {
namespace {

// Copies one JSON row into a table it knows only by its column descriptions: they give the key to
// read, the JSON kind to demand and the SQL value to make. copyTableRow gathers a column index and
// a value for each column it will write, and cellOf converts one value at a time. A value of the
// wrong kind throws through wrongKind while the values are still being gathered, so nothing of
// such a row reaches the table.
[[noreturn]] void wrongKind(const ColumnInfo& column, const Json& value, const char* wanted) {
  throw std::invalid_argument("\"" + std::string(column.fieldName) + "\" must be " + wanted + ", not " +
                              value.type_name());
}

// The value of a present, non-null key; none leaves the column out.
std::optional<sqlite::SqlValue> cellOf(const ColumnInfo& column, const Json& value) {
  switch (column.kind) {
    case ColumnKind::text:
    case ColumnKind::enumeration:
      if (!value.is_string()) wrongKind(column, value, "a text");
      return sqlite::SqlValue(value.get<std::string>());
    case ColumnKind::integer:
      if (!value.is_number()) wrongKind(column, value, "a number");
      // Any JSON number is taken, cut towards zero: 3.0 gives 3, 2.9 gives 2 and -2.9 gives -2.
      return sqlite::SqlValue(static_cast<std::int64_t>(std::trunc(value.get<double>())));
    case ColumnKind::real:
      if (!value.is_number()) wrongKind(column, value, "a number");
      return sqlite::SqlValue(value.get<double>());
    case ColumnKind::boolean:
      if (value.is_boolean()) return sqlite::SqlValue(std::int64_t{value.get<bool>() ? 1 : 0});
      if (value.is_number()) return sqlite::SqlValue(std::int64_t{value.get<double>() != 0 ? 1 : 0});
      // This call never returns, so the case does not run on into the dates.
      wrongKind(column, value, "a flag");
    case ColumnKind::dateTime: {
      const std::optional<DateTime> date = parseSyncDate(value);
      if (!date) return std::nullopt;
      return sqlite::SqlValue(date->secondsSinceEpoch());
    }
    case ColumnKind::blob:
      if (!value.is_string()) wrongKind(column, value, "a Base64 text");
      return sqlite::SqlValue(base64Decode(value.get<std::string>()));
    case ColumnKind::taxBreakdown:
      if (!value.is_object()) wrongKind(column, value, "an object");
      // Reading and writing it back stores the type's own JSON form, not the text as it was sent.
      return sqlite::SqlValue(SaleTaxBreakdown::fromJson(value).toJson().dump());
    case ColumnKind::images: {
      if (!value.is_array()) wrongKind(column, value, "a list");
      std::vector<Bytes> images;
      for (const Json& element : value) {
        // One bad element refuses the whole row; the message names the column and the element's
        // kind.
        if (!element.is_string()) wrongKind(column, element, "a Base64 text");
        images.push_back(base64Decode(element.get<std::string>()));
      }
      return sqlite::SqlValue(ImagesListConverter::toSql(ImageList(std::move(images))));
    }
  }
  return std::nullopt;
}

}  // namespace

void copyTableRow(DatabaseSession& session, const TableInfo& table, const Json& row, const ReplicaApply& apply) {
  // Checked before any value is converted, so a row without its key is skipped quietly even if
  // another value in it would throw.
  for (const std::size_t key : table.primaryKey) {
    const auto found = row.find(std::string(table.columns[key].fieldName));
    if (found == row.end() || found->is_null()) return;
  }
  ColumnValues values;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnInfo& column = table.columns[i];
    if (column.autoIncrement) continue;
    // Decided before the row is looked at: a time the row carries for this column is ignored.
    if (column.sqlName == "updated_at") {
      values.push_back({i, sqlite::SqlValue(apply.now.secondsSinceEpoch()), {}});
      continue;
    }
    const auto found = row.find(std::string(column.fieldName));
    if (found == row.end()) continue;
    if (found->is_null()) {
      if (column.nullable) values.push_back({i, sqlite::SqlValue(nullptr), {}});
      continue;
    }
    if (std::optional<sqlite::SqlValue> cell = cellOf(column, *found)) values.push_back({i, std::move(*cell), {}});
  }
  // The upsert may turn out to be an insert, so the values are checked as for one. The row's text
  // is built only if the check calls the lambda.
  checkIntegrity(table, values, /*inserting=*/true, [&] { return row.dump(); });
  insertRow(session, table, values, InsertMode::updateOnConflict);
  // Noted last, so a write that threw is not reported.
  session.noteWrites({std::string(table.sqlName)});
}

}  // namespace tarvex
