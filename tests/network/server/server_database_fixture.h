// SPDX-License-Identifier: MIT
#pragma once
// A real application database on a temporary file, with worker-side jobs run
// to their end from the test body.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

class ServerDatabaseTest : public ::testing::Test {
 protected:
  ServerDatabaseTest()
      : db(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder.path() / "server.sqlite").string(), nullptr, false})) {
    setDefaultLocaleName("es");  // refusals are worded in the shop's language
  }
  ~ServerDatabaseTest() override {
    runUntilComplete(db->close());
    clearDefaultLocaleName();
  }

  /// Runs a job on the database worker and gives its result.
  template <class F>
  auto onWorker(F job) {
    return runUntilComplete(db->run({}, std::move(job)));
  }

  /// One bound statement on the worker.
  void exec(std::string sql, std::vector<sqlite::SqlValue> args = {}) {
    onWorker([sql = std::move(sql), args = std::move(args)](DatabaseSession& session) { session.execute(sql, args); });
  }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> db;
  /// The server's time that the routines and reads run at here (2026-01-01 12:00:00 UTC).
  const DateTime serverNow = DateTime::fromSeconds(1767268800);
};

}  // namespace tarvex::testing
