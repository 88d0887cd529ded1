// SPDX-License-Identifier: MIT
#include "data/database/app_database.h"

#include <cassert>
#include <filesystem>
#include <stdexcept>

#include "core/async/main_context.h"
#include "data/database/database_location.h"
#include "data/sqlite/temporary_directory.h"

namespace tarvex {

AppDatabase::AppDatabase() : AppDatabase(Options{}) {}

AppDatabase::AppDatabase(Options options)
    : path_(std::move(options.path)),
      hooks_(options.hooks ? std::move(options.hooks) : makeAppSchemaHooks()),
      worker_("database") {
  if (path_.empty()) {
    // A folder that does not resolve fails the first statement, not the constructor.
    try {
      path_ = databaseFilePath();
    } catch (const std::exception&) {
    }
  }
  if (options.setTemporaryDirectory) {
    if (auto tmp = temporaryDirectory()) sqlite::setTemporaryDirectoryOnce(*tmp);
  }
}

AppDatabase::~AppDatabase() { close(); }

void AppDatabase::close() {
  if (closed_) return;
  closed_ = true;
  // The connection is the worker's: close it there, after what is queued.
  try {
    worker_.post([this] { session_.reset(); });
  } catch (const WorkerStopped&) {
  }
  worker_.stop();
}

DatabaseSession& AppDatabase::session() {
  // Bug: SQL must never run on the main thread (or any thread but the worker).
  assert(worker_.isCurrent() && "database statement outside the database worker");
  if (!session_) openOnWorker();
  return *session_;
}

void AppDatabase::openOnWorker() {
  if (path_.empty()) path_ = databaseFilePath();  // throws when it does not resolve
  const std::filesystem::path file(path_);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  auto session = std::make_unique<DatabaseSession>(sqlite::Connection(path_, sqlite::OpenMode::readWriteCreate));
  sqlite::Connection& connection = session->connection();
  connection.exec("PRAGMA busy_timeout = 5000");
  connection.exec("PRAGMA journal_mode = WAL");
  // Temporary b-trees (IN lists, sorts) stay in memory: as files they cost a
  // millisecond per statement on the worker thread, more than the rest of it.
  connection.exec("PRAGMA temp_store = MEMORY");

  const int recorded = connection.userVersion();
  const std::optional<int> before = recorded == 0 ? std::nullopt : std::optional<int>(recorded);
  if (!before) {
    hooks_->onCreate(connection);
  } else if (*before != schemaVersion) {
    hooks_->onUpgrade(connection, *before, schemaVersion);
  }
  hooks_->beforeOpen(connection, OpeningDetails{before, schemaVersion});
  if (before != schemaVersion) connection.setUserVersion(schemaVersion);
  // Only a finished opening counts: a failure above leaves no session, so
  // the next statement starts the sequence again.
  session_ = std::move(session);
}

void AppDatabase::announceOrDefer(TransactionState* context, TableSet writes) {
  if (writes.empty()) return;
  if (context != nullptr && context == active_.get()) {
    context->pending.merge(writes);
    return;
  }
  updates_.announce(writes);
}

void AppDatabase::wakeWaiting() {
  while (!waiting_.empty()) {
    std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    postToMain([next] { next.resume(); });
  }
}

Task<AppDatabase::TransactionState*> AppDatabase::beginTransaction() {
  TransactionState* const mine = context_;
  if (mine != nullptr && mine == active_.get()) {
    const int level = mine->depth + 1;
    auto savepoint = customStatement("SAVEPOINT s" + std::to_string(level));
    co_await std::move(savepoint);
    mine->depth = level;
    context_ = mine;
    co_return mine;
  }
  while (active_) co_await TransactionGate{*this};
  active_ = std::make_unique<TransactionState>();
  TransactionState* const state = active_.get();
  context_ = state;
  try {
    auto begin = customStatement("BEGIN");
    co_await std::move(begin);
  } catch (...) {
    active_.reset();
    context_ = nullptr;
    wakeWaiting();
    throw;
  }
  context_ = state;
  co_return state;
}

Task<void> AppDatabase::endTransaction(TransactionState* state, bool commit) {
  context_ = state;
  if (state->depth > 0) {
    const std::string name = "s" + std::to_string(state->depth);
    state->depth -= 1;
    // A rolled-back savepoint keeps its tables pending: announcing a table
    // that did not change costs one needless re-run, missing one is a bug.
    auto release = customStatement(commit ? "RELEASE " + name : "ROLLBACK TO " + name + "; RELEASE " + name);
    co_await std::move(release);
    context_ = state;
    co_return;
  }
  std::exception_ptr error;
  try {
    auto finish = customStatement(commit ? "COMMIT" : "ROLLBACK");
    co_await std::move(finish);
  } catch (...) {
    error = std::current_exception();
  }
  if (error && commit) {
    // A failed COMMIT leaves the transaction open: end it.
    try {
      context_ = state;
      auto rollback = run({}, [](DatabaseSession& s) {
        if (!s.connection().autocommit()) s.connection().tryExec("ROLLBACK");
      });
      co_await std::move(rollback);
    } catch (...) {
    }
  }
  TableSet pending = std::move(state->pending);
  active_.reset();
  context_ = nullptr;
  wakeWaiting();
  if (error) std::rethrow_exception(error);
  if (commit) updates_.announce(pending);
}

Task<void> AppDatabase::customStatement(std::string sql, std::vector<sqlite::SqlValue> args) {
  return run({}, [sql = std::move(sql), args = std::move(args)](DatabaseSession& s) {
    if (args.empty()) {
      s.connection().exec(sql);
    } else {
      s.execute(sql, args);
    }
  });
}

Task<std::vector<sqlite::QueryRow>> AppDatabase::customSelect(std::string sql, std::vector<sqlite::SqlValue> args) {
  return run({}, [sql = std::move(sql), args = std::move(args)](DatabaseSession& s) { return s.select(sql, args); });
}

Task<int> AppDatabase::customUpdate(std::string sql, std::vector<sqlite::SqlValue> args, TableSet updates) {
  return run(std::move(updates),
             [sql = std::move(sql), args = std::move(args)](DatabaseSession& s) { return s.execute(sql, args); });
}

}  // namespace tarvex
