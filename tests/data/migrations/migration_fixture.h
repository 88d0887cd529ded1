// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "data/sqlite/connection.h"

namespace tarvex::testing {

// The parts of a schema that an upgraded file must share with a new one: the
// tables and indexes by name, and per table its columns (by name: type, NOT
// NULL, default, key position) and foreign keys. Column order and the SQL text
// may differ: added columns come last, rebuilds write their own text.
struct SchemaShape {
  std::set<std::tuple<std::string, std::string, std::string>> objects;  // type, name, table
  std::map<std::string, std::map<std::string, std::string>> columns;    // table → column → facts
  std::map<std::string, std::set<std::string>> foreignKeys;             // table → facts

  bool operator==(const SchemaShape&) const = default;
};
// The rebuild of payment methods keeps its own defaults for icon_code and
// color_value (59209, 10132110), which only inserts that leave them out see;
// the shape leaves those two defaults out of the comparison.
SchemaShape schemaShape(sqlite::Connection& db);
// Prints the differences, for a readable failure.
std::string describeDifferences(const SchemaShape& expected, const SchemaShape& actual);

// Opens the file through AppDatabase with the application's schema hooks
// (dump folder `folder`), issues one statement and closes it again. Throws
// what the opening threw.
void openWithAppDatabase(const std::string& path, const std::string& folder);
std::string makeTempFolder();

// A temporary application-support folder holding the database file.
class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string dbPath() const { return folder_ + "/my_database.sqlite"; }
  const std::string& folder() const { return folder_; }

  // Creates the file in the schema of `version`, with its rows, recorded at `version`.
  void buildOldFile(int version);
  void openWithAppDatabase() { testing::openWithAppDatabase(dbPath(), folder_); }
  // The shape of a file created new by this build (made once per process).
  static const SchemaShape& freshShape();

  sqlite::Connection connect() { return sqlite::Connection(dbPath(), sqlite::OpenMode::readWrite); }
  // One text cell, or "<null>" / "<none>".
  std::string text(const std::string& sql);
  std::int64_t count(const std::string& sql);

 private:
  std::string folder_;
};

}  // namespace tarvex::testing
