// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/async/cancellation.h"
#include "core/async/clock.h"
#include "core/async/main_context.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/async/worker.h"
#include "data/database/dao_forward.h"
#include "data/database/read_snapshot.h"
#include "data/database/schema_hooks.h"
#include "data/database/table_updates.h"
#include "data/session/database_session.h"
#include "data/session/job_runner.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/sql_value.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_forward.h"

namespace tarvex {

struct TableInfo;
class TableDescription;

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
/// Work that spans several statements is one job: a worker-side function over
/// `DatabaseSession`, given to run() or runInTransaction(). A job, once sent,
/// runs to its end even when its caller is cancelled meanwhile, and its
/// transaction is always committed or rolled back inside it. Its tables are
/// announced to watchers when it has committed, whether or not the caller
/// still waits. Worker-side steps that must be all-or-nothing inside a larger
/// job use a savepoint (`sqlite::Savepoint`), so they join the job's transaction.
class AppDatabase final : public JobRunner {
 public:
  static constexpr int schemaVersion = 57;

  struct Options {
    /// The database file; empty: "my_database.sqlite" in the application-support folder.
    std::string path;
    /// The schema callbacks; null: makeAppSchemaHooks().
    std::unique_ptr<SchemaHooks> hooks;
    /// Set SQLite's temporary folder to the per-user temporary folder (once per process).
    bool setTemporaryDirectory = true;
    /// How long the opening's check of an existing file may run before it
    /// is cut short (the file then opens unchecked); zero: no check.
    std::chrono::milliseconds quickCheckBudget{2000};
    /// The time new rows are stamped with; null: systemClock().
    std::shared_ptr<Clock> clock{};
    /// The ids of new rows, in generateUuid()'s text form; empty: generateUuid().
    std::function<std::string()> newId{};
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

  /// run() of a type-erased job: what the table descriptions send.
  Task<void> runJob(TableSet writes, Job job) override;

  /// The file as it is once every job sent before has run, frozen for reads
  /// while writes go on (ReadSnapshot).
  Task<std::shared_ptr<ReadSnapshot>> openReadSnapshot();
  /// Runs `job(ReadSnapshot&)` on the worker over the snapshot's connection
  /// and returns its result. The job only reads.
  template <class F>
  Task<std::invoke_result_t<F&, ReadSnapshot&>> readSnapshot(std::shared_ptr<ReadSnapshot> snapshot, F job);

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

#include "data/database/table_getters.inc"
#include "data/database/dao_getters.inc"

  /// Inserts each default expense category that no row names, as every
  /// opening does; the wipe of all data calls it again.
  Task<void> seedDefaultExpenseCategories();

  /// Takes no more statements; those already sent still run, then the
  /// connection closes. Returns at once; the task completes (on the main
  /// loop) once the connection is closed. Idempotent. Destroying the object
  /// without close() waits for the worker instead.
  Task<void> close();

  // ---- A damaged file -----------------------------------------------------

  /// True once the opening's check or any statement found the file damaged
  /// (SQLITE_CORRUPT, SQLITE_NOTADB): from then on every statement fails
  /// with that damage and nothing more is written, until replaceFile().
  bool isDamaged() const noexcept { return damaged_.load(); }
  /// Called on the main loop when the damage is first found (and again after
  /// a replaced file is found damaged). One listener; empty clears it.
  void setDamageListener(std::function<void()> listener) { damageListener_ = std::move(listener); }

  /// Swaps in another database file, after every job sent before: closes the
  /// connection, keeps the present file (with its write-ahead log) as
  /// `keptAs`, renames `replacement` to this database's path and opens it
  /// (the opening sequence runs now and its failure is this task's). Every
  /// table is then announced as written, so that every watched query reads
  /// the new file.
  Task<void> replaceFile(std::string replacement, std::string keptAs);

  /// The time and the ids new rows are stamped with (the options' sources).
  const RowStamps& stamps() const noexcept { return stamps_; }

  /// True on the database worker's thread.
  bool onWorker() const noexcept { return worker_.isCurrent(); }
  const std::string& path() const noexcept { return path_; }

 private:
  struct Closing;

  /// The session on the worker, opened on first use. Asserts the thread.
  DatabaseSession& session();
  void openOnWorker();
  /// Worker: latches the damage and tells the listener on the main loop.
  void noteDamage(const std::string& what);
  /// Worker: the error every statement meets once the file is damaged.
  [[noreturn]] void throwDamaged() const;
  /// Worker: a failure of a job; damage is latched, and a write that the
  /// latch refused reads as the damage it is.
  [[noreturn]] void rethrowJobFailure(std::exception_ptr failure);

  template <class F>
  Task<std::invoke_result_t<F&, DatabaseSession&>> submit(TableSet writes, bool ownTransaction, F job);

  std::string path_;
  std::chrono::milliseconds quickCheckBudget_;
  RowStamps stamps_;
  std::atomic<bool> damaged_{false};
  std::string damage_;  // worker only: what was found
  std::function<void()> damageListener_;  // main thread
  std::unique_ptr<SchemaHooks> hooks_;  // used on the worker only
  std::unique_ptr<DatabaseSession> session_;  // worker only
  TableUpdates updates_;
  std::map<std::type_index, std::shared_ptr<void>> tables_;
  std::map<std::type_index, std::shared_ptr<void>> daos_;
  std::shared_ptr<Closing> closing_;  // set by close()
  // Expires with the object: a result that comes back later resumes its
  // caller with OperationCancelled instead of into freed data-access objects.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  Worker worker_;  // last: stops (running what is queued) before the rest goes
};

namespace detail {
// Runs a job's function and commits, or rolls back when it throws. A job may
// find the connection inside a transaction that a raw "BEGIN" left open: it
// then nests as a savepoint.
template <class R, class F>
R runJobInTransaction(sqlite::Connection& connection, F& job, DatabaseSession& session) {
  if (connection.autocommit()) {
    sqlite::Transaction transaction(connection);
    if constexpr (std::is_void_v<R>) {
      job(session);
      transaction.commit();
    } else {
      R value = job(session);
      transaction.commit();
      return value;
    }
  } else {
    sqlite::Savepoint savepoint(connection, "job");
    if constexpr (std::is_void_v<R>) {
      job(session);
      savepoint.release();
    } else {
      R value = job(session);
      savepoint.release();
      return value;
    }
  }
}

// A job's trip to the worker and back. Its result comes back to the main loop
// in the same posted function that first announces what the job committed,
// so that a write wakes the loop once, not once for the announcement and
// again for the result. The announcement is made whether or not the caller
// still waits (a cancelled caller then gets OperationCancelled).
template <class R, class W>
struct DatabaseJobAwaiter {
  Worker& worker;
  W work;  // R(TableSet& committed, RowWrites& committedRows), on the worker
  TableUpdates::Announcer announce;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result{};
  std::exception_ptr error{};
  TableSet committed{};
  RowWrites committedRows{};
  std::stop_token token{};

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    token = stopTokenOf(awaiting);
    if (token.stop_requested()) {
      error = std::make_exception_ptr(OperationCancelled());
      return false;
    }
    try {
      worker.post([this, awaiting] {
        try {
          if constexpr (std::is_void_v<R>) {
            work(committed, committedRows);
            result.emplace(true);
          } else {
            result.emplace(work(committed, committedRows));
          }
        } catch (...) {
          error = std::current_exception();
        }
        postToMain([this, awaiting] {
          if (!committed.empty() || !committedRows.empty()) {
            try {
              announce(committed, committedRows);
            } catch (...) {
              reportUncaughtError(std::current_exception());
            }
          }
          if (token.stop_requested()) error = std::make_exception_ptr(OperationCancelled());
          std::coroutine_handle<>(awaiting).resume();
        });
      });
    } catch (const WorkerStopped&) {
      error = std::current_exception();
      return false;
    }
    return true;
  }

  R await_resume() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) return std::move(*result);
  }
};
}  // namespace detail

template <class F>
Task<std::invoke_result_t<F&, DatabaseSession&>> AppDatabase::submit(TableSet writes, bool ownTransaction, F job) {
  using R = std::invoke_result_t<F&, DatabaseSession&>;
  const std::weak_ptr<const bool> alive = alive_;
  // Runs on the worker; `committed` and `rows` receive the tables and rows to
  // announce (a rolled-back job's rows are dropped with the next job's start).
  auto work = [this, ownTransaction, writes = std::move(writes), job = std::move(job)](
                  TableSet& committed, RowWrites& rows) mutable -> R {
    try {
      if (isDamaged() && (ownTransaction || !writes.empty())) throwDamaged();
      DatabaseSession& s = session();
      s.takeNotedWrites();
      s.takeRowWrites();
      auto noteCommitted = [&] {
        writes.merge(s.takeNotedWrites());
        committed = std::move(writes);
        rows = s.takeRowWrites();
      };
      if (ownTransaction) {
        if constexpr (std::is_void_v<R>) {
          detail::runJobInTransaction<R>(s.connection(), job, s);
          noteCommitted();
          return;
        } else {
          R value = detail::runJobInTransaction<R>(s.connection(), job, s);
          noteCommitted();
          return value;
        }
      }
      // Without a transaction each statement commits by itself: what ran
      // before a failure is announced too.
      try {
        if constexpr (std::is_void_v<R>) {
          job(s);
          noteCommitted();
          return;
        } else {
          R value = job(s);
          noteCommitted();
          return value;
        }
      } catch (...) {
        noteCommitted();
        throw;
      }
    } catch (...) {
      rethrowJobFailure(std::current_exception());
    }
  };
  // Named: g++ 12 may destroy a temporary inside a co_await expression twice.
  detail::DatabaseJobAwaiter<R, decltype(work)> awaiter{worker_, std::move(work), updates_.announcer()};
  if constexpr (std::is_void_v<R>) {
    co_await awaiter;
    if (alive.expired()) throw OperationCancelled();
  } else {
    R result = co_await awaiter;
    if (alive.expired()) throw OperationCancelled();
    co_return result;
  }
}

template <class F>
Task<std::invoke_result_t<F&, ReadSnapshot&>> AppDatabase::readSnapshot(std::shared_ptr<ReadSnapshot> snapshot, F job) {
  using R = std::invoke_result_t<F&, ReadSnapshot&>;
  const std::weak_ptr<const bool> alive = alive_;
  auto work = [snapshot = std::move(snapshot), job = std::move(job)](TableSet&, RowWrites&) mutable -> R {
    return job(*snapshot);
  };
  detail::DatabaseJobAwaiter<R, decltype(work)> awaiter{worker_, std::move(work), updates_.announcer()};
  if constexpr (std::is_void_v<R>) {
    co_await awaiter;
    if (alive.expired()) throw OperationCancelled();
  } else {
    R result = co_await awaiter;
    if (alive.expired()) throw OperationCancelled();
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

}  // namespace tarvex
