// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

/// Schema hooks that record their calls (and create the tables on onCreate).
class RecordingHooks final : public SchemaHooks {
 public:
  struct Log {
    std::vector<std::string> calls;  // "onCreate", "onUpgrade(30,57)", "beforeOpen(30,57)"
    bool failBeforeOpen = false;
  };

  explicit RecordingHooks(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void onCreate(sqlite::Connection& connection) override;
  void onUpgrade(sqlite::Connection& connection, int from, int to) override;
  void beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) override;

 private:
  std::shared_ptr<Log> log_;
};

/// A database on a file in a temporary folder with recording hooks.
struct DatabaseFixture {
  TemporaryFolder folder;
  std::shared_ptr<RecordingHooks::Log> log = std::make_shared<RecordingHooks::Log>();
  std::string file = (folder.path() / "nested" / "dir" / "my_database.sqlite").string();

  std::unique_ptr<AppDatabase> open() {
    return std::make_unique<AppDatabase>(
        AppDatabase::Options{file, std::make_unique<RecordingHooks>(log), /*setTemporaryDirectory=*/false});
  }
};

}  // namespace tarvex::testing
