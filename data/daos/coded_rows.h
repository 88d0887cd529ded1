// SPDX-License-Identifier: MIT
#pragma once
// The worker-side writes of a catalogue row that carries a code (a product,
// an ingredient): the code is written in its normal form, and a code that
// another row of the table has is refused as taken (CodeClash::refuse) or
// kept as SQLite's UNIQUE failure (CodeClash::keepSqliteError).
#include <exception>
#include <stdexcept>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/sqlite/taken_code.h"
#include "data/utils/optional_code.h"

namespace tarvex {

/// The value set's code, when given, in the form it is written.
template <class Companion>
void normalizeCode(Companion& values) {
  if (values.code.present()) values.code = normalizeOptionalCode(values.code.value());
}

/// Inserts the row under its given id; it notes the table.
/// @throw std::invalid_argument when the id is absent.
template <class Companion>
void insertCodedRowOn(DatabaseSession& session, const TableInfo& info, Companion values, CodeClash clash,
                      const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the row's id");
  normalizeCode(values);
  if (!values.createdAt.present()) values.createdAt = session.stamps().now();
  try {
    insertOn(session, info, values);
  } catch (...) {
    if (clash == CodeClash::keepSqliteError) throw;
    rethrowTakenCode(std::current_exception(), info.sqlName,
                     values.code.present() ? values.code.value() : std::nullopt);
  }
}

/// Writes the given columns over the row with the value set's id; it notes
/// the table. True when a row changed.
/// @throw std::invalid_argument when the id is absent.
template <class Companion>
bool updateCodedRowOn(DatabaseSession& session, const TableInfo& info, Companion values, CodeClash clash,
                      const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the row's id");
  const sqlite::SqlValue key[] = {values.id.value()};
  values = withoutId(std::move(values));
  normalizeCode(values);
  const ColumnValues columns = values.toColumns();
  checkIntegrity(info, columns, /*inserting=*/false, [&] { return values.toString(); });
  bool changed = false;
  try {
    changed = updateRows(session, info, columns, "id = ?", key) > 0;
  } catch (...) {
    if (clash == CodeClash::keepSqliteError) throw;
    rethrowTakenCode(std::current_exception(), info.sqlName,
                     values.code.present() ? values.code.value() : std::nullopt);
  }
  session.noteWrites({std::string(info.sqlName)});
  return changed;
}

}  // namespace tarvex
