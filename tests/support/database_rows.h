// SPDX-License-Identifier: MIT
#pragma once
// Plain SQL on a test's database file, and a table's rows as comparable text.
#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

inline void execOn(AppDatabase& db, std::string sql, std::chrono::milliseconds timeout = kDefaultTimeout) {
  runUntilComplete(db.run({}, [sql = std::move(sql)](DatabaseSession& session) { session.execute(sql); }), timeout);
}

inline std::vector<sqlite::QueryRow> selectOn(AppDatabase& db, std::string sql) {
  return runUntilComplete(db.run({}, [sql = std::move(sql)](DatabaseSession& session) { return session.select(sql); }));
}

/// Lets what the writes so far set going run out before a test checks that
/// something did NOT follow: the database's worker takes jobs in order, so a
/// round trip to it waits behind every job queued, and what each job posted
/// to the main loop has run when the round trip's answer arrives. Three round
/// trips cover a write's announcement, the re-run a watcher queues for it and
/// what that run delivers.
inline void settleDatabase(AppDatabase& db) {
  for (int round = 0; round < 3; ++round) {
    runUntilComplete(db.run({}, [](DatabaseSession&) {}));
    drainPending();
  }
}

/// The one value `sql` selects, as text; "none" when it selects no row or NULL.
inline std::string valueText(AppDatabase& db, const std::string& sql) {
  const auto rows = selectOn(db, "SELECT CAST((" + sql + ") AS TEXT)");
  if (rows.empty() || sqlite::isNull(rows.front().at(0))) return "none";
  return std::get<std::string>(rows.front().at(0));
}

/// The rows of a table as sorted texts, without `updated_at`.
inline std::vector<std::string> tableRowsText(AppDatabase& db, const std::string& table, const std::string& columns,
                                              const std::string& where = "1") {
  std::vector<std::string> out;
  for (const auto& row : selectOn(db, "SELECT " + columns + " FROM " + table + " WHERE " + where)) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row.names()[i] == "updated_at") continue;
      text += row.names()[i] + "=";
      std::visit(
          [&text](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) text += "NULL";
            else if constexpr (std::is_same_v<V, std::string>) text += "'" + v + "'";
            else if constexpr (std::is_same_v<V, Bytes>) text += "<" + std::to_string(v.size()) + " bytes>";
            else text += std::to_string(v);
          },
          row.at(i));
      text += "; ";
    }
    out.push_back(std::move(text));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tarvex::testing
