// SPDX-License-Identifier: MIT
#include "data/database/app_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/async/completion.h"
#include "core/async/main_context.h"
#include "data/database/connection_settings.h"
#include "data/database/database_location.h"
#include "core/utils/app_logger.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/database/maintenance/quick_check.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/storage_fault.h"
#include "data/sqlite/temporary_directory.h"
#include "data/tables/all_tables.h"

namespace tarvex {
namespace {

constexpr int kOldestSqliteVersion = 3035000;

// The file holds password hashes: a new one is readable by its owner only.
// SQLite gives the WAL and shared-memory files the database file's mode.
void createPrivately(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // With its errno, so that a full disk or a read-only folder is named as such.
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  ::close(fd);
}

}  // namespace

AppDatabase::AppDatabase() : AppDatabase(Options{}) {}

AppDatabase::AppDatabase(Options options)
    : path_(std::move(options.path)),
      quickCheckBudget_(options.quickCheckBudget),
      stamps_(std::move(options.clock), std::move(options.newId)),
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

struct AppDatabase::Closing {
  bool done = false;
  std::vector<Completer<void>> waiting;
};

AppDatabase::~AppDatabase() {
  // Without close(), what is queued still runs: the worker's destructor waits for it.
  if (!closing_) {
    try {
      worker_.post([this] { session_.reset(); });
    } catch (const WorkerStopped&) {
    }
  }
}

Task<void> AppDatabase::close() {
  if (!closing_) {
    closing_ = std::make_shared<Closing>();
    // The connection is the worker's: close it there, after what is queued.
    // Its end reaches the main loop through `closing`, never through `this`.
    worker_.post([this, closing = closing_] {
      session_.reset();
      postToMain([closing] {
        closing->done = true;
        for (Completer<void>& waiting : closing->waiting) waiting.complete();
        closing->waiting.clear();
      });
    });
    worker_.stopAfterQueue();
  }
  if (closing_->done) return readyTask();
  Completer<void> closed;
  closing_->waiting.push_back(closed);
  return closed.task();
}

DatabaseSession& AppDatabase::session() {
  // Bug: SQL must never run on the main thread (or any thread but the worker).
  assert(worker_.isCurrent() && "database statement outside the database worker");
  if (!session_) openOnWorker();
  return *session_;
}

void AppDatabase::openOnWorker() {
  if (isDamaged()) throwDamaged();
  // The upgrades drop columns, which older libraries cannot do: better no
  // opening at all than one that stops half-way through an upgrade.
  if (sqlite::libraryVersionNumber() < kOldestSqliteVersion) {
    throw std::runtime_error(std::string("Tarvex POS needs SQLite 3.35.0 or later; this system has ") +
                             sqlite::libraryVersion());
  }
  if (path_.empty()) path_ = databaseFilePath();  // throws when it does not resolve
  const std::filesystem::path file(path_);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  createPrivately(path_);
  auto session = std::make_unique<DatabaseSession>(sqlite::Connection(path_, sqlite::OpenMode::readWriteCreate));
  session->setStamps(stamps_);
  sqlite::Connection& connection = session->connection();
  connection.exec("PRAGMA busy_timeout = 5000");
  connection.exec("PRAGMA journal_mode = WAL");
  // Temporary b-trees (IN lists, sorts) stay in memory: as files they cost a
  // millisecond per statement on the worker thread, more than the rest of it.
  connection.exec("PRAGMA temp_store = MEMORY");
  connection.exec("PRAGMA cache_size = -" + std::to_string(kPageCacheKibibytes));

  const int recorded = connection.userVersion();
  const std::optional<int> before = recorded == 0 ? std::nullopt : std::optional<int>(recorded);
  // Before anything is written: a damaged shop is told so now, not at its
  // first checkout, and its file is left as it was found.
  if (before) {
    const QuickCheckResult check = quickCheck(connection, quickCheckBudget_);
    if (check.outcome == QuickCheckResult::Outcome::damaged) {
      noteDamage(check.problem);
      throwDamaged();
    }
    if (check.outcome == QuickCheckResult::Outcome::stopped && quickCheckBudget_.count() > 0) {
      AppLogger::warning("database: the opening's check stopped after " + std::to_string(quickCheckBudget_.count()) +
                         " ms; the file opens unchecked");
    }
  }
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

void AppDatabase::noteDamage(const std::string& what) {
  if (damaged_.exchange(true)) return;
  damage_ = what;
  AppLogger::error("database: the file is damaged, writing stops: " + what);
  // Writes that name no table (a raw statement) are stopped by SQLite itself.
  if (session_) session_->connection().tryExec("PRAGMA query_only = ON");
  const std::weak_ptr<const bool> alive = alive_;
  postToMain([this, alive] {
    if (!alive.expired() && damageListener_) damageListener_();
  });
}

void AppDatabase::throwDamaged() const {
  throw sqlite::Exception("database disk image is malformed: " + damage_, SQLITE_CORRUPT, SQLITE_CORRUPT);
}

void AppDatabase::rethrowJobFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const sqlite::Exception& e) {
    if (sqlite::isDamage(e)) noteDamage(e.message());
    if (isDamaged() && e.code() == SQLITE_READONLY) throwDamaged();
    throw;
  }
}

Task<void> AppDatabase::replaceFile(std::string replacement, std::string keptAs) {
  TableSet every;
  for (const TableInfo* info : allTableInfos()) every.emplace(info->sqlName);
  const std::weak_ptr<const bool> alive = alive_;
  auto work = [this, replacement = std::move(replacement), keptAs = std::move(keptAs), every = std::move(every)](
                  TableSet& committed, RowWrites&) {
    try {
      namespace fs = std::filesystem;
      session_.reset();
      // The write-ahead log may hold committed pages: it goes with its file.
      for (const char* suffix : {"", "-wal"}) {
        if (fs::exists(path_ + suffix)) fs::rename(path_ + suffix, keptAs + suffix);
      }
      std::error_code ignored;
      fs::remove(path_ + "-shm", ignored);
      fs::rename(replacement, path_);
      fs::remove(replacement + "-wal", ignored);
      fs::remove(replacement + "-shm", ignored);
      damaged_ = false;
      damage_.clear();
      openOnWorker();
      committed = every;
    } catch (...) {
      rethrowJobFailure(std::current_exception());
    }
  };
  detail::DatabaseJobAwaiter<void, decltype(work)> awaiter{worker_, std::move(work), updates_.announcer()};
  co_await awaiter;
  if (alive.expired()) throw OperationCancelled();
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

Task<void> AppDatabase::seedDefaultExpenseCategories() {
  return run({"expense_categories"}, [](DatabaseSession& s) { tarvex::seedDefaultExpenseCategories(s.connection()); });
}

Task<void> AppDatabase::runJob(TableSet writes, Job job) { return run(std::move(writes), std::move(job)); }

Task<std::shared_ptr<ReadSnapshot>> AppDatabase::openReadSnapshot() {
  auto opening = run({}, [this](DatabaseSession&) {
    // The worker's session is open by now, so the file and its WAL exist.
    sqlite::Connection connection(path_, sqlite::OpenMode::readWrite);
    connection.exec("PRAGMA query_only = ON");
    connection.setBusyTimeout(5000);
    connection.exec("PRAGMA temp_store = MEMORY");
    connection.exec("BEGIN");
    // The first read inside the transaction fixes the moment every later read sees.
    connection.exec("SELECT count(*) FROM sqlite_schema");
    return std::make_unique<ReadSnapshot>(std::make_unique<DatabaseSession>(std::move(connection)));
  });
  std::unique_ptr<ReadSnapshot> opened = co_await std::move(opening);
  // The connection is the worker's: it ends there, after what is queued.
  const std::weak_ptr<const bool> alive = alive_;
  co_return std::shared_ptr<ReadSnapshot>(opened.release(), [this, alive](ReadSnapshot* snapshot) {
    if (!alive.expired()) {
      try {
        worker_.post([snapshot] { delete snapshot; });
        return;
      } catch (const WorkerStopped&) {
      }
    }
    delete snapshot;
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
