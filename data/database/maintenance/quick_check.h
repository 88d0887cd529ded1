// SPDX-License-Identifier: MIT
#pragma once
// The opening's look at the file before anything is written to it:
// "PRAGMA quick_check" (every page and row readable, without comparing the
// indexes' content), stopped once it has taken its time budget, so that a
// large file opens late by at most that much.
#include <chrono>
#include <optional>
#include <string>

namespace tarvex {

namespace sqlite {
class Connection;
}

struct QuickCheckResult {
  enum class Outcome { sound, damaged, stopped };
  Outcome outcome = Outcome::sound;
  /// The first problem SQLite names (damaged).
  std::string problem{};
};

/// Runs the check on `connection`; `budget` zero stops it at once.
/// @throw sqlite::Exception as any statement does (SQLITE_NOTADB, SQLITE_CORRUPT...).
QuickCheckResult quickCheck(sqlite::Connection& connection, std::chrono::milliseconds budget);

/// The whole check of a closed file ("PRAGMA integrity_check": pages, rows
/// and the indexes' content), opened read-only: none when it is sound, else
/// the first problem. Any thread; for a file no connection writes to.
std::optional<std::string> integrityProblem(const std::string& path);

}  // namespace tarvex
