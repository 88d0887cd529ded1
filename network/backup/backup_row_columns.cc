// SPDX-License-Identifier: MIT
#include "network/backup/backup_row_columns.h"

#include <cstdint>
#include <exception>

#include "data/enums/audit_action.h"
#include "data/enums/comanda_status.h"
#include "data/enums/enum_support.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/enums/merma_reason.h"
#include "data/enums/movement_type.h"
#include "data/enums/pre_sale_status.h"
#include "data/enums/return_reason.h"
#include "data/enums/send_strategy.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/unit_type.h"
#include "data/enums/user_role.h"
#include "data/types/sale_tax_breakdown.h"
#include "data/validation/write_validation.h"
#include "network/sync/row_reading.h"
#include "network/sync/sync_date.h"

namespace tarvex::backup_row_columns {
namespace {

using NameCheck = bool (*)(std::string_view);

// Decides whether one JSON row of a backup can be written to its table, by the table's column
// declarations. check() first walks the columns, settling absence and null itself and leaving the
// value's kind to holdsKind(), then passes the same row to validateWrite() for the column rules.
// Enumeration texts are judged through a fixed table that pairs a table and column name with a
// membership test, which knowsEnumeration() also queries. A row that does not fit ends in
// ColumnRefused at its first problem; nothing is stored or changed here.
template <class E>
bool isMember(std::string_view name) {
  return enumByName<E>(name).has_value();
}

struct EnumerationColumn {
  std::string_view table;
  std::string_view column;
  NameCheck isName;
};

// The enumeration of each such column of the tables a backup carries; the
// declarations name the type, the generated descriptions do not.
constexpr EnumerationColumn kEnumerationColumns[] = {
    {"audit_logs", "action", isMember<AuditAction>},
    {"audit_logs", "user_role", isMember<UserRole>},
    {"cart_items", "send_strategy", isMember<SendStrategy>},
    {"comandas", "status", isMember<ComandaStatus>},
    {"fixed_expenses", "frequency", isMember<FixedExpenseFrequency>},
    {"ingredients", "unit", isMember<UnitType>},
    {"mermas", "entity_type", isMember<StockEntityType>},
    {"mermas", "reason", isMember<MermaReason>},
    {"pre_sales", "status", isMember<PreSaleStatus>},
    {"sale_returns", "reason", isMember<ReturnReason>},
    {"stock_movements", "entity_type", isMember<StockEntityType>},
    {"stock_movements", "movement_type", isMember<MovementType>},
    {"users", "role", isMember<UserRole>},
    {"working_turn_inventory_snapshots", "snapshot_type", isMember<InventorySnapshotType>},
};

// A linear search by SQL names, not JSON field names. The null result matters to both callers:
// holdsKind() turns it into a logic_error, knowsEnumeration() into false.
NameCheck enumerationOf(const TableInfo& table, const ColumnInfo& column) {
  for (const EnumerationColumn& entry : kEnumerationColumns) {
    if (entry.table == table.sqlName && entry.column == column.sqlName) return entry.isName;
  }
  return nullptr;
}

[[noreturn]] void refuse(const TableInfo& table, const ColumnInfo& column, std::string_view why) {
  throw ColumnRefused("\"" + std::string(column.fieldName) + "\" of \"" + std::string(table.sqlName) + "\" " +
                      std::string(why));
}

// Takes the whole row besides the value because the images reader works on a row, not on a single
// field. The caller has already dealt with null.
bool holdsKind(const TableInfo& table, const ColumnInfo& column, const Json& row, const Json& value) {
  switch (column.kind) {
    case ColumnKind::text:
      return value.is_string();
    case ColumnKind::integer:
      // JSON integers may be unsigned 64-bit, while the check admits only what fits a signed one:
      // 9223372036854775807 passes, 9223372036854775808 is refused. A number written as 5.0 is a
      // floating-point value in JSON and is refused too.
      return value.is_number_integer() &&
             !(value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
    case ColumnKind::real:
      // Whole numbers count as real, so both 3 and 3.5 pass.
      return value.is_number();
    case ColumnKind::boolean:
      return value.is_boolean();
    case ColumnKind::dateTime:
      try {
        // An unreadable time shows itself either as an empty result or as out_of_range; both mean
        // a refusal of the row. Other exceptions pass through.
        return parseSyncDate(value).has_value();
      } catch (const std::out_of_range&) {
        return false;
      }
    case ColumnKind::enumeration: {
      const NameCheck isName = enumerationOf(table, column);
      if (isName == nullptr) {
        // A logic_error rather than ColumnRefused: the gap is in kEnumerationColumns, not in the
        // row, so a new enumeration column of a backup's table needs its entry there.
        throw std::logic_error("No member names for the enumeration column \"" + std::string(column.sqlName) +
                               "\" of \"" + std::string(table.sqlName) + "\"");
      }
      return value.is_string() && isName(value.get_ref<const std::string&>());
    }
    case ColumnKind::taxBreakdown:
      if (!value.is_object()) return false;
      try {
        // Parsed only to see whether it throws; the result is dropped.
        SaleTaxBreakdown::fromJson(value);
        return true;
      } catch (const std::exception&) {
        return false;
      }
    case ColumnKind::images:
      try {
        row_reading::imagesFromUpsert(row);
        return true;
      } catch (const std::exception&) {
        return false;
      }
    case ColumnKind::blob:
      return false;  // no table a backup carries stores bytes in a row's JSON
  }
  return false;
}

// A column the row leaves out takes the apply's default, as the server's
// rows do; only a text has none, and its absence fails the apply halfway.
bool takesTheApplysDefault(const ColumnInfo& column) { return column.kind != ColumnKind::text; }

}  // namespace

void check(const TableInfo& table, const Json& row) {
  // table.rules is read with the index of table.columns, so the two must stay parallel.
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnInfo& column = table.columns[i];
    const auto found = row.find(column.fieldName);
    if (found == row.end()) {
      // Of the columns left out, only a text one that is required on insert is refused.
      if (table.rules[i].requiredOnInsert && !takesTheApplysDefault(column)) refuse(table, column, "is missing");
      continue;
    }
    if (found->is_null()) {
      if (!column.nullable) refuse(table, column, "is null, which the column never holds");
      continue;
    }
    if (!holdsKind(table, column, row, *found)) refuse(table, column, "holds a value of another kind");
  }
  // The bounds every write of the program keeps, a text's length above all.
  const auto given = [&](std::string_view sqlName) -> std::optional<GivenValue> {
    const int index = table.columnIndex(sqlName);
    // A column the table does not know and a field the row omits both come back as not given,
    // which differs from an explicit null.
    if (index < 0) return std::nullopt;
    const auto found = row.find(table.columns[static_cast<std::size_t>(index)].fieldName);
    if (found == row.end()) return std::nullopt;
    if (found->is_null()) return GivenValue::null();
    if (found->is_string()) return GivenValue::ofText(found->get_ref<const std::string&>());
    // Numbers, booleans, objects and arrays are passed without their content; holdsKind() has
    // already judged their kind.
    return GivenValue::other();
  };
  // Checked as an update, since the loop above has already decided which columns may be absent.
  const std::vector<ColumnFailure> failures = validateWrite(table.rules, given, /*inserting=*/false);
  // Only the first failure reaches the message, even when several columns break a rule.
  if (!failures.empty()) {
    throw ColumnRefused("\"" + failures.front().fieldName + "\" of \"" + std::string(table.sqlName) +
                        "\" breaks a rule of its column: " + failures.front().message);
  }
}

bool knowsEnumeration(const TableInfo& table, const ColumnInfo& column) {
  return enumerationOf(table, column) != nullptr;
}

bool isModuleName(std::string_view name) { return isMember<TarvexModules>(name); }

}  // namespace tarvex::backup_row_columns
