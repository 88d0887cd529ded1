// SPDX-License-Identifier: MIT
#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/async/worker.h"
#include "data/database/database_session.h"
#include "data/database/schema_hooks.h"
#include "data/database/table_updates.h"
#include "data/daos/dao_forward.h"
#include "data/tables/table_forward.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/sql_value.h"

namespace tarvex {

struct TableInfo;

/// @brief The one database object of the process.
///
/// Owns a background worker that owns the only SQLite connection and runs
/// every statement, one at a time, in the order they reach it; callers await
/// the results on the main loop (every method here is main-thread only, and
/// no SQL ever runs on the main thread). Creating the object starts the worker
/// and touches no file: the first statement opens the file (creating it and its
/// folder), sets "PRAGMA busy_timeout = 5000" and "PRAGMA journal_mode = WAL",
/// and runs the opening sequence (onCreate or onUpgrade, beforeOpen, then the
/// user version 57) before any other statement.
///
/// Transactions: `transaction(block)` runs an asynchronous block as one unit.
/// A transaction started while the block runs joins it as a savepoint; any
/// other statement waits until the outermost transaction ends. Writes are
/// announced to watchers only after the outermost commit; a rollback announces
/// nothing. NOTE: the block's database calls are recognised as its own while
/// its coroutine chain awaits only database operations; awaiting anything else
/// (a timer, the network) inside a transaction block is not supported.
class AppDatabase {
 public:
  static constexpr int schemaVersion = 57;

  struct Options {
    /// The database file; empty: "my_database.sqlite" in the application-support folder.
    std::string path;
    /// The schema callbacks; null: makeAppSchemaHooks().
    std::unique_ptr<SchemaHooks> hooks;
    /// Set SQLite's temporary folder to the per-user temporary folder (once per process).
    bool setTemporaryDirectory = true;
  };

  AppDatabase();
  explicit AppDatabase(Options options);
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // ---- Statements -------------------------------------------------------

  /// A statement run for its effect only; it notifies no watcher. Without
  /// arguments the text may hold several statements.
  Task<void> customStatement(std::string sql, std::vector<sqlite::SqlValue> args = {});
  /// A query; each row maps column names to values.
  Task<std::vector<sqlite::QueryRow>> customSelect(std::string sql, std::vector<sqlite::SqlValue> args = {});
  /// An INSERT, UPDATE or DELETE whose changed tables are declared; returns the rows changed.
  Task<int> customUpdate(std::string sql, std::vector<sqlite::SqlValue> args, TableSet updates);

  /// Runs `job(DatabaseSession&)` on the worker and returns its result; the
  /// tables in `writes` are announced once the job's writes have committed.
  template <class F>
  Task<std::invoke_result_t<F&, DatabaseSession&>> run(TableSet writes, F job);

  /// As run(), with the job's statements inside one transaction (a savepoint
  /// when a transaction is open): all of them or none.
  template <class F>
  Task<std::invoke_result_t<F&, DatabaseSession&>> runInTransaction(TableSet writes, F job);

  /// Runs `block()` (returning Task<T>) as one transaction: committed when it
  /// completes, rolled back when it throws (the error passes on).
  template <class F>
  std::invoke_result_t<F&> transaction(F block);

  // ---- Watchers ---------------------------------------------------------

  /// Committed writes, by table. Watched queries listen here.
  TableUpdates& tableUpdates() noexcept { return updates_; }

  // ---- Tables and data-access objects ------------------------------------

  /// The description of a table, made on first use and then kept (the same
  /// object on every call). `T` is a generated description (PaymentMethodsTable).
  template <class T>
  T& table() {
    auto& slot = tables_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(this);
    return *std::static_pointer_cast<T>(slot);
  }

  /// A data-access object, made on first use (its constructor takes this
  /// database) and then kept.
  template <class D>
  D& dao() {
    auto& slot = daos_[std::type_index(typeid(D))];
    if (!slot) slot = std::make_shared<D>(*this);
    return *std::static_pointer_cast<D>(slot);
  }

#include "data/tables/table_getters.inc"
#include "data/daos/dao_getters.inc"

  /// Runs what is queued, closes the connection and ends the worker. The
  /// object is not used again afterwards. Idempotent.
  void close();

  /// True on the database worker's thread.
  bool onWorker() const noexcept { return worker_.isCurrent(); }
  const std::string& path() const noexcept { return path_; }

 private:
  struct TransactionState;
  struct TransactionGate {
    AppDatabase& database;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) { database.waiting_.push_back(awaiting); }
    void await_resume() const noexcept {}
  };
  // Restores the coroutine context when a database await resumes.
  struct ContextGuard {
    AppDatabase& database;
    TransactionState* context;
    ~ContextGuard() { database.context_ = context; }
  };

  /// The session on the worker, opened on first use. Asserts the thread.
  DatabaseSession& session();
  void openOnWorker();
  void announceOrDefer(TransactionState* context, TableSet writes);
  Task<TransactionState*> beginTransaction();
  Task<void> endTransaction(TransactionState* state, bool commit);
  void wakeWaiting();

  template <class F>
  Task<std::invoke_result_t<F&, DatabaseSession&>> submit(TableSet writes, bool ownTransaction, F job);

  std::string path_;
  std::unique_ptr<SchemaHooks> hooks_;  // used on the worker only
  std::unique_ptr<DatabaseSession> session_;  // worker only
  TableUpdates updates_;
  std::map<std::type_index, std::shared_ptr<void>> tables_;
  std::map<std::type_index, std::shared_ptr<void>> daos_;

  // Main-thread transaction bookkeeping.
  std::unique_ptr<TransactionState> active_;  // the open outermost transaction
  TransactionState* context_ = nullptr;       // the transaction of the coroutine running now
  std::deque<std::coroutine_handle<>> waiting_;
  bool closed_ = false;

  Worker worker_;  // last: stops (running what is queued) before the rest goes
};

struct AppDatabase::TransactionState {
  int depth = 0;  // open savepoints inside
  TableSet pending;
};

template <class F>
Task<std::invoke_result_t<F&, DatabaseSession&>> AppDatabase::submit(TableSet writes, bool ownTransaction, F job) {
  using R = std::invoke_result_t<F&, DatabaseSession&>;
  TransactionState* const mine = context_;
  while (active_ && active_.get() != mine) co_await TransactionGate{*this};
  ContextGuard guard{*this, mine};
  context_ = nullptr;  // other coroutines run while this one waits
  // The job and its task are named: g++ 12 may destroy a temporary inside
  // a co_await expression twice.
  auto noted = std::make_shared<TableSet>();
  auto work = [this, ownTransaction, noted, job = std::move(job)]() mutable -> R {
    DatabaseSession& s = session();
    s.takeNotedWrites();
    if (!ownTransaction) {
      if constexpr (std::is_void_v<R>) {
        job(s);
        *noted = s.takeNotedWrites();
        return;
      } else {
        R value = job(s);
        *noted = s.takeNotedWrites();
        return value;
      }
    }
    const bool outer = s.connection().autocommit();
    s.connection().exec(outer ? "BEGIN" : "SAVEPOINT job");
    try {
      if constexpr (std::is_void_v<R>) {
        job(s);
        s.connection().exec(outer ? "COMMIT" : "RELEASE job");
        *noted = s.takeNotedWrites();
      } else {
        R value = job(s);
        s.connection().exec(outer ? "COMMIT" : "RELEASE job");
        *noted = s.takeNotedWrites();
        return value;
      }
    } catch (...) {
      if (outer) {
        s.connection().tryExec("ROLLBACK");
      } else {
        s.connection().tryExec("ROLLBACK TO job");
        s.connection().tryExec("RELEASE job");
      }
      throw;
    }
  };
  Task<R> task = worker_.run(std::move(work));
  if constexpr (std::is_void_v<R>) {
    co_await std::move(task);
    writes.merge(*noted);
    announceOrDefer(mine, std::move(writes));
  } else {
    R result = co_await std::move(task);
    writes.merge(*noted);
    announceOrDefer(mine, std::move(writes));
    co_return result;
  }
}

template <class F>
Task<std::invoke_result_t<F&, DatabaseSession&>> AppDatabase::run(TableSet writes, F job) {
  return submit(std::move(writes), false, std::move(job));
}

template <class F>
Task<std::invoke_result_t<F&, DatabaseSession&>> AppDatabase::runInTransaction(TableSet writes, F job) {
  return submit(std::move(writes), true, std::move(job));
}

template <class F>
std::invoke_result_t<F&> AppDatabase::transaction(F block) {
  using T = typename std::invoke_result_t<F&>::value_type;
  auto begin = beginTransaction();
  TransactionState* const state = co_await std::move(begin);
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  try {
    auto body = block();
    if constexpr (std::is_void_v<T>) {
      co_await std::move(body);
      result.emplace(true);
    } else {
      result.emplace(co_await std::move(body));
    }
  } catch (...) {
    error = std::current_exception();
  }
  context_ = state;  // the block may have resumed from elsewhere
  auto end = endTransaction(state, !error);
  co_await std::move(end);
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*result);
}

}  // namespace tarvex
