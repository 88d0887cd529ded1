// SPDX-License-Identifier: MIT
#include "database_fixture.h"

#include <stdexcept>

#include "data/sqlite/connection.h"

namespace tarvex::testing {

// Each hook appends a text entry to a log shared with the test, so call order and version numbers
// can be checked as plain strings.
void RecordingHooks::onCreate(sqlite::Connection& connection) {
  log_->calls.push_back("onCreate");
  createAllTables(connection);
}

void RecordingHooks::onUpgrade(sqlite::Connection&, int from, int to) {
  log_->calls.push_back("onUpgrade(" + std::to_string(from) + "," + std::to_string(to) + ")");
}

void RecordingHooks::beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) {
  log_->calls.push_back("beforeOpen(" + (details.versionBefore ? std::to_string(*details.versionBefore) : "none") +
                        "," + std::to_string(details.versionNow) + ")");
  // Thrown after the entry is logged, so a test still sees that the hook ran, and before foreign
  // keys are turned on.
  if (log_->failBeforeOpen) throw std::runtime_error("maintenance failed");
  connection.exec("PRAGMA foreign_keys = ON");
}

}  // namespace tarvex::testing
