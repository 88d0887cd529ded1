// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/steps/single_row.h"
#include "data/database/app_database.h"
#include "data/sqlite/query_row.h"

namespace tarvex {

struct TableInfo;

/// @brief The base of every data-access object: the one database it is
/// attached to, and nothing else.
///
/// A rule that refuses throws a `Refusal` (core/l10n/refusal.h), on the
/// worker or the main thread alike: its what() is the Spanish text, and the
/// screen that shows it words it in its own language.
///
/// A DAO keeps no state between calls, so two of the same kind on one database
/// behave identically. Its statements run on the database's worker (through
/// the database's statements, table descriptions and `run`), an operation of
/// several statements is one `runInTransaction` job over worker-side steps
/// (a step called inside another job joins it, as a savepoint where it needs
/// one), and its `watch...` methods are `watchQuery` streams. Main thread only.
class Dao {
 public:
  explicit Dao(AppDatabase& database) : database_(&database) {}

  AppDatabase& attachedDatabase() const noexcept { return *database_; }

 protected:
  AppDatabase& db() const noexcept { return *database_; }

  /// The worker-side step `step(session, key)` as a job of its own that
  /// announces no tables up front (a writing step notes its own): the
  /// asynchronous form of a DAO's `…On` step of one key.
  template <class Step>
  Task<std::invoke_result_t<Step&, DatabaseSession&, const std::string&>> runForKey(std::string key, Step step) const {
    auto job = db().run({}, [key = std::move(key), step](DatabaseSession& session) { return step(session, key); });
    co_return co_await std::move(job);
  }

 private:
  AppDatabase* database_;
};

/// Every column of a table under its alias, each named "<alias>.<column>" so
/// that the generated `fromRow(row, alias)` reads it from a joined result.
std::string prefixedColumns(const TableInfo& table, std::string_view alias);

}  // namespace tarvex
