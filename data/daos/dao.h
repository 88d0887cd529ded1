// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/database/app_database.h"
#include "data/sqlite/query_row.h"

namespace tarvex {

struct TableInfo;
class AppLocalizations;

/// A message of the current language, by its accessor (&AppLocalizations::sElTurnoYaEstaCerrado).
std::string localizedText(std::string_view (AppLocalizations::*message)() const);
/// The plain refusal of a rule, with a message of the current language.
inline std::runtime_error localizedError(std::string_view (AppLocalizations::*message)() const) {
  return std::runtime_error(localizedText(message));
}

/// @brief The base of every data-access object: the one database it is
/// attached to, and nothing else.
///
/// A DAO keeps no state between calls, so two of the same kind on one database
/// behave identically. Its statements run on the database's worker (through
/// the database's statements, table descriptions and `run`), its transactions
/// are `AppDatabase::transaction` blocks (a savepoint inside an open one), and
/// its `watch...` methods are `watchQuery` streams. Main thread only.
class Dao {
 public:
  explicit Dao(AppDatabase& database) : database_(&database) {}

  AppDatabase& attachedDatabase() const noexcept { return *database_; }

 protected:
  AppDatabase& db() const noexcept { return *database_; }

 private:
  AppDatabase* database_;
};

/// Every column of a table under its alias, each named "<alias>.<column>" so
/// that the generated `fromRow(row, alias)` reads it from a joined result.
std::string prefixedColumns(const TableInfo& table, std::string_view alias);

/// The one row of a single-row read, or none.
/// @throw std::runtime_error when there is more than one.
std::optional<sqlite::QueryRow> singleRowOrNone(std::vector<sqlite::QueryRow> rows);

}  // namespace tarvex
