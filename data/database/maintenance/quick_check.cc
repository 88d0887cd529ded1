// SPDX-License-Identifier: MIT
#include "data/database/maintenance/quick_check.h"

#include <sqlite3.h>


#include "data/sqlite/connection.h"
#include "data/sqlite/exception.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

// Virtual-machine steps between two looks at the clock: a few microseconds.
constexpr int kStepsPerLook = 1000;

// Shared by quickCheck and its progress callback through the handler's void pointer. Once passed
// is set it stays set, so quickCheck can still read it after the statement has failed.
struct Deadline {
  std::chrono::steady_clock::time_point at;
  bool passed = false;
};

// A non-zero return makes SQLite abandon the running statement with SQLITE_INTERRUPT.
int stopWhenPassed(void* data) {
  auto* deadline = static_cast<Deadline*>(data);
  if (std::chrono::steady_clock::now() >= deadline->at) deadline->passed = true;
  return deadline->passed ? 1 : 0;
}

}  // namespace

QuickCheckResult quickCheck(sqlite::Connection& connection, std::chrono::milliseconds budget) {
  Deadline deadline{.at = std::chrono::steady_clock::now() + budget};
  if (budget.count() <= 0) return QuickCheckResult{.outcome = QuickCheckResult::Outcome::stopped};
  sqlite3_progress_handler(connection.handle(), kStepsPerLook, &stopWhenPassed, &deadline);
  // Declared after deadline and so destroyed before it: the handler is gone before the object it
  // points to, on a return and on an exception alike.
  struct Unhook {
    sqlite3* db;
    ~Unhook() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
  } unhook{connection.handle()};
  try {
    sqlite::Statement check(connection, "PRAGMA quick_check(1)");
    if (!check.step()) return {};
    std::string first = check.columnText(0);
    if (first == "ok") return {};
    return QuickCheckResult{.outcome = QuickCheckResult::Outcome::damaged, .problem = std::move(first)};
  } catch (const sqlite::Exception& e) {
    // Both conditions are needed: an interrupt from elsewhere, or another error that arrives after
    // the deadline, is rethrown and not reported as stopped.
    if (deadline.passed && e.code() == SQLITE_INTERRUPT) {
      return QuickCheckResult{.outcome = QuickCheckResult::Outcome::stopped};
    }
    throw;
  }
}

std::optional<std::string> integrityProblem(const std::string& path) {
  sqlite::Connection connection(path, sqlite::OpenMode::readOnly);
  sqlite::Statement check(connection, "PRAGMA integrity_check(1)");
  // No row counts as a problem here, whereas quickCheck takes it as sound.
  if (!check.step()) return "no answer";
  std::string first = check.columnText(0);
  if (first == "ok") return std::nullopt;
  return first;
}

}  // namespace tarvex
