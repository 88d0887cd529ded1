// SPDX-License-Identifier: MIT
#include "data/tables/table_description.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "data/session/database_session.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// Runs `work` on the database's worker and hands back its value. The value
// lives apart from this frame: a job runs to its end even when its caller
// has gone.
template <class R, class F>
Task<R> runReturning(JobRunner* runner, TableSet writes, F work) {
  // The optional lets R be a type without a default constructor, and it stays empty until the job
  // fills it. Both this coroutine and the job's closure own the holder, so whichever ends last
  // frees it.
  auto result = std::make_shared<std::optional<R>>();
  Task<void> job = runner->runJob(std::move(writes),
                                  [result, work = std::move(work)](DatabaseSession& session) mutable {
                                    // The work runs here on the session, and its value goes
                                    // straight into the holder because the job itself is a
                                    // Task<void>.
                                    result->emplace(work(session));
                                  });
  // The holder is filled only inside the job, so the dereference below must stay after this wait.
  co_await std::move(job);
  co_return std::move(**result);
}

// Uses the SQL name and not the alias, so a write through an aliased copy is announced under the
// real table.
TableSet only(const TableInfo& table) { return TableSet{std::string(table.sqlName)}; }

}  // namespace

// The table part is the aliased name: column "price" of a copy under "excluded" gives
// "excluded"."price".
std::string Column::qualifiedName() const {
  return "\"" + tableName + "\".\"" + std::string(info->sqlName) + "\"";
}

// Only the address of `info` is kept, here and in each Column, so the TableInfo must outlive the
// description. The body calls aliasedName(), which reads info_ and alias_, so both must be set
// before it runs.
TableDescription::TableDescription(JobRunner* database, const TableInfo& info, std::string alias)
    : database_(database), info_(&info), alias_(std::move(alias)) {
  columns_.reserve(info.columns.size());
  for (const ColumnInfo& column : info.columns) columns_.push_back(Column{&column, std::string(aliasedName())});
}

std::vector<const Column*> TableDescription::columns() const {
  // The pointers lead into columns_ of this object and are valid only while it lives; a copy of
  // the description has Column objects of its own.
  std::vector<const Column*> list;
  list.reserve(columns_.size());
  for (const Column& column : columns_) list.push_back(&column);
  return list;
}

std::vector<const Column*> TableDescription::primaryKey() const {
  std::vector<const Column*> key;
  // The key indexes count in info_->columns, and they fit columns_ because the constructor fills
  // it in that same order.
  for (std::size_t index : info_->primaryKey) key.push_back(&columns_[index]);
  return key;
}

std::string TableDescription::createStatement() const {
  return "CREATE TABLE IF NOT EXISTS \"" + std::string(aliasedName()) + "\" (" + std::string(info_->createBody) +
         ");";
}

Task<std::int64_t> TableDescription::insertChecked(ColumnValues values, InsertMode mode,
                                                   const std::function<std::string()>& valuesText) const {
  // The check throws, but callers of this method expect a task, so the exception is carried in
  // one. `valuesText` is used only during this call and never captured by the job, so it need not
  // outlive the call.
  try {
    checkIntegrity(*info_, values, true, valuesText);
  } catch (...) {
    return failedTask<std::int64_t>(std::current_exception());
  }
  // The closure takes the info pointer and not `this`, so the job still works when the
  // description, such as a short-lived aliased copy, is gone before it runs.
  return runReturning<std::int64_t>(database_, only(*info_),
                        [info = info_, values = std::move(values), mode](DatabaseSession& session) mutable {
                          // Defaults are added after the check, so the rules see just what the
                          // caller gave.
                          addClientDefaults(*info, values, session.stamps(), mode);
                          return insertRow(session, *info, values, mode);
                        });
}

Task<bool> TableDescription::replaceChecked(ColumnValues values,
                                            const std::function<std::string()>& valuesText) const {
  try {
    checkIntegrity(*info_, values, true, valuesText);
  } catch (...) {
    return failedTask<bool>(std::current_exception());
  }
  return runReturning<bool>(database_, only(*info_),
                        [info = info_, values = std::move(values)](DatabaseSession& session) {
                          // False when no row has the key, or when the values leave nothing to
                          // set.
                          return replaceRow(session, *info, values);
                        });
}

Task<int> TableDescription::updateChecked(ColumnValues values, std::string where,
                                          std::vector<sqlite::SqlValue> whereArgs,
                                          const std::function<std::string()>& valuesText) const {
  try {
    checkIntegrity(*info_, values, false, valuesText);
  } catch (...) {
    return failedTask<int>(std::current_exception());
  }
  // An UPDATE without assignments is not valid SQL. The check has already run, so a refusal still
  // comes first; no job starts and no table is announced.
  if (values.empty()) return readyTask(0);
  return runReturning<int>(database_, only(*info_),
                        [info = info_, values = std::move(values), where = std::move(where),
                         args = std::move(whereArgs)](DatabaseSession& session) {
                          return updateRows(session, *info, values, where, args);
                        });
}

Task<int> TableDescription::deleteWhere(std::string where, std::vector<sqlite::SqlValue> whereArgs) const {
  // An empty `where` deletes every row of the table.
  return runReturning<int>(database_, only(*info_),
                        [info = info_, where = std::move(where), args = std::move(whereArgs)](DatabaseSession& session) {
                          return deleteRows(session, *info, where, args);
                        });
}

Task<std::vector<sqlite::QueryRow>> TableDescription::selectWhere(std::string where,
                                                                  std::vector<sqlite::SqlValue> whereArgs,
                                                                  std::string orderBy, std::optional<int> limit) const {
  // The arguments fill the "?" marks in text order: those of `where` first, then those of
  // `orderBy`. The limit is written as a number, so it takes no argument.
  std::string sql = "SELECT * FROM \"" + std::string(info_->sqlName) + "\"";
  if (!where.empty()) sql += " WHERE " + where;
  if (!orderBy.empty()) sql += " ORDER BY " + orderBy;
  if (limit) sql += " LIMIT " + std::to_string(*limit);
  return runReturning<std::vector<sqlite::QueryRow>>(
      database_, {}, [sql = std::move(sql), args = std::move(whereArgs)](DatabaseSession& session) {
        // The table set passed above is empty because a read changes nothing.
        return session.select(sql, args);
      });
}

}  // namespace tarvex
