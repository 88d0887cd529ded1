// SPDX-License-Identifier: MIT
#pragma once
// The whole-row copy of a snapshot or backup row into its table, for the
// tables-map keys whose entity type has no rule of its own yet: every column
// read from the key of its field name (lower camel case) by the column's
// kind, then upserted by the table's key.
#include "core/values/value_type.h"
#include "data/tables/table_info.h"
#include "network/client/replica_rules.h"

namespace tarvex {

class DatabaseSession;

/// A key column that is missing or null skips the row. A missing column is
/// left out (an insert takes its default, an update keeps the stored value);
/// null writes NULL where the column takes it and is left out otherwise;
/// `updated_at` is the apply time. Texts must be JSON texts, numbers numbers,
/// flags booleans or numbers; dates are read as sync dates (an unreadable one
/// is left out); a tax breakdown is an object, images a list of Base64 texts.
/// @throw std::invalid_argument for a value of another kind, the database's
///        error for a refused write.
void copyTableRow(DatabaseSession& session, const TableInfo& table, const Json& row, const ReplicaApply& apply);

}  // namespace tarvex
