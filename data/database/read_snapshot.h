// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "data/session/database_session.h"

namespace tarvex {

/// @brief The database file frozen at one moment while writes go on: a second,
/// read-only connection held inside one read transaction (the file is in WAL
/// mode, so the worker's own connection keeps committing meanwhile).
///
/// Made by AppDatabase::openReadSnapshot() and read with
/// AppDatabase::readSnapshot(), on the database's worker like every other
/// statement. Letting the last reference go ends the read and closes the
/// connection there too. Long reads that hand their rows over a page at a
/// time (a terminal's snapshot) keep their stepped statements with keep(), so
/// that they go before the connection does.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(std::unique_ptr<DatabaseSession> session) : session_(std::move(session)) {}
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;
  ~ReadSnapshot() {
    kept_.clear();  // statements before their connection
  }

  /// Worker side only.
  DatabaseSession& session() noexcept { return *session_; }
  /// Worker side: keeps `object` (which may hold statements of this session) until the snapshot goes.
  template <class T>
  T& keep(std::shared_ptr<T> object) {
    T& kept = *object;
    kept_.push_back(std::move(object));
    return kept;
  }

 private:
  std::unique_ptr<DatabaseSession> session_;
  std::vector<std::shared_ptr<void>> kept_;  // after the session: destroyed first
};

}  // namespace tarvex
